"""Shared pieces of the safety tests: trees of many files with known old and
new versions, the check that every target is one of them, whole, and runs of
the program in both command ways."""

import hashlib
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from keldar_e2e import BASE_TIME, KELDAR, KeldarCase, Run  # noqa: E402,F401

OLD_NS = int(BASE_TIME) * 10**9
NEW_NS = OLD_NS + 3600 * 10**9 + 123456789

# The two command ways: COPY and ERASE inside the program, or run by the
# bundled interpreter.
WAYS = ({"KELDAR_INPROCESS": "1"}, {"KELDAR_INPROCESS": "0"})

# Leftover temporary files of the copy start with this.
TEMPORARY_PREFIX = ".~keldar."


def digest(data):
    return hashlib.sha256(data).hexdigest()


def contents(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data, mtime_ns):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    os.utime(path, ns=(mtime_ns, mtime_ns))


def temporaries(top):
    """Temporary files left below `top`."""
    found = []
    for dirpath, dirnames, filenames in os.walk(top):
        found += [os.path.join(dirpath, n) for n in filenames if n.startswith(TEMPORARY_PREFIX)]
    return found


class SafetyCase(KeldarCase):
    """A KeldarCase that runs the program in one of the WAYS on fresh sides."""

    def keldar_in(self, way, *args, env=None, cwd=None, mask=None):
        """Runs build/keldar with args in way (and env on top), no input; with
        mask, under that creation mask."""
        e = dict(self.env)
        e.update(way)
        e.update(env or {})
        before = (lambda: os.umask(mask)) if mask is not None else None
        return subprocess.run([KELDAR, *args], cwd=cwd or self.root, env=e,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60,
                              preexec_fn=before)

    def fresh(self, *sides):
        """Each side (a directory below the root) empty, whatever was there."""
        for side in sides:
            subprocess.run(["rm", "-rf", self.tree.path(side)], check=True)
            self.tree.dir(side)
