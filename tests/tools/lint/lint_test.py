"""Runs tools/lint on a tree of a few files, with the repository's format and tidy settings."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

LINT, FORMAT, TIDY = sys.argv[1], sys.argv[2], sys.argv[3]
with open(TIDY, encoding="utf-8") as settings:
    TIDY_TEXT = settings.read()

HEADER = "#pragma once\n#include <string>\n\ninline int Twice(int x) { return 2 * x; }\n"
SOURCE = ('#include <utility>\n\n#include "src/util.h"\n\n'
          "int Count(std::string a) {\n  std::string b = std::move(a);\n  return static_cast<int>(b.size());\n}\n")
# `a` read after it was moved from: the kind of fault the chosen checks must catch.
MOVED_FROM = SOURCE.replace("b.size()", "a.size()")


class Tree:
    def __init__(self, files, sources=("src/count.cpp",)):
        self.dir = tempfile.mkdtemp()
        shutil.copy(FORMAT, os.path.join(self.dir, ".clang-format"))
        shutil.copy(TIDY, os.path.join(self.dir, ".clang-tidy"))
        for path, text in files.items():
            self.write(path, text)
        os.makedirs(os.path.join(self.dir, "build"))
        units = [{"directory": self.dir, "file": source,
                  "command": f"clang++ -std=c++20 -I{self.dir} -c {source} -o {os.path.basename(source)}.o"}
                 for source in sources]
        self.write("build/compile_commands.json", json.dumps(units))

    def write(self, path, text):
        os.makedirs(os.path.join(self.dir, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(self.dir, path), "w", encoding="utf-8") as f:
            f.write(text)

    def lint(self, *extra):
        done = subprocess.run([sys.executable, LINT, "--root", self.dir, "--build", os.path.join(self.dir, "build"),
                               "--jobs", "2", *extra], capture_output=True, text=True)
        return done.returncode, done.stdout, done.stderr


class Lint(unittest.TestCase):
    def tree(self, sources=("src/count.cpp",), **changes):
        files = {"src/util.h": HEADER, **{source: SOURCE for source in sources}}
        files.update({k.replace("__", "/").replace("_dot_", "."): v for k, v in changes.items()})
        tree = Tree(files, sources)
        self.addCleanup(shutil.rmtree, tree.dir)
        return tree

    def test_clean_tree_passes_and_an_unchanged_unit_is_not_analysed_again(self):
        tree = self.tree()
        code, out, err = tree.lint()
        self.assertEqual((code, out), (0, ""), err)
        self.assertIn("analysed 1 of 1", err)
        code, out, err = tree.lint()
        self.assertEqual((code, out), (0, ""), err)
        self.assertIn("analysed 0 of 1", err)

    def test_unformatted_file_fails_and_is_named(self):
        tree = self.tree(src__util_dot_h=HEADER.replace("{ return 2 * x; }", "{return 2*x;}"))
        code, out, _ = tree.lint("--no-tidy")
        self.assertEqual(code, 1)
        self.assertEqual(out, "src/util.h: not in the house format (clang-format -i src/util.h)\n")

    def test_finding_fails_with_its_place_and_check_also_in_a_header_changed_after_a_clean_run(self):
        tree = self.tree()
        self.assertEqual(tree.lint("--no-format")[0], 0)
        tree.write("src/util.h", HEADER + "\n" + MOVED_FROM.split("\n\n", 2)[2].replace("int Count", "inline int Count2"))
        code, out, err = tree.lint("--no-format")
        self.assertEqual(code, 1, err)
        self.assertRegex(out, r"^src/util\.h:\d+: 'a' used after it was moved \[bugprone-use-after-move\]\n$")

    def test_baseline_accepts_as_many_of_a_finding_as_it_lists(self):
        tree = self.tree(src__count_dot_cpp=MOVED_FROM)
        self.assertEqual(tree.lint("--no-format", "--update-baseline")[0], 0)
        code, out, err = tree.lint("--no-format")
        self.assertEqual((code, out), (0, ""), err)
        twice = MOVED_FROM + MOVED_FROM.split("\n\n", 2)[2].replace("int Count", "int Again")
        tree.write("src/count.cpp", twice)
        code, out, err = tree.lint("--no-format")
        self.assertEqual(code, 1, out + err)
        self.assertEqual(out.count("[bugprone-use-after-move]"), 1, out)

    def test_units_whose_files_match_the_baseline_are_skipped_until_one_of_their_files_changes(self):
        tree = self.tree()
        self.assertEqual(tree.lint("--no-format", "--update-baseline")[0], 0)
        os.remove(os.path.join(tree.dir, "build", "lint-cache.json"))
        code, _, err = tree.lint("--no-format")
        self.assertEqual(code, 0, err)
        self.assertIn("analysed 0 of 1 unit(s); 1 unchanged", err)
        for path, text in [("src/util.h", HEADER + "inline int Thrice(int x) { return 3 * x; }\n"),
                           (".clang-tidy", TIDY_TEXT + "# other checks, other findings\n")]:
            self.assertEqual(tree.lint("--no-format", "--update-baseline")[0], 0)
            tree.write(path, text)
            code, _, err = tree.lint("--no-format")
            self.assertEqual(code, 0, err)
            self.assertIn("analysed 1 of 1 unit(s); 0 unchanged", err, path)

    def test_a_changed_source_is_analysed_alone_and_a_header_through_units_that_may_include_it(self):
        # With no headers recorded by a build, a unit may include any of the project's files.
        tree = self.tree(sources=("src/count.cpp", "src/other.cpp"))
        self.assertEqual(tree.lint("--no-format", "--update-baseline")[0], 0)
        tree.write("src/util.h", HEADER + MOVED_FROM.split("\n\n", 2)[2].replace("int Count", "inline int Count2"))
        code, out, err = tree.lint("--no-format")
        self.assertEqual(code, 1, err)
        self.assertIn("analysed 2 of 2 unit(s)", err)
        self.assertRegex(out, r"^src/util\.h:\d+: 'a' used after it was moved")
        tree.write("src/util.h", HEADER)
        tree.write("src/other.cpp", MOVED_FROM)
        code, out, err = tree.lint("--no-format")
        self.assertEqual(code, 1, err)
        self.assertIn("analysed 1 of 2 unit(s)", err)
        self.assertRegex(out, r"^src/other\.cpp:\d+: 'a' used after it was moved")

    def test_missing_compile_database_cannot_run(self):
        tree = self.tree()
        os.remove(os.path.join(tree.dir, "build", "compile_commands.json"))
        code, _, err = tree.lint("--no-format")
        self.assertEqual(code, 2)
        self.assertIn("no compile database", err)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
