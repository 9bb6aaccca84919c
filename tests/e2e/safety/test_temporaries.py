"""Files that look like the copy's temporaries: a user's own, another
machine's on a shared tree, and a real one that a copy killed outright left.
A run that only compares (/i) removes none of them; a run that copies removes
only the real one, once its process is gone."""

import os
import re
import signal
import subprocess
import time
import unittest

from safety_support import (KELDAR, NEW_NS, OLD_NS, TEMPORARY_PREFIX, WAYS, SafetyCase, write)

BIG = 512 << 20


class TemporaryTest(SafetyCase):

    def killed_copy_temporary(self):
        """Starts a copy of a large file into B and kills it outright once its
        temporary file is there; the temporary's name, or None."""
        self.fresh("A", "B")
        with open(self.tree.path("A/big.dat"), "wb") as f:
            f.truncate(BIG)
        os.utime(self.tree.path("A/big.dat"), ns=(NEW_NS, NEW_NS))
        write(self.tree.path("B/big.dat"), b"old", OLD_NS)
        env = dict(self.env)
        env.update({"KELDAR_INPROCESS": "1", "KELDAR_COPY_WORKERS": "1", "KELDAR_NO_TMPFILE": "1"})
        proc = subprocess.Popen([KELDAR, "A", "B", "/y"], cwd=self.root, env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        found = None
        deadline = time.monotonic() + 30
        while found is None and proc.poll() is None and time.monotonic() < deadline:
            found = next((n for n in os.listdir(self.tree.path("B"))
                          if n.startswith(TEMPORARY_PREFIX)), None)
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait(timeout=30)
        if found is None or not os.path.exists(self.tree.path("B/" + found)):
            return None
        # The pair is made equal, so that the next runs copy nothing.
        for side in ("A", "B"):
            write(self.tree.path(side + "/big.dat"), b"same", OLD_NS)
        return found

    def test_only_a_dead_copys_own_temporary_is_removed_and_not_under_i(self):
        own = self.killed_copy_temporary()
        if own is None:
            self.skipTest("the copy ended before it could be killed")
        match = re.match(r"\.~keldar\.([0-9a-f]+)\.([0-9]+)\.", own)
        self.assertIsNotNone(match, own)
        mark, pid = match.groups()
        other_mark = "0123456789abcdef" if mark != "0123456789abcdef" else "fedcba9876543210"
        look_alikes = [
            ".~keldar.99999.0.notes.tmp",
            ".~keldar.%s.0.notes.tmp" % pid,
            own.replace(mark, other_mark, 1),
        ]
        for side in ("A", "B"):
            for name in look_alikes:
                write(self.tree.path(side + "/" + name), b"a user's data", OLD_NS)
        everything_a = sorted(os.listdir(self.tree.path("A")))
        everything_b = sorted(os.listdir(self.tree.path("B")))
        self.assertIn(own, everything_b)
        for way in WAYS:
            with self.subTest(run="/i", **way):
                run = self.keldar_in(way, "A", "B", "/i")
                self.assertEqual(run.returncode, 0, run)
                self.assertEqual(sorted(os.listdir(self.tree.path("A"))), everything_a)
                self.assertEqual(sorted(os.listdir(self.tree.path("B"))), everything_b)
        run = self.keldar_in(WAYS[0], "A", "B", "/y")
        self.assertEqual(run.returncode, 0, run)
        self.assertEqual(sorted(os.listdir(self.tree.path("A"))), everything_a)
        self.assertEqual(sorted(os.listdir(self.tree.path("B"))),
                         sorted(n for n in everything_b if n != own))
        for side in ("A", "B"):
            for name in look_alikes:
                with open(self.tree.path(side + "/" + name), "rb") as f:
                    self.assertEqual(f.read(), b"a user's data")


if __name__ == "__main__":
    unittest.main()
