"""Two runs with /t: what the second run does with names the first run left
the same, for each way they can have changed in between, prompting (answers
fed) and automatic, with both ways of running command lines."""

import os
import shutil
import unittest

from track_support import (AUTO_ERASE_WARNING, NOW_SAME, STILL_DIFFERENT, TrackCase, ask,
                           both_changed, carried_question, column, conflict_line,
                           conflict_warning, copied, copy_question, erased, erased_on_1,
                           erased_on_2, header, stamp)
from sync_support import COMMAND_WAYS, NEW_HERE, NEW_THERE

XA = "C:\\A\\x.txt"
XB = "C:\\B\\x.txt"
SAME = "same\r\n"
X_SAME = ("x.txt", len(SAME))


def rm(rel):
    return lambda tree: os.remove(tree.path(rel))


def edit(rel, data, minutes):
    return lambda tree: tree.file(rel, data, stamp(minutes))


def steps(*changes):
    def change(tree):
        for c in changes:
            c(tree)
    return change


def case(name, change, args=(), answers="", out=(), err=(), absent=(), a=SAME, b=SAME,
         verdict=NOW_SAME):
    """x.txt was the same on both sides at the first run; `change` changes the
    trees; afterwards x.txt holds `a` in A and `b` in B (None: not there)."""
    return dict(name=name, change=change, args=list(args), answers=answers, out=list(out),
                err=list(err), absent=list(absent), a=a, b=b, verdict=verdict)


CASES = [
    case("erased on side 1, automatic", rm("A/x.txt"), args=["/y"],
         out=[AUTO_ERASE_WARNING, erased_on_1(X_SAME), erased(XB)], a=None, b=None,
         absent=["Copy ", "copied to"]),
    case("erased on side 1, asked, yes", rm("A/x.txt"), answers="y",
         out=[erased_on_1(X_SAME)], err=[ask(carried_question(XB, 1), "y")], a=None, b=None,
         absent=["Copy ", "erased\n", "Warning."]),
    case("erased on side 1, asked, no", rm("A/x.txt"), answers="n",
         out=[erased_on_1(X_SAME)], err=[ask(carried_question(XB, 1), "n")], a=None,
         verdict=STILL_DIFFERENT, absent=["Copy "]),
    case("erased on side 2, automatic", rm("B/x.txt"), args=["/y"],
         out=[AUTO_ERASE_WARNING, erased_on_2(X_SAME), erased(XA)], a=None, b=None,
         absent=["Copy ", "copied to"]),
    case("erased on side 2, asked, yes", rm("B/x.txt"), answers="y",
         out=[erased_on_2(X_SAME)], err=[ask(carried_question(XA, 2), "y")], a=None, b=None),
    case("erased on side 2, '!' erases the rest", steps(rm("B/x.txt"), rm("B/y.txt")),
         answers="!y", out=[erased_on_2(X_SAME), erased("C:\\A\\y.txt")],
         err=[carried_question(XA, 2)], a=None, b=None),
    case("erased on side 1, edited on side 2: copied back",
         steps(rm("A/x.txt"), edit("B/x.txt", "edited\r\n", 5)), args=["/y"],
         out=[NEW_HERE + column("x.txt", 8, stamp(5)) + "\n", copied(XB, XA)],
         a="edited\r\n", b="edited\r\n", absent=["Erase C:", " erased\n", "=X"]),
    case("erased on side 2, edited on side 1: asked to copy back",
         steps(rm("B/x.txt"), edit("A/x.txt", "edited\r\n", 5)), answers="y",
         out=[column("x.txt", 8, stamp(5)) + "  " + NEW_THERE + "\n"],
         err=[ask(copy_question(XA, XB), "y")], a="edited\r\n", b="edited\r\n",
         absent=["Erase C:"]),
    case("restored older file on side 1, erased on side 2: copied back",
         steps(rm("B/x.txt"), edit("A/x.txt", "older\r\n", -60)), args=["/y"],
         out=[column("x.txt", 7, stamp(-60)) + "  " + NEW_THERE + "\n", copied(XA, XB)],
         a="older\r\n", b="older\r\n", absent=[" erased\n", "X="]),
    case("restored older file on side 1, side 2 as it was: by date as ever",
         edit("A/x.txt", "older\r\n", -60), args=["/y"],
         out=[column("x.txt", 7, stamp(-60)) + "  <=" + column(*X_SAME) + "\n", copied(XB, XA)],
         absent=["!!", "both changed"]),
    case("edited on both sides, automatic: left alone",
         steps(edit("A/x.txt", "a\r\n", 5), edit("B/x.txt", "bb\r\n", 10)), args=["/y"],
         out=[conflict_line(("x.txt", 3, stamp(5)), ("x.txt", 4, stamp(10))),
              conflict_warning(XB, XA)],
         a="a\r\n", b="bb\r\n", verdict=STILL_DIFFERENT, absent=["copied to"]),
    case("edited on both sides, asked: the newer copied on yes",
         steps(edit("A/x.txt", "a\r\n", 15), edit("B/x.txt", "bb\r\n", 10)), answers="y",
         out=[conflict_line(("x.txt", 3, stamp(15)), ("x.txt", 4, stamp(10)))],
         err=[both_changed(XA, XB), ask(copy_question(XA, XB), "y")], a="a\r\n", b="a\r\n"),
    case("edited on both sides, asked: no leaves both",
         steps(edit("A/x.txt", "a\r\n", 5), edit("B/x.txt", "bb\r\n", 10)), answers="n",
         err=[both_changed(XB, XA), ask(copy_question(XB, XA), "n")], a="a\r\n", b="bb\r\n",
         verdict=STILL_DIFFERENT),
    case("edited on both, '!' at an earlier question: left alone",
         steps(rm("B/w.txt"), edit("A/x.txt", "a\r\n", 5), edit("B/x.txt", "bb\r\n", 10)),
         answers="!y", out=[conflict_warning(XB, XA)], err=[carried_question("C:\\A\\w.txt", 2)],
         a="a\r\n", b="bb\r\n", verdict=STILL_DIFFERENT, absent=[both_changed(XB, XA)]),
    case("edited on one side only: the newer copied as ever",
         edit("A/x.txt", "a\r\n", 5), args=["/y"],
         out=[column("x.txt", 3, stamp(5)) + "  =>" + column(*X_SAME) + "\n", copied(XA, XB)],
         a="a\r\n", b="a\r\n", absent=["!!", "both changed"]),
    case("/f: a file erased on side 2 is copied again",
         rm("B/x.txt"), args=["/f", "/y"],
         out=[column(*X_SAME) + "  " + NEW_THERE + "\n", copied(XA, XB)],
         absent=[" erased\n", "X="]),
    case("/f: a file erased on side 1 is erased on side 2",
         rm("A/x.txt"), args=["/f", "/y"], out=[erased_on_1(X_SAME), erased(XB)], a=None,
         b=None),
    case("/c: a carried-over erase is listed and left alone",
         rm("A/x.txt"), args=["/c"], answers="y", out=[erased_on_1(X_SAME)], a=None,
         verdict=STILL_DIFFERENT, absent=["Erase C:", " erased\n"]),
    case("read-only file is not erased without /r",
         steps(rm("A/x.txt"), lambda tree: os.chmod(tree.path("B/x.txt"), 0o444)),
         args=["/y"], out=["\nSkipping read-only file %s!\n" % XB], a=None,
         verdict=STILL_DIFFERENT, absent=[" erased\n"]),
    case("/r: a read-only file is erased",
         steps(rm("A/x.txt"), lambda tree: os.chmod(tree.path("B/x.txt"), 0o444)),
         args=["/y", "/r"], out=[erased_on_1(X_SAME), erased(XB)], a=None, b=None),
    case("/n: a carried-over erase is one-sided and done",
         rm("A/x.txt"), args=["/y", "/n"], out=[erased(XB)], a=None, b=None),
]


class TwoRuns(TrackCase):

    def test_second_run(self):
        for way in COMMAND_WAYS:
            for c in CASES:
                with self.subTest(case=c["name"], way=way):
                    self.reset_sides()
                    shutil.rmtree(self.state)
                    os.makedirs(self.state)
                    self.env.update(way)
                    for rel in ("x.txt", "y.txt", "w.txt"):
                        self.both(rel, SAME)
                    self.first_run()
                    c["change"](self.tree)
                    run = self.sync("/t", *c["args"], answers=c["answers"])
                    self.assertEqual(run.code, 0, run)
                    self.assert_in_order(run.out, c["out"] + [c["verdict"]], c["name"])
                    self.assert_in_order(run.err, c["err"], c["name"])
                    for text in c["absent"]:
                        self.assertNotIn(text, run.out + run.err, run)
                    for side, want in (("A", c["a"]), ("B", c["b"])):
                        rel = side + "/x.txt"
                        got = self.tree.read(rel).decode() if self.tree.exists(rel) else None
                        self.assertEqual(got, want, "%s %s\n%r" % (c["name"], side, run))

    def test_carried_erase_asked_again_until_answered(self):
        # A file whose erase was declined stays in the record: the next run
        # asks again, and the erase then holds.
        self.both("x.txt")
        self.both("keep.txt")
        self.first_run()
        os.remove(self.tree.path("A/x.txt"))
        for answer in ("n", "y"):
            run = self.sync("/t", answers=answer)
            self.assertIn(ask(carried_question(XB, 1), answer), run.err, run)
        self.assertFalse(self.tree.exists("B/x.txt"))
        run = self.sync("/t", "/y")
        self.assertNotIn("x.txt", run.out, run)

    def test_same_time_other_size_is_not_recorded_as_the_same(self):
        # Listed as the same by date, yet not one file: erasing one copy
        # later must not take the other with it.
        self.both("keep.txt")
        self.tree.file("A/x.txt", "a\r\n", stamp(5))
        self.tree.file("B/x.txt", "bb\r\n", stamp(5, 1))
        run = self.sync("/t", "/y")
        self.assertIn(column("x.txt", 3, stamp(5)) + "  ==" + column("x.txt", 4, stamp(5, 1)),
                      run.out, run)
        self.assertNotIn("x.txt", self.record_names())
        os.remove(self.tree.path("B/x.txt"))
        run = self.sync("/t", "/y")
        self.assertIn(copied(XA, XB), run.out, run)
        self.assertEqual(self.tree.read("B/x.txt"), b"a\r\n")

    def test_the_pair_in_the_other_order_uses_the_same_record(self):
        self.both("keep.txt")
        self.both("x.txt")
        self.first_run()
        os.remove(self.tree.path("A/x.txt"))
        self.tree.file("B/keep.txt", "kept\r\n", stamp(5))
        run = self.keldar("C:\\B", "C:\\A", "/t", "/y")
        self.assertEqual(run.code, 0, run)
        self.assert_in_order(run.out, [
            column("keep.txt", 6, stamp(5)) + "  =>" + column("keep.txt", len(SAME)) + "\n",
            erased_on_2(X_SAME), erased(XB), NOW_SAME], "other order")
        self.assertFalse(self.tree.exists("B/x.txt"))

    def test_names_of_any_bytes(self):
        # A name that is no UTF-8 is carried over like any other; one that
        # cannot stand in a DOS path is left alone, never erased.
        odd, left_out = b"caf\xe9.txt", b"new\nline.txt"
        for side in (b"A", b"B"):
            for name in (odd, left_out, b"keep.txt"):
                path = os.path.join(self.root.encode(), side, name)
                with open(path, "wb") as f:
                    f.write(b"x")
                os.utime(path, (stamp(), stamp()))
        self.first_run()
        for name in (odd, left_out):
            os.remove(os.path.join(self.root.encode(), b"A", name))
        run = self.sync("/t", "/y")
        self.assertEqual(run.code, 0, run)
        self.assertIn(erased("C:\\B\\caf\xe9.txt"), run.out, run)
        self.assertIn("Warning: Skipping 'C:\\B\\new\nline.txt'", run.out, run)
        self.assertEqual(sorted(os.listdir(os.path.join(self.root.encode(), b"B"))),
                         [b"keep.txt", left_out])

    def test_new_on_both_with_the_same_name(self):
        # Not in the record: the newer copy wins as without /t.
        self.both("y.txt")
        self.first_run()
        self.tree.file("A/n.txt", "a\r\n", stamp(5))
        self.tree.file("B/n.txt", "bb\r\n", stamp(10))
        run = self.sync("/t", "/y")
        self.assertIn(column("n.txt", 3, stamp(5)) + "  <=" + column("n.txt", 4, stamp(10)),
                      run.out, run)
        self.assertIn(copied("C:\\B\\n.txt", "C:\\A\\n.txt"), run.out, run)
        self.assertEqual(self.tree.read("A/n.txt"), b"bb\r\n")
        self.assertIn(NOW_SAME, run.out)

    def test_quick_runs_record_what_they_saw_or_made_the_same(self):
        # /q has no checking pass: a pair seen the same and a copy that landed
        # are recorded, an erased name is dropped.
        ways = [{}, {"KELDAR_COPY_WORKERS": "1"}, {"KELDAR_INPROCESS": "0"}]
        for way in ways:
            with self.subTest(way=way):
                self.reset_sides()
                shutil.rmtree(self.state)
                os.makedirs(self.state)
                self.env.update(way)
                self.tree.file("A/x.txt", SAME)
                self.tree.file("A/S/z.txt", "z")
                self.both("y.txt")
                run = self.sync("/t", "/q", "/y", "/s")
                self.assertEqual(run.code, 0, run)
                self.assertEqual(self.tree.read("B/x.txt"), SAME.encode())
                self.assertEqual(sorted(self.record_names()), ["S/z.txt", "x.txt", "y.txt"])
                os.remove(self.tree.path("A/x.txt"))
                run = self.sync("/t", "/q", "/y", "/s")
                self.assertIn(erased(XB), run.out, run)
                self.assertFalse(self.tree.exists("B/x.txt"))
                self.assertEqual(sorted(self.record_names()), ["S/z.txt", "y.txt"])
                for var in way:
                    self.env.pop(var)

    def test_nothing_changed_leaves_the_record_untouched(self):
        self.both("x.txt")
        self.tree.file("A/s/y.txt", "y", stamp(3))
        self.tree.file("B/s/y.txt", "y", stamp(3))
        self.first_run("/s")
        before = self.record()
        for args in (("/y", "/s"), ("/s",), ("/q", "/y", "/s")):
            run = self.sync("/t", *args)
            self.assertEqual(run.code, 0, run)
            self.assertEqual(self.record(), before, args)

    def test_subdirectory_erased_as_a_whole(self):
        # D was on both sides at the first run and is erased on side 2: its
        # files are erased on side 1, D is not made again on side 2, and the
        # emptied D and E go from side 1 too.
        for way_args, answers in ((("/y",), ""), ((), "yyyy")):
            with self.subTest(args=way_args):
                self.reset_sides()
                self.both("top.txt")
                self.both("D/one.txt", "1")
                self.both("D/E/two.txt", "22")
                self.first_run("/s")
                shutil.rmtree(self.tree.path("B/D"))
                run = self.sync("/t", "/s", *way_args, answers=answers)
                self.assertEqual(run.code, 0, run)
                one, two = "C:\\A\\D\\one.txt", "C:\\A\\D\\E\\two.txt"
                self.assert_in_order(run.out, [
                    header("C:\\A\\D\\*.*", "C:\\B\\D\\*.*"), erased_on_2(("one.txt", 1)),
                    header("C:\\A\\D\\E\\*.*", "C:\\B\\D\\E\\*.*"), erased_on_2(("two.txt", 2)),
                    NOW_SAME], "whole")
                if answers:
                    self.assert_in_order(run.err, [ask(carried_question(one, 2), "y"),
                                                   ask(carried_question(two, 2), "y")], "asked")
                self.assertNotIn("create it", run.err, run)
                self.assertFalse(self.tree.exists("B/D"), run)
                self.assertFalse(self.tree.exists("A/D"), run)
                self.assertEqual(self.tree.read("B/top.txt"), b"same\r\n")

    def test_erased_subdirectory_made_again_for_a_changed_file(self):
        # A file in it that changed since is copied back, into D made anew.
        self.both("keep.txt")
        self.both("D/one.txt", "1")
        self.both("D/two.txt", "2")
        self.first_run("/s")
        shutil.rmtree(self.tree.path("B/D"))
        self.tree.file("A/D/two.txt", "changed", stamp(5))
        run = self.sync("/t", "/s", "/y")
        self.assertEqual(run.code, 0, run)
        self.assert_in_order(run.out, [erased("C:\\A\\D\\one.txt"),
                                       " ...directory C:\\B\\D created\n",
                                       copied("C:\\A\\D\\two.txt", "C:\\B\\D\\two.txt"),
                                       NOW_SAME], "made")
        self.assertEqual(sorted(os.listdir(self.tree.path("B/D"))), ["two.txt"])
        self.assertEqual(sorted(os.listdir(self.tree.path("A/D"))), ["two.txt"])


if __name__ == "__main__":
    unittest.main()
