"""Shared pieces of the safety tests: trees of many files with known old and
new versions, and the check that every target is one of them, whole."""

import hashlib
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from keldar_e2e import BASE_TIME, KELDAR, KeldarCase, Run  # noqa: E402,F401

OLD_NS = int(BASE_TIME) * 10**9
NEW_NS = OLD_NS + 3600 * 10**9 + 123456789

# Leftover temporary files of the copy start with this.
TEMPORARY_PREFIX = ".~keldar."


def digest(data):
    return hashlib.sha256(data).hexdigest()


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
