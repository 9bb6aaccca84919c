"""The command-mode front end of build/keldar: entry and mode, usage and the
offer of the documentation, options, path refusals, the console prompt, the
run driver's warnings, passes and verdicts, and the command runner."""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from keldar_e2e import BUILD, DOS_DIR, SOURCE, KeldarCase, stamp  # noqa: E402
from keldar_e2e import KELDAR as KELDAR_PROGRAM  # noqa: E402

USAGE = (
    "\nCopies new or more recent from one directory to another in both\n"
    "directions. It can also erase or compare files.\n\n"
    "Useage:   KELDAR path1 [path2] [options]       (e.g. KELDAR a:)\n\n"
    "Specify KELDAR with no parameters to invoke the windowed menu mode.\n"
    "You can put options where you like, and stop KELDAR any time with\n"
    "CTRL+Break or CTRL+C.\n"
)
SEE_DOC = "\nSee the documentation file 'KELDAR.DOC' for more information.\n"
MORE_INFO = "Would you like more information? [yn]"
BANNER = "\nKELDAR 4.0\n"
CONFIRM = "\nContinue automatically (/y mode) with no prompts? (CTRL+C aborts) [yn]"
NOW_SAME = "\nChecking result ...\nFile(s) specified are now the same\n"
STILL_DIFFERENT = "\nChecking result ...\nSome file(s) specified are still different\n"
# The windowed mode, chosen with standard input not a terminal (a pipe).
WINDOWED_REFUSED = "The windowed menu mode needs a terminal: standard input is not a terminal\n"
DOC_TEXT = "KELDAR test documentation\r\nsecond line\r\n"


class FrontCase(KeldarCase):
    def tools_with_doc(self, *without):
        """KELDAR_PATH of a tools copy (minus `without`) holding a small KELDAR.DOC."""
        path = self.dos_path_without(*without)
        doc = os.path.join(self.root, "_tools", "KELDAR.DOC")
        if "KELDAR.DOC" in without:
            if os.path.exists(doc):
                os.remove(doc)
        else:
            with open(doc, "w", newline="") as f:
                f.write(DOC_TEXT)
        return path

    def two_new_files(self):
        """A: holds two files that B: lacks."""
        self.tree.file("A/ONE.TXT", "one\r\n", mtime=stamp(1))
        self.tree.file("A/TWO.TXT", "two\r\n", mtime=stamp(2))
        self.tree.dir("B")


class EntryAndMode(FrontCase):
    def test_no_arguments_start_the_windowed_mode(self):
        for args in [(), ("/w",), ("/b", "/w"), ("C:\\A", "/W"), ("c:/dir",)]:
            with self.subTest(args=args):
                r = self.keldar(*args)
                self.assertEqual(r.code, 1, r)
                self.assertEqual(r.err, WINDOWED_REFUSED, r)
                self.assertEqual(r.out, "", r)

    def test_invalid_option_comes_before_everything(self):
        for arg, letter in [("/x", "x"), ("/S/Z", "z"), ("/-y", "y"), ("a/", "")]:
            with self.subTest(arg=arg):
                r = self.keldar("C:\\A", arg)
                self.assertEqual(r.code, 1, r)
                self.assertEqual(r.err, "Invalid option '-%s'\n\n\n" % letter, r)
                self.assertEqual(r.out, "", r)

    def test_invalid_option_is_copied_to_the_trace(self):
        r = self.keldar("/l", "/x")
        self.assertEqual(r.code, 1, r)
        self.assertEqual(r.out, "Opt=l,Invalid option '-x'\n\n", r)


class Usage(FrontCase):
    def test_usage_and_the_offer_declined(self):
        path = self.tools_with_doc()
        for answers in ["n", "N", "", "\r\x1bn"]:
            with self.subTest(answers=answers):
                r = self.keldar("/b", answers=answers, env={"KELDAR_PATH": path})
                self.assertEqual(r.code, 0, r)
                self.assertEqual(r.out, USAGE, r)
                bells = "\a" * (len(answers) - 1) if answers else ""
                self.assertEqual(r.err, MORE_INFO + bells + "n\r\n\n", r)

    def test_usage_and_the_documentation_through_more(self):
        path = self.tools_with_doc()
        r = self.keldar("/B", "/l", answers="y", env={"KELDAR_PATH": path})
        self.assertEqual(r.code, 0, r)
        self.assertEqual(r.err, MORE_INFO + "y\r\n", r)  # ends at once, no closing line
        self.assertEqual(
            r.out,
            "Opt=l,path1=.,path2=.\n" + USAGE
            + "type C:\\_TOOLS\\KELDAR.DOC | more\n" + DOC_TEXT, r)

    def test_the_documentation_beside_the_program_is_found_without_a_dos_path(self):
        with open(os.path.join(BUILD, "KELDAR.DOC"), "rb") as f:
            doc = f.read().decode("latin-1")
        with open(os.path.join(SOURCE, "data", "KELDAR.DOC"), "rb") as f:
            self.assertEqual(f.read().decode("latin-1"), doc)
        r = self.keldar("/b", answers="y")
        self.assertEqual((r.code, r.err), (0, MORE_INFO + "y\r\n"), r)
        self.assertEqual(r.out, USAGE + doc, r)
        for option in ["/%s" % c for c in "bcdefilnoqrswy?"] + ["/-d", "/-n"]:
            self.assertIn(option + " ", doc)

    def test_documentation_in_a_directory_with_a_blank(self):
        self.tree.file("MY DOCS/KELDAR.DOC", DOC_TEXT)
        path = self.tools_with_doc("KELDAR.DOC") + ";C:\\MY DOCS"
        r = self.keldar("/b", "/l", answers="y", env={"KELDAR_PATH": path})
        self.assertEqual(r.code, 0, r)
        self.assertIn('type "C:\\MY DOCS\\KELDAR.DOC" | more\n' + DOC_TEXT, r.out, r)

    def test_the_offer_follows_i_and_y_without_a_question(self):
        path = self.tools_with_doc()
        r = self.keldar("/b", "/i", answers="y", env={"KELDAR_PATH": path})
        self.assertEqual((r.code, r.out, r.err), (0, USAGE, "\n"), r)
        r = self.keldar("/b", "/y", answers="n", env={"KELDAR_PATH": path})
        self.assertEqual((r.code, r.out, r.err), (0, USAGE + DOC_TEXT, ""), r)

    def test_no_offer_without_more_or_the_documentation(self):
        for missing in ["MORE.COM", "KELDAR.DOC"]:
            with self.subTest(missing=missing):
                path = self.tools_with_doc(missing)
                r = self.keldar("/b", answers="y", env={"KELDAR_PATH": path})
                self.assertEqual((r.code, r.out, r.err), (0, USAGE + SEE_DOC, "\n"), r)

    def test_help_and_version_as_typed_on_a_linux_terminal(self):
        path = self.tools_with_doc()
        self.tree.file("A/X.TXT", "x")
        for answers, out, err in (("n", USAGE, MORE_INFO + "n\r\n\n"),
                                  ("y", USAGE + DOC_TEXT, MORE_INFO + "y\r\n")):
            with self.subTest(answers=answers):
                r = self.keldar("--help", answers=answers, env={"KELDAR_PATH": path})
                self.assertEqual((r.code, r.out, r.err), (0, out, err), r)
        r = self.keldar("--version", answers="yyy")
        self.assertEqual((r.code, r.out, r.err), (0, "KELDAR 4.0\n", "\n"), r)
        self.assertEqual(sorted(os.listdir(self.root)), ["A", "_tools"])

    def test_documentation_found_in_the_current_directory_first(self):
        path = self.tools_with_doc()
        self.tree.file("KELDAR.DOC", "local doc\r\n")
        r = self.keldar("/b", answers="y", env={"KELDAR_PATH": path})
        self.assertEqual(r.out, USAGE + "local doc\r\n", r)


class SlashHints(FrontCase):
    """An argument with a slash is read as options; where it names an existing
    host file or directory, one more line says so and gives its DOS path."""

    def hint(self, arg, where):
        return "'%s' was read as options. KELDAR takes DOS paths: as a path it %s\n" % (arg, where)

    def test_host_paths_typed_by_habit(self):
        self.tree.dir("c/photos/2024")
        self.tree.file("c/notes/hosts.txt", "h")
        self.tree.dir("c/backup")
        self.tree.dir("c/data")
        self.tree.dir("d/xtra")
        self.tree.dir("outside/zone")
        self.tree.file("c/A/X.TXT", "x")
        with open(os.path.join(BUILD, "KELDAR.DOC"), "rb") as f:
            doc = f.read().decode("latin-1")
        env = {"KELDAR_DRIVES": "C=%s;D=%s" % (self.tree.path("c"), self.tree.path("d"))}
        before = self.tree.state("c")
        usage_end = MORE_INFO + "n\r\n\n"

        def invalid(letter, *hints):
            return "Invalid option '-%s'\n\n" % letter + "".join(hints) + "\n"

        rows = [
            # (arguments, stdout, stderr, status)
            (("c/photos", "/y"), "", invalid("p", self.hint("c/photos", "is C:\\PHOTOS")), 1),
            # The trace copies the message, not the hint.
            (("/l", "c/photos"), "Opt=l,Invalid option '-p'\n\n",
             invalid("p", self.hint("c/photos", "is C:\\PHOTOS")), 1),
            (("c/photos/", "C:\\A"), "",
             invalid("p", self.hint("c/photos/", "is C:\\PHOTOS")), 1),
            (("c/notes/hosts.txt",), "",
             invalid("h", self.hint("c/notes/hosts.txt", "is C:\\NOTES\\HOSTS.TXT")), 1),
            (("C:\\A", "d/xtra"), "", invalid("x", self.hint("d/xtra", "is D:\\XTRA")), 1),
            (("outside/zone",), "",
             invalid("z", self.hint("outside/zone", "lies outside every mapped drive")), 1),
            # Names nothing on the host (C:\PHOTOS exists only through the map).
            (("/photos", "C:\\A"), "", invalid("p"), 1),
            (("C:\\A", "/x"), "", invalid("x"), 1),
            # The usage text: the hints come before it, one for each such argument.
            (("c/backup",), USAGE, self.hint("c/backup", "is C:\\BACKUP") + usage_end, 0),
            (("c/data", "c/backup"), USAGE,
             self.hint("c/data", "is C:\\DATA") + self.hint("c/backup", "is C:\\BACKUP")
             + usage_end, 0),
            (("/s/y", "/b"), USAGE + doc, "", 0),
            (("/sy", "/b"), USAGE, usage_end, 0),
        ]
        for args, out, err, code in rows:
            with self.subTest(args=args):
                r = self.keldar(*args, answers="n", env=env)
                self.assertEqual((r.code, r.out, r.err), (code, out, err), r)
                self.assertEqual(self.tree.state("c"), before)

class ListingColumns(FrontCase):
    def test_non_ascii_names_keep_the_columns_on_the_console(self):
        """The marks, side 2 and the header's ".." stand in one column as a
        terminal shows them (wide characters two columns, combining marks
        none), whatever bytes the names take."""
        import unicodedata

        def columns(text):
            return sum(0 if unicodedata.combining(c) else
                       2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)

        names = ["plain.txt", "\u00fcber.txt", "\u65e5\u672c.txt", "e\u0301te.doc",
                 "a.\u00e9t"]
        for i, name in enumerate(names):
            self.tree.file("\u00fcber/" + name, "1", mtime=stamp(1))
            self.tree.file("B/" + name, "2", mtime=stamp(i % 2))
        self.tree.file("\u00fcber/\u65e5.txt", "x", mtime=stamp(1))
        r = self.run_program(KELDAR_PROGRAM, "C:\\\u00fcber", "C:\\B", "/i")
        self.assertEqual(r.code, 0, r)
        out = r.out.encode("latin-1").decode("utf-8")
        lines = [line for line in out.split("\n") if line.startswith("  ")]
        self.assertEqual(len(lines), 7, out)
        header, listing = lines[0], lines[1:]
        self.assertEqual(columns(header[:header.index("..")]), 36, header)
        plain = next(line for line in listing if "plain" in line)
        mark_column = columns(plain[:plain.index("  =>  ")])
        for line in listing:
            mark = min(line.index(m) for m in ("==", "=>", "<=") if m in line)
            self.assertEqual(columns(line[:mark]), mark_column + 2, line)
            if "New file" not in line:
                self.assertEqual(columns(line), columns(plain), line)

class PathRefusals(FrontCase):
    def test_refused_paths_are_fatal_before_the_banner(self):
        self.tree.file("A/X.TXT", "x")
        self.tree.file("B/Y.DOC", "y")
        rows = [
            (("Q:", "C:\\A"), "Invalid directory or file(s) 'Q:'\n\n\n"),
            (("c:\\a", "q:dir"), "Invalid directory or file(s) 'Q:DIR'\n\n\n"),
            (("C:\\A\\*.TXT", "C:\\B\\*.DOC"), "Confusing! please specify the same files\n\n"),
            (("C:\\" + "X" * 300,), "Invalid directory or file(s) 'C:\\" + "X" * 300 + "'\n\n\n"),
        ]
        for args, err in rows:
            with self.subTest(args=args):
                r = self.keldar(*args, answers="yyyy")
                self.assertEqual((r.code, r.err, r.out), (1, err, ""), r)

    def test_a_working_directory_on_no_drive_is_never_taken_for_a_root(self):
        # C: is a folder beside the working directory: relative paths cannot be
        # resolved, and even full ones stop before anything is done.
        self.tree.file("drive/A/X.TXT", "x")
        self.tree.dir("drive/B")
        env = {"KELDAR_DRIVES": "C=" + self.tree.path("drive")}
        rows = [
            (("A", "B", "/y"), "Invalid directory or file(s) 'A'\n\n\n"),
            (("C:\\A", "C:\\B", "/y"), "\nKELDAR 4.0\nCan't find current directory\n\n"),
        ]
        for args, err in rows:
            with self.subTest(args=args):
                r = self.keldar(*args, env=env)
                self.assertEqual((r.code, r.err), (1, err), r)
                self.assertFalse(self.tree.exists("drive/B/X.TXT"), r)

    def test_a_drive_that_is_not_mapped_is_refused_before_anything_is_read(self):
        """Q: is a typing slip: with or without a directory, on either side, it
        names nothing, and the run stops before it reads or changes a file."""
        self.tree.file("A/X.TXT", "x", mtime=stamp(1))
        self.tree.file("w/KEEP.TXT", "keep", mtime=stamp(2))
        self.tree.file("w/SUB/DEEP.TXT", "deep", mtime=stamp(3))
        env = {"KELDAR_DRIVES": "C=%s;W=%s" % (self.root, self.tree.path("w"))}
        rows = [
            (("Q:\\", "W:\\", "/f", "/y", "/e", "/s"), "Q:\\"),
            (("q:\\", "w:\\", "/f/y/e"), "Q:\\"),
            (("W:\\", "Q:\\", "/y"), "Q:\\"),
            (("C:\\A", "q:\\new", "/y"), "Q:\\NEW"),
            (("q:\\dir\\sub", "C:\\A", "/i"), "Q:\\DIR\\SUB"),
            (("C:\\A", "Q:", "/y"), "Q:"),
            (("C:\\A", "q:dir"), "Q:DIR"),
        ]
        before = self.tree.state()
        for args, named in rows:
            with self.subTest(args=args):
                r = self.keldar(*args, answers="yyyy", env=env)
                self.assertEqual(
                    (r.code, r.err, r.out),
                    (1, "Invalid directory or file(s) '%s'\n\n\n" % named, ""), r)
                self.assertEqual(self.tree.state(), before)
        # A mapped drive still works, in any case.
        r = self.keldar("c:\\a", "w:\\", "/f", "/y", env=env)
        self.assertEqual(r.code, 0, r)
        self.assertIn("... file C:\\A\\X.TXT copied to W:\\X.TXT\n", r.out, r)
        self.assertEqual(self.tree.read("w/X.TXT"), b"x")
        self.assertTrue(self.tree.exists("w/KEEP.TXT"))

    def test_a_wildcard_that_matches_the_dot_entries_is_a_pattern(self):
        """C:\\A\\* is the directory C:\\A with the pattern *, not a directory
        named "*", whether or not anything but "." and ".." matches."""
        for files in ({"A/NOEXT": "n"}, {}):
            with self.subTest(files=files):
                self.tearDown()
                self.setUp()
                self.tree.dir("A")
                self.tree.dir("B")
                for rel, data in files.items():
                    self.tree.file(rel, data, mtime=stamp(1))
                r = self.keldar("C:\\A\\*", "C:\\B", "/y")
                self.assertEqual(r.code, 0, r)
                self.assertTrue(r.out.startswith(
                    "\n    %-32s..   %s\n\n" % ("C:\\A\\*", "C:\\B\\*")), r)
                self.assertNotIn("There is no directory", r.err)
                self.assertEqual(sorted(os.listdir(self.tree.path("B"))), sorted(
                    rel[2:] for rel in files))

    def test_a_new_directory_gets_the_spelling_typed(self):
        """What the program shows is upper case; the directory made on the
        host is spelled as typed. (argument, shown, made)"""
        self.tree.dir("Work")
        self.tree.file("A/ONE.TXT", "one\r\n", mtime=stamp(1))
        rows = [
            ("newdir", "C:\\NEWDIR", "newdir"),
            ("C:\\Mixed Case", "C:\\MIXED CASE", "Mixed Case"),
            ("work\\New", "C:\\WORK\\NEW", "Work/New"),
            ("c:\\work\\a.b\\", "C:\\WORK\\A.B", "Work/a.b"),
        ]
        for arg, shown, made in rows:
            with self.subTest(arg=arg):
                r = self.keldar("C:\\A", arg, "/s", "/y")
                self.assertEqual(r.code, 0, r)
                self.assertIn("\n ...directory %s created\n" % shown, r.out, r)
                self.assertEqual(self.tree.read(made + "/ONE.TXT"), b"one\r\n")
                self.assertTrue(r.out.endswith(NOW_SAME), r)

    def test_trace_of_the_resolution(self):
        self.two_new_files()
        r = self.keldar("C:\\A", "C:\\B", "/l", "/i")
        self.assertIn(
            "path1=C:\\A, p1->full=C:\\A\\*.*, p1->drive=C:, p1->dir=\\A\\,p1->fname=*, "
            "p1->fext=.*\np1->file=*.*\n", r.out, r)
        self.assertIn("append2 TRUE since subdir and not *.\n", r.out, r)
        self.assertIn("Original dr,dir =C,C:\\\n", r.out, r)


class Driver(FrontCase):
    def test_banner_on_stderr_and_the_compare_only_verdicts(self):
        self.two_new_files()
        before = self.tree.snapshot()
        r = self.keldar("C:\\A", "C:\\B", "/i", answers="yyyy")
        self.assertEqual((r.code, r.err), (0, BANNER + "\n"), r)
        self.assertTrue(r.out.endswith("\nSome file(s) specified are different\n"), r)
        self.assertNotIn("Checking result", r.out, r)
        self.assertEqual(self.tree.snapshot(), before)

        self.tree.file("B/ONE.TXT", "one\r\n", mtime=stamp(1))
        self.tree.file("B/TWO.TXT", "two\r\n", mtime=stamp(2))
        r = self.keldar("C:\\A", "C:\\B", "/i")
        self.assertTrue(r.out.endswith("\nFile(s) specified are the same\n"), r)

    def test_action_pass_then_checking_pass(self):
        self.two_new_files()
        r = self.keldar("C:\\A", "C:\\B", answers="yy")
        self.assertEqual(r.code, 0, r)
        self.assertTrue(r.out.endswith(NOW_SAME), r)
        self.assertEqual(r.out.count("Checking result"), 1, r)
        self.assertEqual(self.tree.read("B/ONE.TXT"), b"one\r\n")

    def test_declined_copies_leave_a_difference_and_exit_zero(self):
        self.two_new_files()
        for answers in ["yn", "nn", ""]:  # the end of input answers n
            with self.subTest(answers=answers):
                r = self.keldar("C:\\A", "C:\\B", answers=answers)
                self.assertEqual(r.code, 0, r)
                self.assertTrue(r.out.endswith(STILL_DIFFERENT), r)

    def test_notes_on_standard_error_follow_the_listing_in_one_stream(self):
        """With both streams in one pipe, the text/data note comes after the
        listing line and before its questions."""
        self.tree.file("A/F.TXT", "new\r\nline\r\n", mtime=stamp(5))
        self.tree.file("B/F.TXT", "old\r\nline\r\n", mtime=stamp(1))
        env = dict(self.env)
        proc = subprocess.run([KELDAR_PROGRAM, "C:\\A", "C:\\B", "/d"], input=b"nn",
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=self.root,
                              env=env, timeout=60)
        both = proc.stdout.decode("latin-1")
        listed = both.find("  F        TXT")
        note = both.find("(These are text files.)")
        question = both.find("Compare C:\\A\\F.TXT with C:\\B\\F.TXT? [yn!]")
        self.assertTrue(0 <= listed < note < question, both)

    def test_quiet_has_no_checking_pass(self):
        self.two_new_files()
        for opt in ["/q", "/-d"]:
            with self.subTest(opt=opt):
                r = self.keldar("C:\\A", "C:\\B", opt, "/y")
                self.assertEqual(r.code, 0, r)
                self.assertNotIn("Checking result", r.out, r)
                self.assertNotIn("same", r.out, r)
                self.assertNotIn("different", r.out, r)

    def test_warnings_of_the_options(self):
        self.two_new_files()
        no_fc = self.dos_path_without("FC.EXE")
        fc_warning = "\nWarning: Can't find DOS 'FC' file compare in PATH\n"
        note = "\nNote. /e has no effect with /y unless /f is specified.\n"
        erase_warning = "\nWarning. New files in C:\\B\\*.* will be automatically erased.\n"
        rows = [
            (("/d",), no_fc, fc_warning),
            (("/d", "/y"), no_fc, ""),
            (("/d", "/i"), no_fc, ""),
            (("/d",), None, ""),
            (("/y", "/e"), None, note),
            (("/y", "/f", "/e"), None, erase_warning),
            (("/f", "/e"), None, ""),
            # /i turns prompting off as well, but erases nothing: no note, no warning.
            (("/i", "/e"), None, ""),
            (("/i", "/f", "/e"), None, ""),
            (("/i", "/y", "/f", "/e"), None, ""),
        ]
        for opts, path, first in rows:
            with self.subTest(opts=opts):
                env = {"KELDAR_PATH": path} if path else None
                r = self.keldar("C:\\A", "C:\\B", *opts, answers="nnnn", env=env)
                self.assertEqual(r.code, 0, r)
                if first:
                    self.assertTrue(r.out.startswith(first), r)
                for text in (fc_warning, note, erase_warning):
                    if text != first:
                        self.assertNotIn(text, r.out, r)

    def test_options_anywhere_any_case(self):
        self.two_new_files()
        a = self.keldar("/I", "C:\\A", "/s", "C:\\B")
        b = self.keldar("c:\\a", "c:\\b", "/s/i")
        self.assertEqual((a.code, a.out, a.err), (b.code, b.out, b.err))

    def test_third_path_replaces_the_second(self):
        self.two_new_files()
        self.tree.dir("C")
        r = self.keldar("C:\\A", "C:\\B", "C:\\C", "/y", "/q")
        self.assertEqual(r.code, 0, r)
        self.assertTrue(self.tree.exists("C/ONE.TXT"))
        self.assertFalse(self.tree.exists("B/ONE.TXT"))

    def test_trace_of_options_and_the_saved_directory(self):
        self.tree.dir("A")
        self.tree.dir("WORK")
        r = self.keldar("C:\\A", "/l", "/i", cwd=os.path.join(self.root, "WORK"))
        self.assertTrue(r.out.startswith("Opt=l,Opt=i,path1=C:\\A,path2=.\n"), r)
        self.assertIn("Original dr,dir =C,C:\\WORK\n", r.out, r)


class Prompts(FrontCase):
    def test_exclamation_then_yes_switches_to_automatic_mode(self):
        self.two_new_files()
        r = self.keldar("C:\\A", "C:\\B", answers="!y")
        self.assertEqual(r.code, 0, r)
        self.assertTrue(r.out.endswith(NOW_SAME), r)
        self.assertEqual(r.err.count("[yn!]"), 1, r)  # only the first question is shown
        self.assertIn("[yn!]" + CONFIRM + "y\r\n", r.err, r)
        self.assertIn("... file C:\\A\\TWO.TXT copied to C:\\B\\TWO.TXT\n", r.out, r)

    def test_exclamation_then_no_asks_the_same_question_again(self):
        self.two_new_files()
        r = self.keldar("C:\\A", "C:\\B", answers="!nyn")
        self.assertEqual(r.code, 0, r)
        q = "\nCopy C:\\A\\ONE.TXT to C:\\B\\ONE.TXT? [yn!]"
        self.assertIn(q + CONFIRM + "n\r\n\r\n" + q + "y\r\n", r.err, r)
        self.assertTrue(self.tree.exists("B/ONE.TXT"))
        self.assertFalse(self.tree.exists("B/TWO.TXT"))
        self.assertTrue(r.out.endswith(STILL_DIFFERENT), r)

    def test_each_byte_is_a_keystroke_and_a_line_feed_answers_n(self):
        self.two_new_files()
        r = self.keldar("C:\\A", "C:\\B", answers="y\ny\n")
        self.assertEqual(r.code, 0, r)
        self.assertIn("\nCopy C:\\A\\TWO.TXT to C:\\B\\TWO.TXT? [yn!]n\r\n", r.err, r)
        self.assertTrue(self.tree.exists("B/ONE.TXT"))
        self.assertFalse(self.tree.exists("B/TWO.TXT"))

    def test_other_keys_ring_the_bell_without_repeating_the_question(self):
        self.two_new_files()
        r = self.keldar("C:\\A", "C:\\B", answers="\rx Yn")
        q = "\nCopy C:\\A\\ONE.TXT to C:\\B\\ONE.TXT? [yn!]"
        self.assertIn(q + "\a\a\ay\r\n", r.err, r)
        self.assertTrue(self.tree.exists("B/ONE.TXT"))


class Commands(FrontCase):
    def run_both_ways(self, *args, answers="", env=None):
        """The same run with the line run inside the program and by a process."""
        # The result pass lists C:\A, whose time is that of the run's own copy
        # into it: both runs must fall in one minute to show the same time.
        for _ in range(3):
            start = time.time()
            results = []
            for inprocess in ["1", "0"]:
                self.tearDown()
                self.setUp()
                self.build()
                e = dict(env or {})
                e["KELDAR_INPROCESS"] = inprocess
                r = self.keldar(*args, answers=answers, env=e)
                results.append((r, self.tree.snapshot()))
            if start // 60 == (time.time() + 2) // 60:
                break
        return results

    def build(self):
        self.tree.file("A/ONE.TXT", "one\r\n", mtime=stamp(5))
        self.tree.file("A/SAME.TXT", "s\r\n", mtime=stamp(1))
        self.tree.file("B/SAME.TXT", "s\r\n", mtime=stamp(1))
        self.tree.file("B/OLD.TXT", "old\r\n", mtime=stamp(1))
        self.tree.file("A/OLD.TXT", "newer\r\n", mtime=stamp(9))
        self.tree.file("A/EMPTY.TXT", "", mtime=stamp(3))
        self.tree.file("B/MY FILE&1.TXT", "amp\r\n", mtime=stamp(4))
        # The listing shows the times of C:\A and of the root above it.
        for rel in ("A", "B", ""):
            os.utime(self.tree.path(rel), (stamp(2), stamp(2)))

    def test_in_process_and_process_agree(self):
        for args, answers in [(("C:\\A", "C:\\B", "/l"), "yyyy"), (("C:\\A", "C:\\B", "/y", "/l"), ""),
                              (("C:\\A", "C:\\B", "/f", "/e", "/l"), "yyyy")]:
            with self.subTest(args=args):
                (a, tree_a), (b, tree_b) = self.run_both_ways(*args, answers=answers)
                self.assertEqual(a.code, 0, a)
                self.assertEqual((a.code, a.out, a.err), (b.code, b.out, b.err))
                self.assertEqual(tree_a, tree_b)

    def test_safe_command_lines_in_the_trace(self):
        self.build()
        r = self.keldar("C:\\A", "C:\\B", "/y", "/l")
        self.assertEqual(r.code, 0, r)
        self.assertIn('copy "C:\\B\\MY FILE&1.TXT" "C:\\A\\MY FILE&1.TXT" > nul\n', r.out, r)
        self.assertEqual(self.tree.read("A/MY FILE&1.TXT"), b"amp\r\n")

    def test_a_command_that_fails_is_fatal(self):
        self.two_new_files()
        r = self.keldar("C:\\A", "C:\\B", "/y", env={"COMSPEC": "C:\\NOWHERE\\COMMAND.COM"})
        self.assertEqual(r.code, 1, r)
        self.assertTrue(
            r.err.endswith("Command 'copy C:\\A\\ONE.TXT C:\\B\\ONE.TXT > nul' failed\n\n"), r)
        self.assertFalse(self.tree.exists("B/ONE.TXT"))

    def test_bundled_interpreter_named_by_comspec(self):
        self.two_new_files()
        env = {"KELDAR_DRIVES": "C=%s;T=%s" % (self.root, os.path.realpath(DOS_DIR)),
               "COMSPEC": "T:\\COMMAND.COM"}
        r = self.keldar("C:\\A", "C:\\B", "/y", env=env)
        self.assertEqual(r.code, 0, r)
        self.assertTrue(r.out.endswith(NOW_SAME), r)
        self.assertEqual(self.tree.read("B/TWO.TXT"), b"two\r\n")


if __name__ == "__main__":
    unittest.main()
