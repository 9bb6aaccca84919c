"""Names DOS would read as other names, typed paths ending a component in a
dot, and an empty drive map, in both command ways."""

import os
import unittest

from safety_support import OLD_NS, WAYS, SafetyCase, contents, write

NEW_NS = OLD_NS + 3600 * 10**9


class NameTest(SafetyCase):

    def test_a_name_ending_in_a_dot_or_a_blank_is_left_alone(self):
        for way in WAYS:
            for odd in ("foo.", "foo "):
                with self.subTest(name=odd, **way):
                    self.fresh("A", "B")
                    write(self.tree.path("A/" + odd), b"", NEW_NS)
                    write(self.tree.path("B/foo"), b"keep me", OLD_NS)
                    run = self.keldar_in(way, "A", "B", "/s", "/y")
                    text = run.stdout.decode("latin-1")
                    self.assertIn("Skipping 'C:\\A\\%s' (name cannot stand in a DOS path)" % odd, text)
                    self.assertNotIn("are now the same", text)
                    self.assertEqual(contents(self.tree.path("B/foo")), b"keep me")
                    self.assertEqual(sorted(os.listdir(self.tree.path("B"))), ["foo"])
                    self.assertEqual(sorted(os.listdir(self.tree.path("A"))), [odd])

    def test_a_typed_name_ending_in_a_dot_is_the_name_without_it(self):
        for way in WAYS:
            with self.subTest(**way):
                self.fresh("A", "B")
                write(self.tree.path("A/noext"), b"new", NEW_NS)
                write(self.tree.path("B/noext"), b"old", OLD_NS)
                run = self.keldar_in(way, "C:\\A\\NOEXT.", "C:\\B", "/y")
                self.assertEqual(run.returncode, 0, run)
                self.assertNotIn(b"create", run.stdout + run.stderr)
                self.assertEqual(contents(self.tree.path("B/noext")), b"new")
                self.assertEqual(sorted(os.listdir(self.tree.path("B"))), ["noext"])

    def test_an_empty_drive_map_is_the_default_map(self):
        write(self.tree.path("A/x.txt"), b"new", NEW_NS)
        write(self.tree.path("B/x.txt"), b"old", OLD_NS)
        dos_root = "C:" + self.root.replace("/", "\\")
        for way in WAYS:
            with self.subTest(**way):
                run = self.keldar_in(way, dos_root + "\\A", dos_root + "\\B", "/i",
                                     env={"KELDAR_DRIVES": ""}, cwd="/")
                self.assertEqual(run.returncode, 0, run)
                self.assertIn(b"x        txt", run.stdout)
                self.assertIn(b"=>", run.stdout)


if __name__ == "__main__":
    unittest.main()
