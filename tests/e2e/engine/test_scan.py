"""The scan: missing directories, the /s descent, a two-way sync of whole
trees, names that need quoting, names the host leaves out, link loops, the
fatal errors of the engine, and the trace."""

import os
import re
import unittest

from sync_support import (ARE_DIFFERENT, COMMAND_WAYS, NOW_SAME, STILL_DIFFERENT, SyncCase, ask,
                          copied, copy_question, header, line, stamp)


def create_question(path):
    return "\nThere is no directory %s, create it? [yn!]" % path


class MissingDirectoryTest(SyncCase):
    def test_new_directory_created_on_y(self):
        self.tree.file("A/one.txt", "1", stamp(1))
        self.tree.file("A/two.txt", "2", stamp(2))
        run = self.run_ok("A", "NEW", answers="yyy")
        self.assertTrue(run.err.startswith("\nKELDAR 4.0\n" + ask(create_question("C:\\NEW"), "y")),
                        run)
        self.assertEqual(run.out, header("C:\\A\\*.*", "C:\\NEW\\*.*")
                         + line(("one.txt", 1, stamp(1)), "", None)
                         + line(("two.txt", 1, stamp(2)), "", None) + NOW_SAME)
        self.assertEqual(self.tree.snapshot("NEW"), self.tree.snapshot("A"))

    def test_declined_directory_skips_the_pair(self):
        self.tree.file("A/one.txt", "1")
        run = self.run_ok("A", "NEW", answers="n")
        self.assertIn(ask(create_question("C:\\NEW"), "n"), run.err)
        self.assertNotIn("[yn!]y", run.err)
        self.assertEqual(run.out, STILL_DIFFERENT)
        self.assertFalse(self.tree.exists("NEW"))

    def test_automatic_mode_confirms_the_new_directory(self):
        self.tree.file("A/one.txt", "1")
        run = self.run_ok("A", "NEW", "/y")
        self.assertTrue(run.out.startswith("\n ...directory C:\\NEW created\n"), run)
        self.assertEqual(self.tree.read("NEW/one.txt"), b"1")

    def test_missing_side1_under_f_gives_no_output(self):
        self.tree.file("B/one.txt", "1")
        run = self.run_ok("NOPE", "B", "/f", answers="yyy")
        self.assertNotIn("[yn", run.err)
        self.assertEqual(run.out, STILL_DIFFERENT)
        self.assertFalse(self.tree.exists("NOPE"))

    def test_missing_side1_in_both_directions_is_offered(self):
        self.tree.file("B/one.txt", "1")
        run = self.run_ok("NOPE", "B", answers="yy")
        self.assertIn(ask(create_question("C:\\NOPE"), "y"), run.err)
        self.assertEqual(self.tree.read("NOPE/one.txt"), b"1")

    def test_directory_that_cannot_be_created_is_fatal(self):
        self.tree.file("A/one.txt", "1")
        for target, shown in (("MISSING\\NEW", "C:\\MISSING\\NEW"),):
            with self.subTest(target):
                run = self.keldar("A", target, answers="y")
                self.assertEqual(run.code, 1, run)
                self.assertTrue(run.err.endswith(
                    ask(create_question(shown), "y") + "Cannot create directory '%s'\n\n" % shown),
                    run)
                self.assertNotIn("one", run.out)

    def test_a_directory_made_by_someone_else_while_asked_is_left_alone(self):
        """The directory (or a file of its name) appears while the question
        is open: the run warns, leaves it and what it holds alone, and goes
        on with the next directory."""
        t = self.tree
        makers = [
            ("a directory", lambda: t.file("B/sub/theirs.txt", "theirs", stamp(4))),
            ("a file", lambda: t.file("B/sub", "a file", stamp(4))),
        ]
        for kind, make in makers:
            for way in COMMAND_WAYS:
                with self.subTest(kind, way=way):
                    self.reset_sides()
                    t.file("A/sub/f.txt", "f", stamp(1))
                    t.file("A/zz/z.txt", "z", stamp(2))
                    before = {}

                    def change(make=make):
                        make()
                        before.update(t.state("B"))
                    steps = [(create_question("C:\\B\\sub"), change, "yyyyyy")]
                    run = self.keldar_changing("A", "B", "/s", steps=steps, env=way)
                    self.assertEqual(run.code, 0, run)
                    self.assertIn("\nWarning: C:\\B\\sub changed during the run\n", run.out)
                    self.assertNotIn("Cannot create", run.err)
                    self.assertNotIn("C:\\A\\sub\\f.txt", run.err)
                    self.assertTrue(run.out.endswith(STILL_DIFFERENT), run)
                    after = t.state("B")
                    self.assertEqual(after.pop("zz/z.txt")[3], b"z")
                    after.pop("zz")
                    self.assertEqual(after, before)

    def test_a_side_that_is_not_there_is_never_the_same(self):
        """The only difference is a directory that is missing on one side,
        declined or never offered. (arguments, answers, verdict)"""
        self.tree.dir("A/empty")
        cases = [
            (("A", "NEW"), "n", STILL_DIFFERENT),
            (("NOPE", "B"), "n", STILL_DIFFERENT),
            (("NOPE", "B", "/f"), "", STILL_DIFFERENT),
            (("NOPE", "B", "/f", "/y"), "", STILL_DIFFERENT),
            (("A", "NEW", "/i"), "", ARE_DIFFERENT),
            (("NOPE", "B", "/i"), "", ARE_DIFFERENT),
            (("A", "B", "/s"), "n", STILL_DIFFERENT),
            (("A", "B", "/s", "/i"), "", ARE_DIFFERENT),
        ]
        for args, answers, verdict in cases:
            with self.subTest(args=args):
                run = self.run_ok(*args, answers=answers)
                self.assertTrue(run.out.endswith(verdict), run)
                self.assertEqual(sorted(os.listdir(self.root)), ["A", "B"])
                self.assertEqual(os.listdir(self.tree.path("B")), [])

    def test_side2_dots_are_traced_when_side1_is_missing(self):
        self.tree.file("B/f.txt", "f", stamp(1))
        for args, answers in ((("/i",), ""), ((), "n"), (("/f",), ""), (("/f", "/y"), "")):
            with self.subTest(args=args):
                run = self.run_ok("NOPE", "B", "/l", *args, answers=answers)
                out = re.sub(r"<DIRHID> \S+ \d\d:\d\d\n", "<DIRHID>\n", run.out)
                self.assertEqual(out.count(dots("C:\\B")), 1, run)
                self.assertNotIn("C:\\NOPE\\. <DIRHID>", out)
        run = self.run_ok("A", "B", "/l", "/i")
        self.assertNotIn("C:\\B\\. <DIRHID>", run.out)

    def test_root_is_never_offered(self):
        self.tree.file("A/one.txt", "1", stamp(1))
        run = self.run_ok("A", "C:\\", "/i")
        self.assertTrue(run.out.startswith(header("C:\\A\\*.*", "C:\\*.*")), run)


class DescentTest(SyncCase):
    def make_differing_trees(self):
        t = self.tree
        t.file("A/newer_a.txt", "A wins", stamp(9))
        t.file("B/newer_a.txt", "old", stamp(1))
        t.file("A/newer_b.txt", "old", stamp(1))
        t.file("B/newer_b.txt", "B wins", stamp(7))
        t.file("A/same.txt", "same", stamp(0))
        t.file("B/same.txt", "same", stamp(0))
        t.file("A/only_a.txt", "a", stamp(2))
        t.file("B/only_b.txt", "b", stamp(3))
        t.file("A/empty_a", "", stamp(4))
        t.file("B/empty_b", "", stamp(5))
        t.file("A/sub/in_both.txt", "new", stamp(8))
        t.file("B/sub/in_both.txt", "old", stamp(2))
        t.file("A/sub/deeper/only_a_deep.txt", "d", stamp(1))
        t.file("B/sub/only_b_sub.txt", "s", stamp(6))
        t.file("A/only_a_dir/x/y.txt", "y", stamp(1))
        t.file("B/only_b_dir/z.txt", "z", stamp(2))
        t.dir("B/empty_dir_b")

    def test_two_way_sync_makes_the_trees_equal_and_a_second_run_copies_nothing(self):
        self.make_differing_trees()
        run = self.run_ok("A", "B", "/s", "/y")
        self.assertTrue(run.out.endswith(NOW_SAME), run)
        a, b = self.tree.snapshot("A"), self.tree.snapshot("B")
        self.assertEqual(a, b)
        self.assertEqual(a["newer_a.txt"][0], b"A wins")
        self.assertEqual(a["newer_b.txt"][0], b"B wins")
        self.assertEqual(a["sub/deeper/only_a_deep.txt"][0], b"d")
        self.assertIn("empty_b", a)
        self.assertTrue(os.path.isdir(self.tree.path("A/empty_dir_b")))

        def dirs(side):
            return sorted(k for k, v in self.tree.state(side).items() if v[0] == "dir")
        self.assertEqual(dirs("A"), dirs("B"))

        again = self.run_ok("A", "B", "/s", "/y")
        self.assertNotIn("copied", again.out)
        self.assertNotIn("created", again.out)
        self.assertNotIn("=>", again.out)
        self.assertNotIn("<=", again.out)
        self.assertTrue(again.out.endswith(NOW_SAME), again)
        self.assertEqual(self.tree.snapshot("A"), a)
        self.assertEqual(self.tree.snapshot("B"), b)

        check = self.run_ok("A", "B", "/s", "/i")
        self.assertTrue(check.out.endswith("\nFile(s) specified are the same\n"), check)

    def test_one_direction_does_not_visit_directories_of_side2_only(self):
        self.make_differing_trees()
        before_b_only = self.tree.snapshot("B/only_b_dir")
        run = self.run_ok("A", "B", "/s", "/f", "/y")
        self.assertFalse(self.tree.exists("A/only_b_dir"))
        self.assertFalse(self.tree.exists("A/only_b.txt"))
        self.assertEqual(self.tree.read("B/only_a_dir/x/y.txt"), b"y")
        self.assertEqual(self.tree.snapshot("B/only_b_dir"), before_b_only)
        self.assertTrue(run.out.endswith(STILL_DIFFERENT), run)

    def test_declined_subdirectory_is_skipped_with_everything_below(self):
        self.tree.file("A/sub/f.txt", "f")
        self.tree.file("A/sub/deeper/g.txt", "g")
        run = self.run_ok("A", "B", "/s", answers="n")
        self.assertIn(ask(create_question("C:\\B\\sub"), "n"), run.err)
        self.assertNotIn("Copy", run.err)
        self.assertFalse(self.tree.exists("B/sub"))

    def test_subdirectory_against_a_file_of_the_same_name(self):
        self.tree.file("A/thing/f.txt", "f", stamp(1))
        self.tree.file("B/thing", "a file", stamp(1))
        run = self.run_ok("A", "B", "/s", "/i")
        self.assertEqual(run.code, 0, run)
        self.assertNotIn("thing", run.out.split("\n\n")[0])


class NamesTest(SyncCase):
    NAMES = ["with blank.txt", "amp&ersand.txt", "100%.txt", "caret^x.txt", "%PATH%.txt",
             "quote's & (paren).txt"]

    def test_names_that_need_quoting_are_synced_exactly(self):
        for i, name in enumerate(self.NAMES):
            self.tree.file("A/" + name, "data %d" % i, stamp(i))
            self.tree.file("B/odd dir & 50%/" + name, "old", stamp(-1))
        self.tree.file("A/odd dir & 50%/" + self.NAMES[0], "newer", stamp(5))
        run = self.run_ok("A", "B", "/s", "/y")
        self.assertTrue(run.out.endswith(NOW_SAME), run)
        self.assertEqual(self.tree.snapshot("A"), self.tree.snapshot("B"))
        self.assertIn(copied("C:\\A\\" + self.NAMES[2], "C:\\B\\" + self.NAMES[2]), run.out)
        for name in self.NAMES:
            self.assertEqual(self.tree.read("A/odd dir & 50%/" + name),
                             b"newer" if name == self.NAMES[0] else b"old")

    def test_prompt_names_the_files_as_they_are(self):
        self.tree.file("A/a b%c.txt", "new", stamp(5))
        run = self.run_ok("A", "B", answers="y")
        self.assertIn(ask(copy_question("C:\\A\\a b%c.txt", "C:\\B\\a b%c.txt"), "y"), run.err)
        self.assertEqual(self.tree.read("B/a b%c.txt"), b"new")

    def test_a_name_that_cannot_stand_in_a_dos_path_is_warned_and_left_alone(self):
        self.tree.file("A/bad:name.txt", "x", stamp(3))
        self.tree.file("A/good.txt", "g", stamp(3))
        run = self.run_ok("A", "B", "/y")
        self.assertIn("\nWarning: Skipping 'C:\\A\\bad:name.txt' (", run.out)
        self.assertFalse(self.tree.exists("B/bad:name.txt"))
        self.assertEqual(self.tree.read("B/good.txt"), b"g")
        self.assertTrue(run.out.endswith(STILL_DIFFERENT), run)
        self.assertEqual(run.out.count("Skipping"), 1, run)

    def test_names_that_differ_only_in_case_are_left_alone(self):
        self.tree.file("A/dup.txt", "new", stamp(9))
        self.tree.file("B/dup.txt", "old 1", stamp(0))
        self.tree.file("B/DUP.TXT", "old 2", stamp(0))
        before = self.tree.snapshot("B")
        run = self.run_ok("A", "B", "/y")
        self.assertIn("\nWarning: Skipping 'C:\\A\\dup.txt' (", run.out)
        self.assertIn("\nWarning: Skipping 'C:\\B\\DUP.TXT' (", run.out)
        self.assertIn("\nWarning: Skipping 'C:\\B\\dup.txt' (", run.out)
        self.assertNotIn("copied", run.out)
        self.assertEqual(self.tree.snapshot("B"), before)

    def test_pairing_ignores_case(self):
        self.tree.file("A/Mixed.Txt", "new", stamp(5))
        self.tree.file("B/MIXED.TXT", "old", stamp(0))
        run = self.run_ok("A", "B", "/y")
        self.assertIn(copied("C:\\A\\Mixed.Txt", "C:\\B\\MIXED.TXT"), run.out)
        self.assertEqual(sorted(os.listdir(self.tree.path("B"))), ["MIXED.TXT"])
        self.assertEqual(self.tree.read("B/MIXED.TXT"), b"new")


class LoopTest(SyncCase):
    def test_link_loop_is_not_entered(self):
        self.tree.file("A/sub/f.txt", "f", stamp(1))
        os.symlink("..", self.tree.path("A/sub/up"))
        os.symlink(".", self.tree.path("A/self"))
        for args in (["/i"], ["/y"]):
            with self.subTest(args):
                run = self.run_ok("A", "B", "/s", *args)
                self.assertIn("\nWarning: Skipping 'C:\\A\\self' (", run.out)
                self.assertIn("\nWarning: Skipping 'C:\\A\\sub\\up' (", run.out)
        self.assertEqual(self.tree.read("B/sub/f.txt"), b"f")
        self.assertFalse(self.tree.exists("B/self"))

    def test_one_side_inside_the_other_is_not_nested_again(self):
        for side1, side2, inner in (("A", "A\\IN", "C:\\A\\IN"), ("A\\IN", "A", "C:\\A\\IN")):
            with self.subTest(side1=side1, side2=side2):
                self.tree.file("A/f.txt", "f", stamp(1))
                run = self.run_ok(side1, side2, "/s", "/y")
                self.assertIn("\nWarning: Skipping '%s' (" % inner, run.out)
                self.assertTrue(run.out.endswith(NOW_SAME), run)
                self.assertEqual(sorted(self.tree.snapshot("A")), ["IN/f.txt", "f.txt"])


class FatalTest(SyncCase):
    def test_failing_command_is_fatal_and_earlier_copies_stay(self):
        self.tree.file("A/a.txt", "new a", stamp(5))
        self.tree.file("A/sub/b.txt", "new b", stamp(5))
        self.tree.file("B/a.txt", "old", stamp(0))
        self.tree.file("B/sub/b.txt", "old", stamp(0))
        self.share_tree()
        os.chmod(self.tree.path("B/sub"), 0o555)  # no new file can be made there
        run = self.keldar_unprivileged("A", "B", "/s", "/y")
        os.chmod(self.tree.path("B/sub"), 0o755)
        self.assertEqual(run.code, 1, run)
        self.assertTrue(run.err.endswith(
            "Command 'copy C:\\A\\sub\\b.txt C:\\B\\sub\\b.txt > nul' failed\n\n"), run)
        self.assertEqual(self.tree.read("B/a.txt"), b"new a")
        self.assertEqual(self.tree.read("B/sub/b.txt"), b"old")

    def test_unreadable_file_for_the_text_test_is_fatal(self):
        self.tree.file("A/f.txt", "new", stamp(5))
        self.tree.file("B/f.txt", "old", stamp(0))
        self.share_tree()
        os.chmod(self.tree.path("A/f.txt"), 0o000)
        run = self.keldar_unprivileged("A", "B", "/d", answers="yy")
        self.assertEqual(run.code, 1, run)
        # The message ends in a line feed of its own, fatal adds one, the exit one more.
        self.assertTrue(run.err.endswith("Can't open input file: C:\\A\\f.txt\n\n\n"), run)
        self.assertNotIn("Compare", run.err)
        self.assertEqual(self.tree.read("B/f.txt"), b"old")


def resolve_trace(arg1, arg2, full1, full2, append1, append2):
    """The trace of resolve_paths for two directories: both sides split, the
    two append lines, both sides split again with "*.*"."""
    def split(n, arg, full):
        drive, rest = full[:2], full[2:]
        cut = rest.rfind("\\") + 1
        d, name = rest[:cut], rest[cut:]
        base, dot, ext = name.partition(".")
        return ("path%d=%s, p%d->full=%s, p%d->drive=%s, p%d->dir=%s,p%d->fname=%s, p%d->fext=%s\n"
                "p%d->file=%s\n" % (n, arg, n, full, n, drive, n, d, n, base, n, dot + ext, n,
                                    name))
    return (split(1, arg1, full1) + split(2, arg2, full2) + append1 + append2
            + split(1, arg1, full1 + "\\*.*") + split(2, arg2, full2 + "\\*.*"))


SUBDIR1 = "append1 TRUE since subdir and not *.\n"
SUBDIR2 = "append2 TRUE since subdir and not *.\n"


def missing1(full):
    return "append1 TRUE there are no files or directory '%s\\'\n" % full


def missing2(full):
    return "append2 TRUE since there are no files or directory '%s\\'\n" % full


def dir_check(*dirs):
    return "".join("Directory '%s\\' modified to '%s'\n" % (d, d) for d in dirs)


def dots(directory):
    return "%s\\. <DIRHID>\n%s\\.. <DIRHID>\n" % (directory, directory)


class TraceTest(SyncCase):
    def test_whole_output_of_a_prompted_run_with_the_trace(self):
        """Every line of both streams of a /s /l run with questions: the
        option and path traces, the directory checks and questions, headers,
        listing lines, commands as run, both subdirectory walks, the checking
        pass and its verdict."""
        t = self.tree
        t.file("A/f.txt", "new", stamp(5))
        t.file("B/f.txt", "old", stamp(0))
        t.file("A/sub/g.txt", "g", stamp(1))
        t.file("B/only2/e.dat", "", stamp(2))
        run = self.run_ok("A", "B", "/l", "/s", answers="yyyyy")
        out = re.sub(r"<DIRHID> \S+ \d\d:\d\d\n", "<DIRHID>\n", run.out)

        expected = (
            "Opt=l,Opt=s,path1=A,path2=B\n"
            + resolve_trace("A", "B", "C:\\A", "C:\\B", SUBDIR1, SUBDIR2)
            + "Original dr,dir =C,C:\\\n"
            + dir_check("C:\\A", "C:\\B")
            + header("C:\\A\\*.*", "C:\\B\\*.*")
            + "File scan\n" + dots("C:\\A")
            + line(("f.txt", 3, stamp(5)), "=>", ("f.txt", 3, stamp(0)))
            + "copy C:\\A\\f.txt C:\\B\\f.txt > nul\n"
            + "C:\\A\\sub <DIRHID>\n"
            + "C:\\B\\only2 <DIRHID>\n"
            + "Subdir scan\n"
            + "Recursal sub in C:\\A\\sub and sub in C:\\B\\sub\n"
            + resolve_trace("C:\\A\\sub", "C:\\B\\sub", "C:\\A\\sub", "C:\\B\\sub", SUBDIR1,
                            missing2("C:\\B\\sub"))
            + dir_check("C:\\A\\sub", "C:\\B\\sub")
            + header("C:\\A\\sub\\*.*", "C:\\B\\sub\\*.*")
            + "File scan\n" + dots("C:\\A\\sub")
            + line(("g.txt", 1, stamp(1)), "", None)
            + "copy C:\\A\\sub\\g.txt C:\\B\\sub\\g.txt > nul\n"
            + "Subdir scan\n"
            + "New recursal only2, directories C:\\A\\only2 and C:\\B\\only2\n"
            + resolve_trace("C:\\A\\only2", "C:\\B\\only2", "C:\\A\\only2", "C:\\B\\only2",
                            missing1("C:\\A\\only2"), SUBDIR2)
            + dir_check("C:\\A\\only2", "C:\\B\\only2")
            + header("C:\\A\\only2\\*.*", "C:\\B\\only2\\*.*")
            + "File scan\n" + dots("C:\\A\\only2")
            + line(None, "", ("e.dat", 0, stamp(2)))
            + "xcopy C:\\B\\only2\\e.dat C:\\A\\only2\\*.* > nul\n"
            + "Subdir scan\n"
            # The checking pass: no header, no listing, the walks and the verdict.
            + "\nChecking result ...\n"
            + "File scan\n" + dots("C:\\A")
            + "C:\\A\\only2 <DIRHID>\n" + "C:\\A\\sub <DIRHID>\n"
            + "Subdir scan\n"
            + "Recursal only2 in C:\\A\\only2 and only2 in C:\\B\\only2\n"
            + resolve_trace("C:\\A\\only2", "C:\\B\\only2", "C:\\A\\only2", "C:\\B\\only2",
                            SUBDIR1, SUBDIR2)
            + "File scan\n" + dots("C:\\A\\only2") + "Subdir scan\n"
            + "Recursal sub in C:\\A\\sub and sub in C:\\B\\sub\n"
            + resolve_trace("C:\\A\\sub", "C:\\B\\sub", "C:\\A\\sub", "C:\\B\\sub", SUBDIR1,
                            SUBDIR2)
            + "File scan\n" + dots("C:\\A\\sub") + "Subdir scan\n"
            + "File(s) specified are now the same\n")
        self.assertEqual(out, expected)
        self.assertEqual(run.err, "\nKELDAR 4.0\n"
                         + ask(copy_question("C:\\A\\f.txt", "C:\\B\\f.txt"), "y")
                         + ask(create_question("C:\\B\\sub"), "y")
                         + ask(copy_question("C:\\A\\sub\\g.txt", "C:\\B\\sub\\g.txt"), "y")
                         + ask(create_question("C:\\A\\only2"), "y")
                         + ask(copy_question("C:\\B\\only2\\e.dat", "C:\\A\\only2\\e.dat"), "y")
                         + "\n")
        self.assertEqual(self.tree.snapshot("A"), self.tree.snapshot("B"))

    def test_trace_shows_the_scan_and_the_commands(self):
        self.tree.file("A/f.txt", "new", stamp(5))
        self.tree.file("B/f.txt", "old", stamp(0))
        self.tree.file("A/.hid", "h", stamp(0))
        self.tree.file("A/sub/g.txt", "g", stamp(0))
        run = self.run_ok("A", "B", "/s", "/y", "/l")
        for part in ("Directory 'C:\\B\\' modified to 'C:\\B'\n", "File scan\n",
                     "C:\\A\\.hid <DIRHID> 05Mar124 10:20\n",
                     "copy C:\\A\\f.txt C:\\B\\f.txt > nul\n", "Subdir scan\n",
                     "Recursal sub in C:\\A\\sub and sub in C:\\B\\sub\n",
                     "Directory 'C:\\B\\sub\\' modified to 'C:\\B\\sub'\n",
                     "copy C:\\A\\sub\\g.txt C:\\B\\sub\\g.txt > nul\n"):
            with self.subTest(part):
                self.assertIn(part, run.out + run.err)


if __name__ == "__main__":
    unittest.main()
