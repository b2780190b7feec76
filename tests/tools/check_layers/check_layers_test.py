"""Runs tools/check-layers on trees of a few files, with the repository's own layer table."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER, TABLE = sys.argv[1], sys.argv[2]

# Every tree starts from these files, which break no rule.
CLEAN = {
    "engine/math/vec.h": "#pragma once\n#include <cmath>\n",
    "engine/core/engine.h": '#pragma once\n#include "engine/math/vec.h"\n#include "engine/store/store.h"\n',
    "engine/store/store.h": "#pragma once\n",
    "engine/store/store.cpp": '#include "engine/store/store.h"\n#include "engine/core/engine.h"\n',
    "engine/text/font.h": '#pragma once\n#include "engine/core/engine.h"\n',
    "engine/gui/gui.h": '#pragma once\n#include "engine/text/font.h"\n#include "gui_types.h"\n',
    "engine/gui/gui_types.h": "#pragma once\n",
    "net/protocol/value.h": "#pragma once\n#include <string>\n",
    "net/relay/relay.cpp": '#include "net/protocol/value.h"\n',
    "net/package/client.h": '#pragma once\n#include "engine/core/engine.h"\n#include "net/protocol/value.h"\n',
    "game/match/room.cpp": '#include "engine/gui/gui.h"\n#include "net/package/client.h"\n#include "game/settings/s.h"\n',
    "game/settings/s.h": "#pragma once\n#include <gtest/gtest.h>\n",
    "content/install.cpp": '#include "game/match/room.h"\n#include "net/package/client.h"\n',
    "testing/match/harness.cpp": '#include "content/install.h"\n#include "net/testing/rig.h"\n',
    "platform/desktop/window.cpp": '#include "engine/gui/gui.h"\n#include "net/package/client.h"\n',
    "apps/client/main.cpp": '#include "platform/desktop/window.h"\n#include "content/install.h"\n',
    "tests/game/room_test.cpp": '#include "testing/match/harness.h"\n#include "../support/child.h"\n',
    "tests/support/child.h": "#pragma once\n",
}


def run(files, table=TABLE):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECKER, root, "--table", table], capture_output=True, text=True)
        return done.returncode, done.stdout


class CheckLayers(unittest.TestCase):
    def test_clean_tree_passes(self):
        code, out = run(CLEAN)
        self.assertEqual((code, out), (0, ""))

    def test_each_upward_or_forbidden_include_fails_and_names_its_line(self):
        cases = [
            # (file, text, why it is refused)
            ("engine/core/engine.h", '#pragma once\n#include "net/package/client.h"\n', "engine reaches net"),
            ("engine/core/objects.cpp", '// note\n#include "game/match/room.h"\n', "engine reaches game"),
            ("engine/text/font.h", '#pragma once\n#include "engine/gui/gui.h"\n', "text reaches gui above it"),
            ("engine/math/vec.h", '#pragma once\n#include "engine/core/engine.h"\n', "math reaches core"),
            ("net/relay/relay.cpp", '#include "engine/core/engine.h"\n', "the relay reaches the engine"),
            ("net/protocol/value.h", '#pragma once\n#include "net/package/client.h"\n', "protocol reaches package"),
            ("game/match/room.cpp", '#include "content/install.h"\n', "game reaches content"),
            ("game/match/room.cpp", '#include "net/relay/relay.h"\n', "game reaches the relay"),
            ("content/install.cpp", '#include "testing/match/harness.h"\n', "content reaches test support"),
            ("game/match/room.cpp", '#include "platform/desktop/window.h"\n', "game reaches the platform"),
            ("apps/client/main.cpp", '#include "testing/match/harness.h"\n', "an app links test support"),
            ("engine/gui/gui.h", '#pragma once\n#include "../../game/settings/s.h"\n', "a relative path upward"),
            ("engine/gui/gui.h", "#pragma once\n#include <game/settings/s.h>\n", "angle brackets upward"),
        ]
        for path, text, why in cases:
            with self.subTest(why):
                code, out = run({**CLEAN, path: text})
                self.assertEqual(code, 1, out)
                line = text.count("\n", 0, text.index("#include")) + 1
                self.assertIn(f"{path}:{line}: includes", out)
                self.assertEqual(out.count("\n"), 1, out)

    def test_folder_without_a_row_fails(self):
        code, out = run({**CLEAN, "scripts/gen/tool.cpp": "int main() {}\n"})
        self.assertEqual(code, 1)
        self.assertIn("scripts/gen/tool.cpp: its folder has no row", out)

    def test_new_folder_falls_back_to_its_parents_row(self):
        ok = {**CLEAN, "engine/newpart/draw.cpp": '#include "engine/gui/gui.h"\n'}
        self.assertEqual(run(ok)[0], 0)
        up = {**CLEAN, "net/newpart/x.cpp": '#include "net/package/client.h"\n'}
        self.assertEqual(run(up)[0], 1)

    def test_unreadable_table_is_a_usage_error(self):
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as bad:
            bad.write("engine/core engine/math\n")
        try:
            self.assertEqual(run(CLEAN, table=bad.name)[0], 2)
            self.assertEqual(run(CLEAN, table=bad.name + ".missing")[0], 2)
        finally:
            os.unlink(bad.name)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
