"""The installed program: `cmake --install` of the test's build folder into a
temporary prefix, which is then moved elsewhere, and runs of the installed
keldar from another directory with a PATH of only the prefix's bin and the
system's. It must find its DOS tools and data files from its own place, behave
exactly as build/keldar does, and never fall back on the build folder."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "support"))
from keldar_e2e import BUILD, KELDAR, SOURCE, Run, Tree, stamp  # noqa: E402

CMAKE = os.environ.get("KELDAR_CMAKE") or shutil.which("cmake") or "cmake"
TOOLS = ("COMMAND.COM", "XCOPY.EXE", "FC.EXE", "MORE.COM")
SYSTEM_PATH = "/usr/bin:/bin"

XCOPY_MISSING = "\nWarning: Can't find DOS 'XCOPY' command in PATH\nSkipping zero length file\n"
FC_MISSING = "\nWarning: Can't find DOS 'FC' file compare in PATH\n"
SEE_DOC = "\nSee the documentation file 'KELDAR.DOC' for more information.\n"
MORE_INFO = "Would you like more information? [yn]"


def fill_sync(tree):
    """Two sides that a /s /y run makes the same: a newer file each way, a file
    and an empty file on one side only, and a subdirectory on one side."""
    tree.file("a/NEWER.TXT", "side 1 is newer\r\n", stamp(10))
    tree.file("b/NEWER.TXT", "old\r\n", stamp(0))
    tree.file("a/OLDER.TXT", "old\r\n", stamp(0))
    tree.file("b/OLDER.TXT", "side 2 is newer\r\n", stamp(20))
    tree.file("a/ONLY1.DAT", "x" * 12000, stamp(5))
    tree.file("b/SUB/DEEP.TXT", "deep\r\n", stamp(7))
    tree.file("b/SUB/EMPTY.TXT", "", stamp(8))


def fill_compare(tree):
    """A pair of text files that differ, side 1 newer."""
    tree.file("a/NOTE.TXT", "one\r\ntwo\r\nthree\r\n", stamp(10))
    tree.file("b/NOTE.TXT", "one\r\nTWO\r\nthree\r\n", stamp(0))


def fill_empty(tree):
    """An empty file on side 1 only: COPY cannot copy it, XCOPY does."""
    tree.file("a/EMPTY.TXT", "", stamp(3))
    tree.dir("b")


def fill_nothing(tree):
    pass


# name, fixture, arguments, answers, what shows that the tool or file was found
SCENARIOS = [
    ("sync /s /y", fill_sync, ["a", "b", "/s", "/y"], "",
     lambda case, run, tree: (
         case.assertIn("File(s) specified are now the same", run.out),
         case.assertEqual(tree.read("a/SUB/EMPTY.TXT"), b""),
         case.assertEqual(tree.read("b/NEWER.TXT"), b"side 1 is newer\r\n"),
         case.assertEqual(tree.read("a/OLDER.TXT"), b"side 2 is newer\r\n"))),
    ("compare offer /d (FC)", fill_compare, ["a", "b", "/d"], "yn",
     lambda case, run, tree: (
         case.assertRegex(run.err, r"Compare \S*\\A\\NOTE\.TXT with \S*\\B\\NOTE\.TXT\? \[yn!\]y"),
         case.assertIn("Comparing files", run.out),
         case.assertIn("TWO", run.out),
         case.assertNotIn("Can't find DOS 'FC'", run.out))),
    ("empty-file copy (XCOPY)", fill_empty, ["a", "b", "/y"], "",
     lambda case, run, tree: (
         case.assertTrue(tree.exists("b/EMPTY.TXT")),
         case.assertEqual(tree.mtime("b/EMPTY.TXT"), stamp(3)),
         case.assertNotIn("Can't find DOS 'XCOPY'", run.out))),
    ("usage offer (KELDAR.DOC through type | more)", fill_nothing, ["/b"], "y",
     lambda case, run, tree: (
         case.assertIn(MORE_INFO + "y", run.err),
         case.assertIn("KELDAR 4.0  -  Directory synchroniser", run.out),
         case.assertNotIn(SEE_DOC, run.out))),
]

# How the drives are set: a map that holds only the work directory (the
# installed program and the build folder are on no drive), and none at all
# (C: is /, so the build folder is reachable by path but must not be used).
DRIVE_CASES = [
    ("work directory only", lambda work: {"KELDAR_DRIVES": "C=" + work}),
    ("no drive map", lambda work: {}),
]


class InstalledProgram(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.top = os.path.realpath(tempfile.mkdtemp(prefix="keldar-install-"))
        staged = os.path.join(cls.top, "staged")
        done = subprocess.run([CMAKE, "--install", BUILD, "--prefix", staged],
                              capture_output=True, timeout=300)
        if done.returncode != 0:
            raise AssertionError("cmake --install failed:\n" + done.stdout.decode() + done.stderr.decode())
        # Moved after installing: nothing may lead back to where it was put,
        # nor to the build folder.
        cls.prefix = os.path.join(cls.top, "moved", "keldar")
        os.makedirs(os.path.dirname(cls.prefix))
        os.rename(staged, cls.prefix)
        # A second installed tree without XCOPY, FC and the documentation file.
        cls.stripped = os.path.join(cls.top, "stripped")
        shutil.copytree(cls.prefix, cls.stripped, symlinks=True)
        for name in ("XCOPY.EXE", "FC.EXE", "KELDAR.DOC"):
            os.unlink(os.path.join(cls.stripped, "lib", "keldar", name))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.top, ignore_errors=True)

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="work-", dir=self.top)
        self.tree = Tree(self.work)

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def contents(self):
        """What the work directory holds, leaving out when directories changed."""
        return {rel: what[:2] if what[0] == "dir" else what for rel, what in self.tree.state().items()}

    def refill(self, fill):
        for name in os.listdir(self.work):
            shutil.rmtree(os.path.join(self.work, name))
        fill(self.tree)

    def run_keldar(self, program, args, answers="", extra=None):
        """Runs `program` in the work directory with a clean environment: the
        installed bin (or nothing else) on PATH, no KELDAR_PATH nor COMSPEC."""
        env = {"PATH": SYSTEM_PATH, "TZ": os.environ.get("TZ", "UTC")}
        if "ASAN_OPTIONS" in os.environ:
            env["ASAN_OPTIONS"] = os.environ["ASAN_OPTIONS"]
        env.update(extra or {})
        proc = subprocess.run([program, *args], input=answers.encode(), capture_output=True,
                              cwd=self.work, env=env, timeout=60)
        return Run(proc)

    def installed(self, prefix, args, answers="", extra=None):
        """The installed program, started by its bare name through PATH."""
        env = {"PATH": os.path.join(prefix, "bin") + ":" + SYSTEM_PATH}
        env.update(extra or {})
        return self.run_keldar("keldar", args, answers, env)

    def test_layout(self):
        expected = [os.path.join("bin", "keldar"), os.path.join("share", "man", "man1", "keldar.1")]
        expected += [os.path.join("lib", "keldar", name) for name in TOOLS + ("KELDAR.DOC",)]
        if os.path.exists(os.path.join(SOURCE, "data", "KELDAR.HLP")):
            expected.append(os.path.join("lib", "keldar", "KELDAR.HLP"))
        for rel in expected:
            with self.subTest(rel):
                self.assertTrue(os.path.isfile(os.path.join(self.prefix, rel)))
        for name in ("keldar", "COMMAND.COM"):
            path = os.path.join(self.prefix, "bin" if name == "keldar" else os.path.join("lib", "keldar"), name)
            self.assertTrue(os.access(path, os.X_OK), path)
        # One program under four names.
        with open(os.path.join(self.prefix, "lib", "keldar", "COMMAND.COM"), "rb") as f:
            interpreter = f.read()
        for name in TOOLS[1:]:
            with open(os.path.join(self.prefix, "lib", "keldar", name), "rb") as f:
                self.assertEqual(f.read(), interpreter, name)
        with open(os.path.join(SOURCE, "data", "KELDAR.DOC"), "rb") as f:
            with open(os.path.join(self.prefix, "lib", "keldar", "KELDAR.DOC"), "rb") as g:
                self.assertEqual(g.read(), f.read())

    def test_runs_as_from_the_build_folder(self):
        for drives, make_env in DRIVE_CASES:
            extra = make_env(self.work)
            for name, fill, args, answers, check in SCENARIOS:
                with self.subTest(drives=drives, run=name):
                    self.refill(fill)
                    built = self.run_keldar(KELDAR, args, answers, extra)
                    built_tree = self.contents()
                    self.assertEqual(built.code, 0, built)
                    self.refill(fill)
                    run = self.installed(self.prefix, args, answers, extra)
                    self.assertEqual(run.code, 0, run)
                    check(self, run, self.tree)
                    self.assertEqual((run.out, run.err), (built.out, built.err))
                    self.assertEqual(self.contents(), built_tree)

    def test_the_documentation_comes_from_the_installed_folder(self):
        # The trace shows the file that "type ... | more" is given: the DOS
        # form of <prefix>/lib/keldar/KELDAR.DOC, on the drive mapped to it.
        for drives, make_env in DRIVE_CASES:
            with self.subTest(drives=drives):
                run = self.installed(self.prefix, ["/b", "/l"], "y", make_env(self.work))
                self.assertEqual(run.code, 0, run)
                typed = [line for line in run.out.splitlines() if line.startswith("type ")]
                self.assertEqual(len(typed), 1, run)
                doc = typed[0][len("type "):-len(" | more")]
                if drives == "no drive map":
                    expected = "C:" + os.path.join(self.prefix, "lib", "keldar", "KELDAR.DOC").replace("/", "\\")
                    self.assertEqual(doc.upper(), expected.upper())
                else:
                    self.assertRegex(doc, r"^[D-Z]:\\KELDAR\.DOC$")

    def test_missing_tools_are_not_taken_from_the_build_folder(self):
        # The stripped tree lacks XCOPY, FC and KELDAR.DOC, which the build
        # folder has: each is reported missing.
        cases = [
            (fill_empty, ["a", "b", "/y"], "", XCOPY_MISSING),
            (fill_compare, ["a", "b", "/d"], "n", FC_MISSING),
            (fill_nothing, ["/b"], "", SEE_DOC),
        ]
        for drives, make_env in DRIVE_CASES:
            for fill, args, answers, warning in cases:
                with self.subTest(drives=drives, args=args):
                    self.refill(fill)
                    run = self.installed(self.stripped, args, answers, make_env(self.work))
                    self.assertEqual(run.code, 0, run)
                    self.assertIn(warning, run.out)
                    if fill is fill_empty:
                        self.assertFalse(self.tree.exists("b/EMPTY.TXT"))

    def test_keldar_path_still_wins(self):
        # With KELDAR_PATH naming the full tree's tools, the stripped program
        # finds XCOPY there; naming an empty folder, not even its own.
        full_tools = os.path.join(self.prefix, "lib", "keldar")
        empty = self.tree.dir("nothing")
        cases = [
            ("C=%s;T=%s" % (self.work, full_tools), "T:\\", self.stripped, True),
            ("C=%s" % self.work, "C:\\NOTHING", self.prefix, False),
        ]
        for drives, dos_path, prefix, copied in cases:
            with self.subTest(dos_path=dos_path):
                self.refill(fill_empty)
                os.makedirs(empty, exist_ok=True)
                run = self.installed(prefix, ["a", "b", "/y"], "",
                                     {"KELDAR_DRIVES": drives, "KELDAR_PATH": dos_path})
                self.assertEqual(run.code, 0, run)
                self.assertEqual(self.tree.exists("b/EMPTY.TXT"), copied, run)
                self.assertEqual(XCOPY_MISSING in run.out, not copied, run)

    def test_comspec_still_wins(self):
        # COMSPEC names an interpreter of the user's own, which logs each line
        # and hands it to the installed COMMAND.COM.
        self.refill(fill_compare)
        log = os.path.join(self.work, "lines.log")
        shell = self.tree.file("SHELL.SH", "#!/bin/sh\nprintf '%%s\\n' \"$*\" >> %s\nexec %s \"$@\"\n"
                               % (log, os.path.join(self.prefix, "lib", "keldar", "COMMAND.COM")))
        os.chmod(shell, 0o755)
        run = self.installed(self.prefix, ["a", "b", "/y"], "",
                             {"KELDAR_DRIVES": "C=" + self.work, "COMSPEC": "C:\\SHELL.SH"})
        self.assertEqual(run.code, 0, run)
        with open(log) as f:
            self.assertEqual(f.read(), "/c copy C:\\A\\NOTE.TXT C:\\B\\NOTE.TXT > nul\n")
        self.assertEqual(self.tree.read("b/NOTE.TXT"), self.tree.read("a/NOTE.TXT"))


if __name__ == "__main__":
    unittest.main()
