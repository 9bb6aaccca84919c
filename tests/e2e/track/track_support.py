"""Helpers for the tests of /t: a state directory of the test's own, the
record file of the pair C:\\A C:\\B, and the listing texts /t adds."""

import glob
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "engine"))

from sync_support import (ARE_DIFFERENT, ARE_SAME, NOW_SAME, STILL_DIFFERENT,  # noqa: E402,F401
                          SyncCase, ask, column, copied, copy_question, header, stamp)

ERASED_HERE = "  ... Erased here since last run    =X"
ERASED_THERE = "X=  ... Erased here since last run"
AUTO_ERASE_WARNING = ("\nWarning. Files erased in one path since the last run will be erased in"
                      " the other.\n")


def erased_on_2(left):
    """The line of a file on side 1 only that side 2 erased since the last run."""
    return column(*left) + "  " + ERASED_THERE + "\n"


def erased_on_1(right):
    return ERASED_HERE + column(*right) + "\n"


def conflict_line(left, right):
    return column(*left) + "  !!" + column(*right) + "\n"


def carried_question(path, erased_in):
    return "Erase %s (erased in path%d since the last run)? [yn!]" % (path, erased_in)


def both_changed(newer, older):
    return "\n... %s and %s both changed since the last run" % (newer, older)


def conflict_warning(newer, older):
    return ("\nWarning: %s and %s both changed since the last run; neither is copied\n"
            % (newer, older))


def erased(path):
    return "... file %s erased\n" % path


class TrackCase(SyncCase):
    """SyncCase whose runs keep their records in a state directory of the test."""

    def setUp(self):
        super().setUp()
        self.state = os.path.join(self.root, "_state")
        os.makedirs(self.state)
        self.env["XDG_STATE_HOME"] = self.state

    def sync(self, *args, answers=""):
        """A run of C:\\A against C:\\B with `args`."""
        return self.keldar("C:\\A", "C:\\B", *args, answers=answers)

    def record_path(self):
        found = glob.glob(os.path.join(self.state, "keldar", "*.record"))
        self.assertLessEqual(len(found), 1, found)
        return found[0] if found else None

    def record(self):
        """The record's bytes and last-write time (None when there is none)."""
        path = self.record_path()
        if path is None:
            return None
        with open(path, "rb") as f:
            return f.read(), os.stat(path).st_mtime_ns

    def record_names(self):
        """The names the record holds, from its lines of stamps."""
        data, _ = self.record()
        names = []
        for text in data.decode("latin-1").splitlines():
            parts = text.split(" ", 4)
            if len(parts) == 5 and all(p.lstrip("-").isdigit() for p in parts[:4]):
                names.append(parts[4])
        return names

    def write_record(self, data):
        path = self.record_path()
        with open(path, "wb") as f:
            f.write(data)

    def both(self, rel, data="same\r\n", mtime=None):
        self.tree.file("A/" + rel, data, mtime)
        self.tree.file("B/" + rel, data, mtime)

    def first_run(self, *args):
        """The run that leaves the record of the trees as they are."""
        run = self.sync("/y", "/t", *args)
        self.assertEqual(run.code, 0, run)
        self.assertIn(NOW_SAME, run.out, run)
        self.assertIsNotNone(self.record(), run)
        return run


def remove_question(path, erased_in):
    return "Remove directory %s (erased in path%d since the last run)? [yn!]" % (path, erased_in)


def removed(path):
    return "\n ...directory %s removed\n" % path
