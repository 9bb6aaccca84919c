"""/t and its record as a run meets it: /i changes nothing, a first run is as
without /t, a run without /t ignores the record, bad records are warned
about and not used, a second run at once stops, and a run that ends early
keeps the old record."""

import fcntl
import os
import select
import shutil
import signal
import subprocess
import time
import unittest

from track_support import (ARE_DIFFERENT, AUTO_ERASE_WARNING, NOW_SAME, TrackCase, ask,
                           carried_question, column, conflict_line, copied, erased_on_1,
                           stamp)
from sync_support import KELDAR, NEW_HERE

XB = "C:\\B\\x.txt"
SAME = "same\r\n"


class RecordUse(TrackCase):

    def trees(self):
        return self.tree.snapshot("A"), self.tree.snapshot("B")

    def two_sides(self):
        self.both("x.txt", SAME)
        self.both("y.txt", SAME)

    def test_compare_only_changes_nothing(self):
        self.two_sides()
        self.first_run()
        os.remove(self.tree.path("A/x.txt"))
        self.tree.file("A/y.txt", "a", stamp(5))
        self.tree.file("B/y.txt", "bb", stamp(10))
        self.tree.file("A/n.txt", "n")
        self.tree.file("B/n.txt", "n")
        before = (self.record(), self.trees())
        run = self.sync("/t", "/i")
        self.assertEqual(run.code, 0, run)
        self.assert_in_order(run.out, [
            column("n.txt", 1) + "  ==" + column("n.txt", 1) + "\n",
            conflict_line(("y.txt", 1, stamp(5)), ("y.txt", 2, stamp(10))),
            erased_on_1(("x.txt", len(SAME))), ARE_DIFFERENT], "listing")
        self.assertNotIn("Warning.", run.out)
        self.assertEqual((self.record(), self.trees()), before)

    def test_first_run_is_as_without(self):
        cases = [(("/y",), ""), (("/y", "/s"), ""), ((), "yny"), (("/e",), "nyn")]
        for args, answers in cases:
            with self.subTest(args=args):
                results = []
                for track in ((), ("/t",)):
                    self.reset_sides()
                    shutil.rmtree(self.state)
                    os.makedirs(self.state)
                    self.tree.file("A/x.txt", "a", stamp(5))
                    self.tree.file("B/x.txt", "bb", stamp(10))
                    self.tree.file("A/only1.txt", "1")
                    self.tree.file("B/only2.txt", "2")
                    self.tree.file("A/S/in.txt", "3")
                    run = self.sync(*track, *args, answers=answers)
                    results.append((run.code, run.out, run.err, self.trees()))
                self.assertEqual(results[0], results[1])
                # The run with /t left its record for the next one.
                self.assertIsNotNone(self.record())

    def test_without_t_the_record_is_not_used(self):
        self.two_sides()
        self.first_run()
        before = self.record()
        os.remove(self.tree.path("A/x.txt"))
        run = self.sync("/y")
        self.assertIn(NEW_HERE + column("x.txt", len(SAME)) + "\n", run.out, run)
        self.assertIn(copied(XB, "C:\\A\\x.txt"), run.out, run)
        self.assertEqual(self.record(), before)

    def test_bad_records(self):
        damaged = "Warning. Record of the last run %s is damaged; it is not used this time."
        version = ("Warning. Record of the last run %s is of another version; it is not used"
                   " this time.")

        def cut(data):
            middle = data.index(b"x.txt")
            return data[:middle + 2]

        def other_version(data):
            first, rest = data.split(b"\n", 1)
            return first[:-1] + b"9\n" + rest

        def large_damaged_late(data):
            # Over a megabyte of names before this pair's own, and a bad
            # number in the last line of all.
            lines = data.split(b"\n")
            head, names, end = lines[:5], lines[6:-2], lines[-2]
            filler = [b"1 2 3 4 filler folder/a filler file named %06d.txt" % i
                      for i in range(30000)]
            names = filler + names
            names[-1] = names[-1].replace(b" ", b" z", 1)
            name_bytes = sum(len(line.split(b" ", 4)[4]) for line in names)
            sizes = b"names %d %d" % (len(names), name_bytes)
            return b"\n".join(head + [sizes] + names + [b"end %d" % len(names), b""])

        rows = [("empty", lambda data: b"", damaged),
                ("a large record damaged near its end", large_damaged_late, damaged),
                ("cut in the middle of a line", cut, damaged),
                ("a line of bad numbers", lambda data: data.replace(b" ", b" z", 1), damaged),
                ("another version", other_version, version)]
        for name, spoil, warning in rows:
            with self.subTest(record=name):
                self.reset_sides()
                self.two_sides()
                self.first_run()
                data, _ = self.record()
                self.write_record(spoil(data))
                os.remove(self.tree.path("A/x.txt"))
                run = self.sync("/t", "/y")
                self.assertEqual(run.code, 0, run)
                self.assert_in_order(run.out, [
                    "\n" + warning % self.record_path() + "\n",
                    NEW_HERE + column("x.txt", len(SAME)) + "\n",
                    copied(XB, "C:\\A\\x.txt"), NOW_SAME], name)
                self.assertNotIn(AUTO_ERASE_WARNING, run.out)
                self.assertEqual(self.tree.read("A/x.txt"), SAME.encode())
                # Written anew: the next run uses it.
                self.assertEqual(sorted(self.record_names()), ["x.txt", "y.txt"])
                run = self.sync("/t", "/y")
                self.assertNotIn("Record of the last run", run.out, run)

    def test_no_place_for_a_record_is_warned_about_once(self):
        self.two_sides()
        blocked = os.path.join(self.root, "_blocked")
        with open(blocked, "w") as f:
            f.write("not a directory")
        self.env["XDG_STATE_HOME"] = blocked
        os.remove(self.tree.path("A/x.txt"))
        run = self.sync("/t", "/y")
        self.assertEqual(run.code, 0, run)
        self.assertEqual(run.out.count("Warning. No record of the last run can be kept ("), 1, run)
        self.assertIn("; the run goes on without it.\n", run.out)
        self.assertIn(copied(XB, "C:\\A\\x.txt"), run.out)
        self.assertIn(NOW_SAME, run.out)

    def test_an_empty_side_is_no_sign_of_erases(self):
        # Everything gone from one side (a drive that is not there) erases
        # nothing on the other: the run copies as without /t.
        self.two_sides()
        self.first_run()
        for name in ("x.txt", "y.txt"):
            os.remove(self.tree.path("B/" + name))
        run = self.sync("/t", "/y")
        self.assert_in_order(run.out, [
            "\nWarning. C:\\B\\*.* is empty; the record of the last run is not used this"
            " time.\n", copied("C:\\A\\x.txt", XB), NOW_SAME], "empty")
        self.assertNotIn(AUTO_ERASE_WARNING, run.out)
        self.assertEqual(self.tree.read("A/x.txt"), SAME.encode())
        self.assertEqual(self.tree.read("B/y.txt"), SAME.encode())

    def test_a_second_run_at_once_stops(self):
        self.two_sides()
        self.first_run()
        os.remove(self.tree.path("A/x.txt"))
        before = (self.record(), self.trees())
        lock = self.record_path()[:-len(".record")] + ".lock"
        with open(lock, "a") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            run = self.sync("/t", "/y")
        self.assertEqual(run.code, 1, run)
        self.assertIn("Another KELDAR run is using the record %s; try again when it ends.\n"
                      % self.record_path(), run.err)
        self.assertNotIn("x.txt", run.out)
        self.assertEqual((self.record(), self.trees()), before)

    def question_then(self, args, answers, question, act):
        """Starts a run with `answers` on standard input, waits for `question`
        on standard error, then act(proc)."""
        proc = subprocess.Popen([KELDAR, "C:\\A", "C:\\B", *args], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=self.root,
                                env=self.env)
        err = b""
        try:
            proc.stdin.write(answers.encode())
            proc.stdin.flush()
            deadline = time.time() + 30
            while question.encode() not in err:
                ready, _, _ = select.select([proc.stderr], [], [], max(deadline - time.time(), 0))
                chunk = os.read(proc.stderr.fileno(), 4096) if ready else b""
                if not chunk:
                    self.fail("no question %r in\n%s" % (question, err.decode("latin-1")))
                err += chunk
            act(proc)
            out, rest = proc.communicate(timeout=60)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        return proc.returncode, out.decode("latin-1"), (err + rest).decode("latin-1")

    def test_a_break_keeps_the_old_record(self):
        self.two_sides()
        self.first_run()
        before = self.record()
        # What the run would record: a name found the same anew, one erased.
        self.both("n.txt", "n")
        os.remove(self.tree.path("A/y.txt"))
        os.remove(self.tree.path("A/x.txt"))
        code, out, err = self.question_then(["/t"], "y", carried_question("C:\\B\\y.txt", 1),
                                            lambda proc: proc.send_signal(signal.SIGINT))
        # The break ends the command mode as the signal does.
        self.assertEqual(code, -signal.SIGINT, err)
        self.assertIn(ask(carried_question(XB, 1), "y"), err)
        self.assertEqual(self.record(), before)
        # The next run goes on from the old record.
        run = self.sync("/t", "/y")
        self.assertIn(erased_on_1(("y.txt", len(SAME))), run.out, run)
        self.assertEqual(sorted(self.record_names()), ["n.txt"])

    def test_a_directory_that_could_not_be_read_keeps_its_names(self):
        if os.geteuid() == 0 and not hasattr(os, "setgroups"):
            self.skipTest("cannot run as another user")
        self.two_sides()
        self.both("D/in.txt", "d")
        self.share_tree()
        run = self.keldar_unprivileged("C:\\A", "C:\\B", "/t", "/y", "/s")
        self.assertEqual(run.code, 0, run)
        os.chmod(self.tree.path("B/D"), 0)
        try:
            run = self.keldar_unprivileged("C:\\A", "C:\\B", "/t", "/y", "/s")
        finally:
            os.chmod(self.tree.path("B/D"), 0o755)
        self.assertIn("Skipping 'C:\\B\\D'", run.out, run)
        self.assertIn("D/in.txt", self.record_names())
        # Read again later: what was erased on one side since is erased on the other.
        os.remove(self.tree.path("A/D/in.txt"))
        run = self.keldar_unprivileged("C:\\A", "C:\\B", "/t", "/y", "/s")
        self.assertIn("... file C:\\B\\D\\in.txt erased\n", run.out, run)
        self.assertFalse(self.tree.exists("B/D/in.txt"))

    def test_a_fatal_end_keeps_the_old_record(self):
        if os.geteuid() == 0 and not hasattr(os, "setgroups"):
            self.skipTest("cannot run as another user")
        self.two_sides()
        self.both("n.txt", "n")
        self.share_tree()
        run = self.keldar_unprivileged("C:\\A", "C:\\B", "/t", "/y")
        self.assertEqual(run.code, 0, run)
        before = self.record()
        self.assertIsNotNone(before)
        self.tree.file("A/o.txt", "o")
        os.remove(self.tree.path("A/n.txt"))
        self.tree.file("A/p.txt", "p")
        self.tree.file("B/p.txt", "p")
        self.share_tree()
        os.chmod(self.tree.path("B"), 0o555)
        try:
            run = self.keldar_unprivileged("C:\\A", "C:\\B", "/t", "/y")
        finally:
            os.chmod(self.tree.path("B"), 0o755)
        self.assertEqual(run.code, 1, run)
        self.assertIn("failed", run.err)
        self.assertEqual(self.record(), before)


if __name__ == "__main__":
    unittest.main()
