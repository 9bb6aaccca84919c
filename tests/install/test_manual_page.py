"""The manual page man/keldar.1 and the documentation file KELDAR.DOC: the page
renders without a single warning, and both describe every option the program
accepts and what the record of the last run (/t) does."""

import os
import re
import shutil
import subprocess
import unittest

SOURCE = os.environ.get("KELDAR_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
PAGE = os.path.join(SOURCE, "man", "keldar.1")
DOC = os.path.join(SOURCE, "data", "KELDAR.DOC")

# Every option the command line accepts, as the page's option list shows it.
OPTIONS = ["/b", "/c", "/d", "/e", "/f", "/i", "/l", "/n", "/o", "/q", "/r", "/s", "/t", "/w", "/y",
           "/?"]

# What both say of /t: where the record lives, the question it adds, the
# conflict, /i, a run ended early, a damaged record and two runs at once.
TRACK_TEXTS = [
    "$XDG_STATE_HOME/keldar/",
    "~/.local/state/keldar/",
    "(erased in path2 since the last run)? [yn!]",
    "both changed since the last run",
    "changes nothing, the record included",
    "keeps the old record",
    "damaged is warned about and not used",
    "stops with a message",
]


def words(text):
    """The text with its line breaks and runs of blanks as single blanks."""
    return re.sub(r"\s+", " ", text)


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

    def test_the_record_of_the_last_run_is_described(self):
        with open(PAGE, encoding="ascii") as f:
            text = f.read()
        # Request lines joined into the running text, as the page reads.
        prose = words(re.sub(r"^\.[A-Z]+ ?", "", text, flags=re.M).replace("\\e", "\\"))
        for want in TRACK_TEXTS:
            self.assertIn(want, prose)


class DocumentationFile(unittest.TestCase):
    def read(self):
        with open(DOC, encoding="ascii") as f:
            return f.read()

    def test_every_option_has_an_entry(self):
        lines = self.read().splitlines()
        start = lines.index("   Options")
        end = next(i for i in range(start + 2, len(lines)) if lines[i + 1].startswith("   ---"))
        shown = [m.group(1) for m in (re.match(r"^   (/\S+)  ", line) for line in lines[start:end]) if m]
        self.assertEqual(shown, OPTIONS)

    def test_the_record_of_the_last_run_is_described(self):
        prose = words(self.read())
        for want in TRACK_TEXTS:
            self.assertIn(want, prose)


if __name__ == "__main__":
    unittest.main()
