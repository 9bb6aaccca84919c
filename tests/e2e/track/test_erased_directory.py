"""A directory erased as a whole on one side since the last run: its files
are erased on the other side, and then the directory itself once nothing at
all is left in it, deepest first; it never comes back at a later run."""

import os
import shutil
import unittest

from track_support import (ARE_DIFFERENT, NOW_SAME, STILL_DIFFERENT, TrackCase, ask,
                           carried_question, remove_question, removed)
from sync_support import COMMAND_WAYS


def add(rel, data="new"):
    return lambda tree: tree.file(rel, data)


def case(name, erased="B", args=(), answers="", extra=None, out=(), err=(), absent=(),
         left=None, verdict=NOW_SAME):
    """D (one.txt, E/two.txt) was on both sides at the first run; `erased`'s D
    is then erased whole and `extra` changes the trees. `left`: what is under
    the other side's D afterwards (None: D is gone)."""
    return dict(name=name, erased=erased, args=list(args), answers=answers, extra=extra,
                out=list(out), err=list(err), absent=list(absent), left=left, verdict=verdict)


A_D, A_E = "C:\\A\\D", "C:\\A\\D\\E"
B_D, B_E = "C:\\B\\D", "C:\\B\\D\\E"
ONE, TWO = "C:\\A\\D\\one.txt", "C:\\A\\D\\E\\two.txt"
WHOLE = ["D/E/two.txt", "D/one.txt"]

CASES = [
    case("automatic: removed deepest first", args=["/y"],
         out=[removed(A_E), removed(A_D)]),
    case("asked, yes to all", answers="yyyy",
         err=[ask(carried_question(ONE, 2), "y"), ask(carried_question(TWO, 2), "y"),
              ask(remove_question(A_E, 2), "y"), ask(remove_question(A_D, 2), "y")]),
    case("asked, no to the inner directory: the outer one is not asked", answers="yyn",
         err=[ask(remove_question(A_E, 2), "n")], absent=[remove_question(A_D, 2)],
         left=["D/E"], verdict=STILL_DIFFERENT),
    case("asked, no to a file: its directory stays", answers="nyy",
         err=[ask(carried_question(ONE, 2), "n"), ask(remove_question(A_E, 2), "y")],
         absent=[remove_question(A_D, 2)], left=["D/one.txt"], verdict=STILL_DIFFERENT),
    case("erased on side 1, asked", erased="A", answers="yyyy",
         err=[ask(remove_question(B_E, 1), "y"), ask(remove_question(B_D, 1), "y")]),
    case("a file the record does not hold: copied, its directory kept", args=["/y"],
         extra=add("A/D/new.txt"), out=[removed(A_E)], absent=[removed(A_D)],
         left=["D/new.txt"]),
    case("a hidden file left in it: kept", args=["/y"], extra=add("A/D/.keep"),
         out=[removed(A_E)], absent=[removed(A_D)], left=["D/.keep"], verdict=STILL_DIFFERENT),
    case("/i lists and removes nothing", args=["/i"], absent=["removed", "Remove"],
         left=WHOLE, verdict=ARE_DIFFERENT),
    case("/f: nothing removed on side 1, copied again", args=["/f", "/y"],
         absent=["removed", "Remove"], left=WHOLE),
    case("/c: left alone like its files", args=["/c", "/y"], absent=["removed", "Remove"],
         left=WHOLE, verdict=STILL_DIFFERENT),
]


class ErasedDirectory(TrackCase):

    def tree_under(self, side):
        """Every file below the side, and every empty directory, by its path."""
        top = self.tree.path(side)
        found = []
        for dirpath, dirnames, filenames in os.walk(top):
            rel = os.path.relpath(dirpath, top)
            found += [os.path.normpath(os.path.join(rel, n)) for n in filenames]
            if rel != "." and not dirnames and not filenames:
                found.append(rel)
        return sorted(found)

    def test_directory_erased_as_a_whole(self):
        for way, c in ((way, c) for way in COMMAND_WAYS for c in CASES):
            with self.subTest(case=c["name"], way=way):
                self.env.update(way)
                self.reset_sides()
                shutil.rmtree(self.state)
                os.makedirs(self.state)
                self.both("top.txt")
                self.both("D/one.txt", "1")
                self.both("D/E/two.txt", "22")
                self.first_run("/s")
                shutil.rmtree(self.tree.path(c["erased"] + "/D"))
                if c["extra"]:
                    c["extra"](self.tree)
                run = self.sync("/t", "/s", *c["args"], answers=c["answers"])
                self.assertEqual(run.code, 0, run)
                self.assert_in_order(run.out, c["out"] + [c["verdict"]], c["name"])
                self.assert_in_order(run.err, c["err"], c["name"])
                for text in c["absent"]:
                    self.assertNotIn(text, run.out + run.err, run)
                kept = "B" if c["erased"] == "A" else "A"
                want = ["top.txt"] + (c["left"] or [])
                self.assertEqual(self.tree_under(kept), sorted(want), "%s\n%r" % (c["name"], run))
                if c["left"] is None:
                    self.assertEqual(self.tree_under(c["erased"]), ["top.txt"], run)
                    # The erase holds: nothing is offered or made again.
                    again = self.sync("/t", "/s", "/y")
                    self.assertIn(NOW_SAME, again.out, again)
                    self.assertNotIn("create", again.out + again.err, again)
                    self.assertEqual(self.tree_under(c["erased"]), ["top.txt"], again)


if __name__ == "__main__":
    unittest.main()
