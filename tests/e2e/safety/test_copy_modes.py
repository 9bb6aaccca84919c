"""The mode of a copy: the source's permission bits less the creation mask,
with the owner write bit, as cp gives a new file (a stick shows every file as
0777), for new targets and over old ones, in every way a copy is made."""

import os
import stat
import unittest

from safety_support import NEW_NS, OLD_NS, SafetyCase, write

# (way, environment): inside the program one at a time or on workers, or by
# the interpreter.
WAYS = (("in the program", {"KELDAR_INPROCESS": "1", "KELDAR_COPY_WORKERS": "1"}),
        ("on workers", {"KELDAR_INPROCESS": "1", "KELDAR_COPY_WORKERS": "3"}),
        ("by the interpreter", {"KELDAR_INPROCESS": "0"}))


class CopyModesTest(SafetyCase):

    def test_the_source_mode_less_the_mask(self):
        sources = (0o777, 0o644, 0o444)
        for mask in (0o022, 0o077):
            for way, env in WAYS:
                with self.subTest(mask=oct(mask), way=way):
                    self.fresh("A", "B")
                    expected = {}
                    for mode in sources:
                        for kind, data in (("new", b"data\n"), ("empty", b""), ("over", b"new\n")):
                            name = "%s%o.txt" % (kind, mode)
                            path = self.tree.path("A/" + name)
                            write(path, data, NEW_NS)
                            os.chmod(path, mode)
                            if kind == "over":
                                old = self.tree.path("B/" + name)
                                write(old, b"old\n", OLD_NS)
                                os.chmod(old, 0o600)
                            expected[name] = (mode & ~mask) | stat.S_IWUSR
                    run = self.keldar_in(env, "A", "B", "/f", "/y", mask=mask)
                    self.assertEqual(run.returncode, 0, run.stderr)
                    found = {n: stat.S_IMODE(os.stat(self.tree.path("B/" + n)).st_mode)
                             for n in expected}
                    self.assertEqual({n: oct(m) for n, m in found.items()},
                                     {n: oct(m) for n, m in expected.items()})


if __name__ == "__main__":
    unittest.main()
