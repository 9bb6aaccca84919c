"""Helpers for the synchronisation tests: expected listing lines and runs as
an unprivileged user (so that permissions can make a command fail)."""

import os
import select
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from keldar_e2e import BASE_TIME, KELDAR, KeldarCase, Run, stamp  # noqa: E402,F401

MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]

BANNER = "\nKELDAR 4.0\n"
NOW_SAME = "\nChecking result ...\nFile(s) specified are now the same\n"
STILL_DIFFERENT = "\nChecking result ...\nSome file(s) specified are still different\n"
ARE_SAME = "\nFile(s) specified are the same\n"
ARE_DIFFERENT = "\nSome file(s) specified are different\n"
NEW_HERE = "  ... New file, no version here     <="
NEW_THERE = "=>  ... New file, no version here"

# The two ways a command line is run: inside the program, and by a process.
COMMAND_WAYS = ({"KELDAR_INPROCESS": "1"}, {"KELDAR_INPROCESS": "0"})


def skipping(path, reason=""):
    """The warning for a name or directory left alone (without its reason's
    end when `reason` is empty)."""
    return "\nWarning: Skipping '%s' (%s" % (path, reason + ")\n" if reason else "")


def size_text(n):
    if n < 10000:
        return "%4d" % n
    if n < 1000000:
        return "%3.0fk" % (n * 0.001)
    if n < 10000000:
        return "%3.1fm" % (n * 0.000001)
    return "%3.0fm" % (n * 0.000001)


def column(name, size, mtime=BASE_TIME):
    """One side of a listing line: name, extension, size, date and time."""
    base, dot, ext = name.partition(".")
    t = time.localtime(mtime)
    date = "%02d%s%02d" % (t.tm_mday, MONTHS[t.tm_mon - 1], t.tm_year - 1900)
    return "  %-9s%-3s  %s %s %02d:%02d" % (base, ext, size_text(size), date, t.tm_hour, t.tm_min)


def line(left, mark, right):
    """A listing line; left and right are (name, size, mtime) or None."""
    text = ""
    if left:
        text += column(*left) + "  "
    if right:
        text += (NEW_HERE if left is None else mark) + column(*right)
    else:
        text += NEW_THERE
    return text + "\n"


def header(side1, side2, quiet=False):
    def cut(s):
        return ".." + s[-29:] if len(s) > 31 else s

    fmt = "    %-32s..   %s\n" if quiet else "\n    %-32s..   %s\n\n"
    return fmt % (cut(side1), cut(side2))


def copied(src, dst):
    return "... file %s copied to %s\n" % (src, dst)


def ask(question, answer):
    """A question on standard error with its echoed answer."""
    return question + answer + "\r\n"


def copy_question(src, dst):
    return "\nCopy %s to %s? [yn!]" % (src, dst)


class SyncCase(KeldarCase):
    """KeldarCase with trees A and B under drive C: and a few checks."""

    def setUp(self):
        super().setUp()
        self.a = self.tree.dir("A")
        self.b = self.tree.dir("B")

    def reset_sides(self):
        """Empties A and B again (read-only files included) for the next case."""
        for side in ("A", "B"):
            path = self.tree.path(side)
            for dirpath, dirnames, filenames in os.walk(path):
                for n in filenames:
                    os.chmod(os.path.join(dirpath, n), 0o644)
            shutil.rmtree(path)
            self.tree.dir(side)

    def assert_in_order(self, text, parts, name):
        """Each of `parts` appears in `text`, one after the other."""
        at = 0
        for part in parts:
            found = text.find(part, at)
            self.assertNotEqual(found, -1,
                                "%s: %r missing (in order) from\n%s" % (name, part, text))
            at = found + len(part)

    def run_ok(self, *args, **kw):
        run = self.keldar(*args, **kw)
        self.assertEqual(run.code, 0, run)
        return run

    def tools_without(self, *tools):
        """A DOS path of the tools without `tools` (made afresh each time)."""
        shutil.rmtree(os.path.join(self.root, "_tools"), ignore_errors=True)
        return self.dos_path_without(*tools)

    def share_tree(self):
        """Gives the test's tree to the user keldar_unprivileged runs as."""
        if os.geteuid() != 0:
            return
        for dirpath, dirnames, filenames in os.walk(self.root):
            for name in [dirpath] + [os.path.join(dirpath, n) for n in filenames]:
                os.chown(name, 65534, 65534, follow_symlinks=False)

    def keldar_unprivileged(self, *args, answers="", env=None):
        """Runs keldar as user nobody when the tests run as root, so that
        permission bits hold (call share_tree first); as the user otherwise."""
        kw = {}
        if os.geteuid() == 0:
            kw = {"user": 65534, "group": 65534, "extra_groups": []}
        e = dict(self.env)
        e.update(env or {})
        proc = subprocess.run([KELDAR, *args], input=answers.encode(), capture_output=True,
                              cwd=self.root, env=e, timeout=60, **kw)
        return Run(proc)

    def keldar_changing(self, *args, steps, env=None):
        """Runs keldar and, at each step (question, change, answers), waits
        for `question` on standard error, calls `change()` while the question
        is open, then answers. Standard input ends after the last step."""
        e = dict(self.env)
        e.update(env or {})
        proc = subprocess.Popen([KELDAR, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, cwd=self.root, env=e)
        err = b""
        try:
            for question, change, answers in steps:
                deadline = time.time() + 30
                while question.encode() not in err:
                    left = deadline - time.time()
                    ready, _, _ = select.select([proc.stderr], [], [], max(left, 0))
                    chunk = os.read(proc.stderr.fileno(), 4096) if ready else b""
                    if not chunk:
                        proc.kill()
                        self.fail("no question %r in\n%s" % (question, err.decode("latin-1")))
                    err += chunk
                change()
                proc.stdin.write(answers.encode())
                proc.stdin.flush()
            out, rest = proc.communicate(timeout=60)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()

        class Done:
            returncode = proc.returncode
            stdout = out
            stderr = err + rest
        return Run(Done)
