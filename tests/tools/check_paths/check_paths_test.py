"""Runs tools/check-paths on trees of a few files, and on the repository itself."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER, REPO = sys.argv[1], sys.argv[2]

# Paths joined from what the platform gives, and fixed paths where they belong.
CLEAN = {
    "engine/text/fonts.cpp": 'const std::string path = directory_ + "/" + family + ".ttf";\n',
    "engine/core/log.cpp": '// a comment may name /usr/share/fonts\nconst char* kSeparator = "/";\n',
    "content/content_loader.cpp": '#include "content/data_reader.h"\nReadTextFile(root + "/templates/" + f);\n',
    "content/CMakeLists.txt": "# content/data holds the files\nadd_library(content STATIC a.cpp)\n",
    "platform/host/host_platform.cpp": 'return "/usr/share/fonts/truetype/dejavu"; std::getenv("HOME");\n',
    "apps/skarnhold/main.cpp": 'const char* kDefault = "content/data";\n',
}


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
        return done.returncode, done.stdout


class CheckPaths(unittest.TestCase):
    def test_clean_tree_passes(self):
        self.assertEqual(run(CLEAN), (0, ""))

    def test_each_built_in_path_fails_and_names_its_line(self):
        cases = [
            # (file, text, line, why it is refused)
            ("engine/text/fonts.h", 'std::string dir = "/usr/share/fonts/truetype/dejavu";\n', 1, "a system folder"),
            ("engine/core/x.cpp", '// note\n#define ROOT "/tmp/skarnhold"\n', 2, "a fixed path in a macro"),
            ("engine/store/s.cpp", 'std::string p = "~/.config/skarnhold/store.txt";\n', 1, "a home directory"),
            ("content/c.cpp", 'Load("C:\\\\Games\\\\skarnhold");\n', 1, "a drive letter"),
            ("content/content_loader.cpp", 'std::string Default() { return "content/data"; }\n', 1, "the data folder"),
            ("engine/store/s.cpp", 'const char* home = std::getenv("HOME");\n', 1, "the environment"),
            ("content/CMakeLists.txt", 'target_compile_definitions(content PRIVATE DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")\n',
             1, "a folder baked in by CMake"),
        ]
        for path, text, line, why in cases:
            with self.subTest(why):
                code, out = run({**CLEAN, path: text})
                self.assertEqual(code, 1, out)
                self.assertIn(f"{path}:{line}: ", out)
                self.assertEqual(out.count("\n"), 1, out)

    def test_the_repository_builds_no_path_into_the_engine_or_content(self):
        done = subprocess.run([sys.executable, CHECKER, REPO], capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stdout), (0, ""))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
