"""The manual page man/keldar.1: it renders without a single warning, and it
describes every option the program accepts."""

import os
import re
import shutil
import subprocess
import unittest

SOURCE = os.environ.get("KELDAR_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
PAGE = os.path.join(SOURCE, "man", "keldar.1")

# Every option the command line accepts, as the page's option list shows it.
OPTIONS = ["/b", "/c", "/d", "/e", "/f", "/i", "/l", "/n", "/o", "/q", "/r", "/s", "/w", "/y", "/?"]


class ManualPage(unittest.TestCase):
    def test_lints_clean(self):
        linters = []
        if shutil.which("groff"):
            linters.append(["groff", "-ww", "-z", "-man", PAGE])
        if shutil.which("mandoc"):
            linters.append(["mandoc", "-T", "lint", "-W", "warning", PAGE])
        self.assertTrue(linters, "neither groff nor mandoc is installed (tools/deps.sh installs groff-base)")
        for command in linters:
            with self.subTest(command[0]):
                done = subprocess.run(command, capture_output=True, timeout=60)
                self.assertEqual(done.returncode, 0, done)
                self.assertEqual(done.stdout.decode() + done.stderr.decode(), "")

    def test_a_warning_would_be_caught(self):
        # The lint run sees a fault: an unknown request in a copy of the page.
        if not shutil.which("groff"):
            self.skipTest("groff is not installed")
        with open(PAGE, "rb") as f:
            text = f.read()
        done = subprocess.run(["groff", "-ww", "-z", "-man"], input=text + b".NOSUCH request\n",
                              capture_output=True, timeout=60)
        self.assertNotEqual(done.stdout + done.stderr, b"")

    def test_every_option_has_an_entry(self):
        with open(PAGE, encoding="ascii") as f:
            lines = f.read().splitlines()
        start = lines.index(".SH OPTIONS")
        end = next(i for i in range(start + 1, len(lines)) if lines[i].startswith(".SH "))
        entries = [lines[i + 1] for i in range(start, end) if lines[i] == ".TP"]
        shown = [re.sub(r"^\.B ", "", e) for e in entries]
        self.assertEqual(shown, OPTIONS)
        section = "\n".join(lines[start:end])
        for alias in ("/\\-d", "/\\-n"):
            self.assertIn(alias, section)


if __name__ == "__main__":
    unittest.main()
