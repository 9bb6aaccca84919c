"""The manual page, KELDAR.DOC and the help topic T quote what /t shows: the
listing marks, the conflict texts, the removal of an emptied directory, and
(page and file) the warnings of an empty side, a damaged record and a busy
one, each as the program writes it."""

import os
import re
import unittest

SOURCE = os.environ.get("KELDAR_SOURCE",
                        os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))

# What the program shows, as it writes it (the parts without a path).
SHOWN = [
    "X=  ... Erased here since last run",
    "Erased here since last run    =X",
    "!!",
    "Remove directory ",
    " (erased in path2 since the last run)? [yn!]",
]
WARNED = [
    " both changed since the last run; neither is copied",
    " is empty; the record of the last run is not used this time.",
    " is damaged; it is not used this time.",
    "Another KELDAR run is using the record ",
    " removed",
]


def flat(text):
    return re.sub(r"[ \t\n]+", " ", text)


def page_text():
    with open(os.path.join(SOURCE, "man", "keldar.1"), encoding="ascii") as f:
        text = f.read()
    text = re.sub(r"^\.[A-Z]+ ?", "", text, flags=re.M)
    return text.replace("\\e", "\\").replace("\\&", "").replace('"', "")


def doc_text():
    with open(os.path.join(SOURCE, "data", "KELDAR.DOC"), encoding="ascii") as f:
        return f.read()


def help_topic(name):
    with open(os.path.join(SOURCE, "data", "KELDAR.HLP"), encoding="latin-1") as f:
        lines = f.read().split("\n")
    start = next(i for i, line in enumerate(lines) if line.startswith("(%s)" % name))
    end = next(i for i in range(start + 1, len(lines)) if lines[i].startswith("("))
    return "\n".join(lines[start:end])


class Documents(unittest.TestCase):

    def test_each_quotes_what_the_program_shows(self):
        wanted = {"manual page": SHOWN + WARNED, "KELDAR.DOC": SHOWN + WARNED,
                  "help topic T": SHOWN}
        texts = {"manual page": page_text(), "KELDAR.DOC": doc_text(),
                 "help topic T": help_topic("T")}
        for where, text in texts.items():
            for want in wanted[where]:
                with self.subTest(where=where, text=want):
                    self.assertIn(flat(want), flat(text))

if __name__ == "__main__":
    unittest.main()
