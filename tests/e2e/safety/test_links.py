"""Links never lead a run's writes out of its trees, in both command ways: a
link to a directory in either tree is left alone with a warning, a link to a
file is read as the file on the source side and replaced itself on the target
side, and /r never changes the mode of a file behind a link."""

import os
import stat
import unittest

from safety_support import OLD_NS, WAYS, SafetyCase, contents, write

NEW_NS = OLD_NS + 3600 * 10**9


class LinkTest(SafetyCase):

    def outside_state(self):
        out = {}
        top = self.tree.path("outside")
        for dirpath, dirnames, filenames in os.walk(top):
            for n in dirnames + filenames:
                p = os.path.join(dirpath, n)
                st = os.lstat(p)
                data = contents(p) if stat.S_ISREG(st.st_mode) else None
                out[os.path.relpath(p, top)] = (st.st_mode, st.st_mtime_ns, data)
        return out

    def run_case(self, way, args, build):
        self.fresh("A", "B", "outside")
        build()
        before = self.outside_state()
        run = self.keldar_in(way, "A", "B", *args)
        self.assertEqual(self.outside_state(), before, run.stdout.decode() + run.stderr.decode())
        return run

    def test_directory_links_are_left_alone(self):
        def in_target():
            write(self.tree.path("outside/f.txt"), b"outside", OLD_NS)
            write(self.tree.path("A/d/f.txt"), b"newer inside", NEW_NS)
            os.symlink(self.tree.path("outside"), self.tree.path("B/d"))

        def in_source():
            write(self.tree.path("outside/f.txt"), b"outside", OLD_NS)
            write(self.tree.path("B/d/f.txt"), b"newer inside", NEW_NS)
            os.symlink(self.tree.path("outside"), self.tree.path("A/d"))

        for way in WAYS:
            for name, build in (("in the target", in_target), ("in the source", in_source)):
                with self.subTest(link=name, **way):
                    run = self.run_case(way, ["/s", "/y"], build)
                    self.assertIn(b"link to a directory", run.stdout + run.stderr)
                    self.assertNotIn(b"are now the same", run.stdout)
                    self.assertNotIn(b"are the same", run.stdout)

    def test_file_links(self):
        def read_only_behind_link():
            write(self.tree.path("outside/ro.txt"), b"outside", OLD_NS)
            os.chmod(self.tree.path("outside/ro.txt"), 0o444)
            write(self.tree.path("A/ro.txt"), b"newer", NEW_NS)
            os.symlink(self.tree.path("outside/ro.txt"), self.tree.path("B/ro.txt"))

        def source_link():
            write(self.tree.path("outside/src.txt"), b"behind the link", NEW_NS)
            os.symlink(self.tree.path("outside/src.txt"), self.tree.path("A/src.txt"))

        for way in WAYS:
            with self.subTest(case="/r onto a link", **way):
                self.run_case(way, ["/s", "/y", "/r"], read_only_behind_link)
                target = self.tree.path("B/ro.txt")
                self.assertFalse(os.path.islink(target), "the link itself is replaced")
                self.assertEqual(contents(target), b"newer")
                self.assertEqual(os.stat(target).st_mtime_ns, NEW_NS)
            with self.subTest(case="a link read as its file", **way):
                self.run_case(way, ["/s", "/y"], source_link)
                self.assertEqual(contents(self.tree.path("B/src.txt")), b"behind the link")
                self.assertTrue(os.path.islink(self.tree.path("A/src.txt")))


if __name__ == "__main__":
    unittest.main()
