"""Fixtures for tests that run the built programs on small directory trees.

A test builds its trees under a fresh temporary directory with exact last-write
times, runs build/keldar there with a drive map that makes the temporary
directory drive C:, answers its questions through standard input, and reads
back the listing, the prompts, the exit code and the trees.
"""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

BUILD = os.environ.get("KELDAR_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "..", "build"))
SOURCE = os.environ.get("KELDAR_SOURCE", os.path.join(os.path.dirname(__file__), "..", "..", ".."))
KELDAR = os.path.join(BUILD, "keldar")
DOS_DIR = os.path.join(BUILD, "dos")

# Fixture times are local times; the tests and the programs they run share one
# time zone (UTC unless TZ says otherwise), so both sides agree on them.
os.environ.setdefault("TZ", "UTC")
time.tzset()

# A fixed local time for fixtures: 2024-03-05 10:20:30.
BASE_TIME = time.mktime((2024, 3, 5, 10, 20, 30, 0, 0, -1))


def stamp(minutes=0, seconds=0):
    """A last-write time relative to BASE_TIME, in seconds."""
    return BASE_TIME + minutes * 60 + seconds


class Tree:
    """A directory tree under the test's root, created file by file."""

    def __init__(self, root):
        self.root = root

    def path(self, rel=""):
        return os.path.join(self.root, *rel.split("/")) if rel else self.root

    def file(self, rel, data="", mtime=None, readonly=False):
        """Writes a file (str or bytes) and sets its last-write time exactly."""
        p = self.path(rel)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        if os.path.exists(p):
            os.chmod(p, 0o644)
        with open(p, "wb") as f:
            f.write(data.encode() if isinstance(data, str) else data)
        t = BASE_TIME if mtime is None else mtime
        os.utime(p, (t, t))
        if readonly:
            os.chmod(p, 0o444)
        return p

    def dir(self, rel):
        os.makedirs(self.path(rel), exist_ok=True)
        return self.path(rel)

    def read(self, rel):
        with open(self.path(rel), "rb") as f:
            return f.read()

    def mtime(self, rel):
        return os.stat(self.path(rel)).st_mtime

    def exists(self, rel):
        return os.path.lexists(self.path(rel))

    def snapshot(self, rel=""):
        """{relative path: (bytes, mtime_ns)} of every file below rel."""
        out = {}
        top = self.path(rel)
        for dirpath, dirnames, filenames in os.walk(top):
            dirnames.sort()
            for name in sorted(filenames):
                p = os.path.join(dirpath, name)
                r = os.path.relpath(p, top).replace(os.sep, "/")
                with open(p, "rb") as f:
                    out[r] = (f.read(), os.stat(p).st_mtime_ns)
        return out

    def state(self, rel=""):
        """{relative path: what it is} of every directory, file and link below
        rel: kind, permission bits, last-write time in ns, and a file's bytes."""
        out = {}
        top = self.path(rel)
        for dirpath, dirnames, filenames in os.walk(top):
            for name in sorted(dirnames + filenames):
                p = os.path.join(dirpath, name)
                r = os.path.relpath(p, top).replace(os.sep, "/")
                st = os.lstat(p)
                if os.path.islink(p):
                    out[r] = ("link", os.readlink(p))
                elif os.path.isdir(p):
                    out[r] = ("dir", st.st_mode & 0o7777, st.st_mtime_ns)
                else:
                    with open(p, "rb") as f:
                        out[r] = ("file", st.st_mode & 0o7777, st.st_mtime_ns, f.read())
        return out


class Run:
    """The outcome of one run of a program."""

    def __init__(self, proc):
        self.code = proc.returncode
        self.out = proc.stdout.decode("latin-1")
        self.err = proc.stderr.decode("latin-1")

    def __repr__(self):
        return "exit %d\n--- stdout\n%s--- stderr\n%s" % (self.code, self.out, self.err)


class KeldarCase(unittest.TestCase):
    """A test case with a fresh root directory mapped as drive C:."""

    def setUp(self):
        self.root = os.path.realpath(tempfile.mkdtemp(prefix="keldar-e2e-"))
        self.tree = Tree(self.root)
        self.env = dict(os.environ)
        for var in ("COMSPEC", "KELDAR_PATH"):
            self.env.pop(var, None)
        self.env["KELDAR_DRIVES"] = "C=" + self.root
        self.env["TZ"] = os.environ["TZ"]

    def tearDown(self):
        for dirpath, dirnames, filenames in os.walk(self.root):
            for name in dirnames + filenames:
                p = os.path.join(dirpath, name)
                if not os.path.islink(p):
                    os.chmod(p, 0o755)
        shutil.rmtree(self.root, ignore_errors=True)

    def keldar(self, *args, answers="", cwd=None, env=None, timeout=60):
        """Runs build/keldar with the given arguments; answers go to standard input."""
        return self.run_program(KELDAR, *args, answers=answers, cwd=cwd, env=env, timeout=timeout)

    def run_program(self, program, *args, answers="", cwd=None, env=None, timeout=60):
        e = dict(self.env)
        if env:
            for k, v in env.items():
                if v is None:
                    e.pop(k, None)
                else:
                    e[k] = v
        proc = subprocess.run([program, *args], input=answers.encode(), capture_output=True,
                              cwd=cwd or self.root, env=e, timeout=timeout)
        return Run(proc)

    def dos_path_without(self, *tools):
        """A KELDAR_PATH whose only directory is a copy of the DOS tools without `tools`."""
        d = os.path.join(self.root, "_tools")
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
        for name in os.listdir(DOS_DIR):
            if name.upper() in (t.upper() for t in tools) or name == "dostools":
                continue
            shutil.copy2(os.path.join(DOS_DIR, name), os.path.join(d, name))
        for name in ("KELDAR.DOC", "KELDAR.HLP"):
            if os.path.exists(os.path.join(BUILD, name)):
                shutil.copy2(os.path.join(BUILD, name), os.path.join(d, name))
        return "C:\\_TOOLS"
