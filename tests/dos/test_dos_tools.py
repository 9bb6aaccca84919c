"""The bundled COMMAND.COM and its tools, run as processes on a temporary drive C:."""

import ctypes
import os
import resource
import shlex
import shutil
import signal
import stat
import subprocess
import tempfile
import time
import unittest

BUILD = os.environ.get("KELDAR_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
TOOLS = os.path.abspath(os.path.join(BUILD, "dos"))
COMMAND = os.path.join(TOOLS, "COMMAND.COM")

# A last-write time with nanoseconds that copies must keep exactly.
STAMP_NS = 1709630430123456789


def private_mounts():
    """Moves this process (and the programs it starts) into a mount namespace of
    its own, once: a mount made here changes no other process's mount table
    (test processes side by side watch theirs). False where this system cannot."""
    global _private
    if _private is None:
        libc = ctypes.CDLL(None, use_errno=True)
        clone_newns, ms_rec, ms_private = 0x00020000, 0x4000, 0x40000
        _private = (libc.unshare(clone_newns) == 0 and
                    libc.mount(b"none", b"/", None, ms_rec | ms_private, None) == 0)
    return _private


_private = None


def mount_small(directory, size):
    """Mounts a tmpfs of `size` on `directory`, seen by this process and its
    children only; False where this system cannot (no privilege, or no mount
    program at all)."""
    if not private_mounts():
        return False
    try:
        return subprocess.run(["mount", "-t", "tmpfs", "-o", "size=" + size, "tmpfs", directory],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
    except OSError:
        return False


class DosCase(unittest.TestCase):
    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="dos_tools_")
        self.root = os.path.join(self._tmp.name, "c")
        os.mkdir(self.root)
        self.drives = "C=%s;D=%s" % (self.root, TOOLS)

    def tearDown(self):
        for dirpath, dirnames, filenames in os.walk(self._tmp.name):
            for n in dirnames + filenames:
                p = os.path.join(dirpath, n)
                if not os.path.islink(p):
                    os.chmod(p, 0o755)
        self._tmp.cleanup()

    def env(self):
        env = dict(os.environ)
        env["KELDAR_DRIVES"] = self.drives
        env["KELDAR_PATH"] = "D:\\"
        env.pop("COMSPEC", None)
        return env

    def path(self, name):
        return os.path.join(self.root, name)

    def write(self, name, data=b"", mode=None, mtime_ns=STAMP_NS):
        p = self.path(name)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())
        os.utime(p, ns=(mtime_ns, mtime_ns))
        if mode is not None:
            os.chmod(p, mode)
        return p

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def run_line(self, line, stdin=b"", **kw):
        return subprocess.run([COMMAND, "/c", line], cwd=self.root, env=self.env(), input=stdin,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60, **kw)

    def listing(self, rel=""):
        return sorted(os.listdir(self.path(rel) if rel else self.root))


class Copy(DosCase):
    SPECIAL_NAMES = ["a & touch x", "two  blanks.txt", "100% done.txt", "caret^name.txt",
                     "a&b.txt", "semi;colon,comma=eq+plus.txt", "%PATH%.txt", "^&^.txt",
                     " leading blank.txt"]

    def test_names_with_special_characters_copy_exactly_and_run_nothing(self):
        for name in self.SPECIAL_NAMES:
            with self.subTest(name=name):
                data = ("contents of " + name + "\n").encode()
                self.write(name, data)
                r = self.run_line('copy "%s" "new %s" > nul' % (name, name))
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stdout + r.stderr, b"")
                self.assertEqual(self.read("new " + name), data)
                self.assertFalse(os.path.exists(self.path("x")), "a command ran")
        # Quoted pipes and redirections in a name are only a name; host files
        # of such names exist but cannot stand in a DOS path, so are not found.
        # Nor can a name ending in a blank or a dot (DOS would read another name).
        for name in ["a | touch x", "a > x", "a < x", "a trailing blank ", "a trailing dot."]:
            self.write(name, b"not to be copied")
        for line in ['copy "a | touch x" y', 'copy "a > x" y', 'copy "a < x" y',
                     'type "a & touch x & b"', 'copy "a trailing blank " y',
                     'copy "a trailing dot." y']:
            with self.subTest(line=line):
                r = self.run_line(line)
                self.assertEqual(r.returncode, 1)
                self.assertIn(b"File not found - a", r.stderr)
                self.assertFalse(os.path.exists(self.path("x")))
                self.assertFalse(os.path.exists(self.path("y")))

    def test_keeps_the_last_write_time_exactly_and_the_mode_with_owner_write(self):
        self.write("src.txt", b"data\n", mode=0o454)
        r = self.run_line("copy src.txt dst.txt")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, b"        1 File(s) copied\n")
        st = os.stat(self.path("dst.txt"))
        self.assertEqual(st.st_mtime_ns, STAMP_NS)
        self.assertEqual(stat.S_IMODE(st.st_mode), 0o654)
        self.assertEqual(self.read("dst.txt"), b"data\n")

    def test_target_directory_takes_the_source_name(self):
        self.write("src.txt", b"data\n")
        os.mkdir(self.path("sub"))
        for target in ["sub", "sub\\", "C:\\SUB", "C:\\sub\\"]:
            with self.subTest(target=target):
                r = self.run_line("copy src.txt %s > nul" % target)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(self.listing("sub"), ["src.txt"])

    def test_refusals_leave_the_target_whole(self):
        self.write("a.txt", b"new\n")
        self.write("ro.txt", b"old\n", mode=0o444)
        cases = [
            ("copy a.txt A.TXT", b"File cannot be copied onto itself\n", "a.txt", b"new\n"),
            ("copy a.txt .\\a.txt", b"File cannot be copied onto itself\n", "a.txt", b"new\n"),
            ("copy a.txt C:\\A.TXT", b"File cannot be copied onto itself\n", "a.txt", b"new\n"),
            ("copy a.txt ro.txt", b"Access denied - ro.txt\n", "ro.txt", b"old\n"),
            ("copy nosuch.txt a.txt", b"File not found - nosuch.txt\n", "a.txt", b"new\n"),
        ]
        for line, message, name, kept in cases:
            with self.subTest(line=line):
                r = self.run_line(line)
                self.assertEqual(r.returncode, 1)
                self.assertEqual(r.stderr, message)
                self.assertEqual(r.stdout, b"        0 File(s) copied\n")
                self.assertEqual(self.read(name), kept)
        self.assertEqual(self.listing(), ["a.txt", "ro.txt"])

    def test_hidden_files_are_not_found(self):
        self.write(".hidden", b"x")
        r = self.run_line("copy .hidden b.txt")
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr, b"File not found - .hidden\n")

    def test_directory_source_and_unmapped_drive(self):
        self.write("src/a.txt", b"a")
        self.write("src/b.txt", b"b")
        self.write("src/.hidden", b"h")
        os.mkdir(self.path("dst"))
        r = self.run_line("copy src dst")
        self.assertEqual((r.returncode, r.stdout), (0, b"        2 File(s) copied\n"))
        self.assertEqual(self.listing("dst"), ["a.txt", "b.txt"])
        r = self.run_line("copy src\\a.txt Q:\\a.txt")
        self.assertEqual((r.returncode, r.stderr), (1, b"Invalid drive\n"))
        r = self.run_line("copy *.txt one.txt")
        self.assertEqual(r.returncode, 1)
        self.write("c.txt", b"c")
        self.write("d.txt", b"d")
        r = self.run_line("copy *.txt one.txt")
        self.assertEqual(r.returncode, 1, "several files never go into one")
        self.assertFalse(os.path.exists(self.path("one.txt")))

    def test_empty_source_gives_an_empty_target(self):
        self.write("empty.txt", b"")
        self.write("old.txt", b"old contents\n")
        r = self.run_line("copy empty.txt old.txt /y")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, b"        1 File(s) copied\n")
        self.assertEqual(self.read("old.txt"), b"")
        self.assertEqual(os.stat(self.path("old.txt")).st_mtime_ns, STAMP_NS)

    def test_killed_half_way_leaves_the_old_target_and_no_temporary_file(self):
        big = self.path("big.dat")
        with open(big, "wb") as f:
            f.truncate(256 * 1024 * 1024)
        self.write("target.dat", b"the old target\n")
        for attempt in range(5):
            p = subprocess.Popen([COMMAND, "/c", "copy big.dat target.dat > nul"], cwd=self.root,
                                 env=self.env(), stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
            killed = False
            deadline = time.monotonic() + 30
            while p.poll() is None and time.monotonic() < deadline:
                try:
                    links = [os.readlink("/proc/%d/fd/%s" % (p.pid, fd))
                             for fd in os.listdir("/proc/%d/fd" % p.pid)]
                except OSError:
                    continue
                # The temporary file: open for writing in the target's directory.
                if any(l.startswith(self.root) and "big.dat" not in l and "target.dat" not in l
                       for l in links):
                    os.kill(p.pid, signal.SIGKILL)
                    killed = True
                    break
            p.wait()
            if killed:
                break
            self.write("target.dat", b"the old target\n")
        if not killed:
            # A file system that clones files copies them at once.
            self.skipTest("the copy always finished before it could be killed")
        self.assertEqual(p.returncode, -signal.SIGKILL)
        self.assertEqual(self.read("target.dat"), b"the old target\n")
        self.assertEqual(self.listing(), ["big.dat", "target.dat"])

    def test_full_disk_leaves_the_old_target_and_no_temporary_file(self):
        # A small tmpfs as drive D: when this system lets us mount one, else a
        # file size limit (RLIMIT_FSIZE) that makes every write past it fail
        # the way a full disk does.
        small = os.path.join(self._tmp.name, "small")
        os.mkdir(small)
        mounted = mount_small(small, "256k")
        try:
            self.write("big.dat", os.urandom(1024 * 1024))
            kw = {}
            if mounted:
                self.drives += ";E=%s" % small
                with open(os.path.join(small, "target.dat"), "wb") as f:
                    f.write(b"the old target\n")
                target, listing = "E:\\target.dat", lambda: sorted(os.listdir(small))
                expected = ["target.dat"]
            else:
                self.write("target.dat", b"the old target\n")
                target, listing = "target.dat", self.listing
                expected = ["big.dat", "target.dat"]
                limit = 64 * 1024
                kw["preexec_fn"] = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
            r = self.run_line("copy big.dat %s > nul" % target, **kw)
            self.assertEqual(r.returncode, 1)
            self.assertEqual(r.stderr, b"Insufficient disk space\n")
            with open(os.path.join(small if mounted else self.root, "target.dat"), "rb") as f:
                self.assertEqual(f.read(), b"the old target\n")
            self.assertEqual(listing(), expected)
        finally:
            if mounted:
                subprocess.run(["umount", small])


class Erase(DosCase):
    def test_read_only_files_are_not_erased(self):
        self.write("ro.txt", b"x", mode=0o444)
        for cmd in ["erase", "del", "ERASE", "del /p"]:
            with self.subTest(cmd=cmd):
                r = self.run_line("%s ro.txt > nul" % cmd, stdin=b"y\n")
                self.assertEqual(r.returncode, 1)
                self.assertEqual(r.stderr, b"Access denied - ro.txt\n")
                self.assertTrue(os.path.exists(self.path("ro.txt")))

    def test_wildcards_and_missing_files(self):
        for n in ["a.txt", "b.txt", "c.dat", "noext"]:
            self.write(n, b"x")
        self.write("ro.txt", b"x", mode=0o444)
        r = self.run_line("erase *.txt")
        self.assertEqual((r.returncode, r.stdout, r.stderr), (0, b"", b""))
        self.assertEqual(self.listing(), ["c.dat", "noext", "ro.txt"])
        r = self.run_line("del *.txt")
        self.assertEqual((r.returncode, r.stderr), (1, b"Access denied - *.txt\n"))
        r = self.run_line("del *.bak")
        self.assertEqual((r.returncode, r.stderr), (1, b"File not found - *.bak\n"))

    def test_a_directory_means_all_its_files(self):
        self.write("sub/a.txt", b"x")
        self.write("sub/noext", b"x")
        self.write("sub/ro.txt", b"x", mode=0o444)
        r = self.run_line("erase sub", stdin=b"y\n")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(r.stdout.startswith(b"All files in directory will be deleted!"))
        self.assertEqual(self.listing("sub"), ["ro.txt"])

    def test_p_asks_for_each_file(self):
        for n in ["a.txt", "b.txt", "c.txt"]:
            self.write(n, b"x")
        r = self.run_line("del /p *.*", stdin=b"y\nwhat\nn\n")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, b"C:\\a.txt,    Delete (Y/N)?"
                                   b"C:\\b.txt,    Delete (Y/N)?C:\\b.txt,    Delete (Y/N)?"
                                   b"C:\\c.txt,    Delete (Y/N)?\n")
        self.assertEqual(self.listing(), ["b.txt", "c.txt"])

    def test_all_files_question(self):
        question = b"All files in directory will be deleted!\nAre you sure (Y/N)?"
        for answer, erased in [(b"n\n", False), (b"", False), (b"x\nmaybe\nY\n", True)]:
            with self.subTest(answer=answer):
                self.write("a.txt", b"x")
                self.write("noext", b"x")
                r = self.run_line("erase *.*", stdin=answer)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertTrue(r.stdout.startswith(question))
                self.assertEqual(r.stdout.count(question), answer.count(b"\n") if erased else 1)
                self.assertEqual(self.listing(), [] if erased else ["a.txt", "noext"])


class Arguments(DosCase):
    def test_wrong_arguments_of_internal_commands(self):
        self.write("a.txt", b"a")
        cases = [
            ("type", b"Required parameter missing\n"),
            ("type a.txt b.txt", b"Too many parameters - b.txt\n"),
            ("type /x a.txt", b"Invalid switch - /x\n"),
            ("erase", b"Required parameter missing\n"),
            ("del /p", b"Required parameter missing\n"),
            ("del a.txt b.txt", b"Too many parameters - b.txt\n"),
            ("erase /Q a.txt", b"Invalid switch - /Q\n"),
            ("copy", b"Required parameter missing\n"),
            ("copy a.txt b.txt c.txt", b"Too many parameters - c.txt\n"),
            ("copy /z a.txt b.txt", b"Invalid switch - /z\n"),
        ]
        for line, message in cases:
            with self.subTest(line=line):
                r = self.run_line(line)
                self.assertEqual((r.returncode, r.stdout, r.stderr), (1, b"", message))
                self.assertEqual(self.listing(), ["a.txt"])


class TypeAndMore(DosCase):
    def test_type_stops_at_ctrl_z_and_reports_errors(self):
        self.write("a.txt", b"line 1\r\nline 2\x1aafter")
        r = self.run_line("type a.txt")
        self.assertEqual((r.returncode, r.stdout), (0, b"line 1\r\nline 2"))
        r = self.run_line("type *.txt")
        self.assertEqual((r.returncode, r.stderr), (1, b"Invalid filename or file not found\n"))
        r = self.run_line("type nosuch.txt")
        self.assertEqual((r.returncode, r.stderr), (1, b"File not found - nosuch.txt\n"))

    def test_more_copies_straight_through_without_a_terminal(self):
        text = b"".join(b"line %d\twith a tab\n" % i for i in range(200))
        self.write("long.txt", text + b"\x1aignored")
        for line in ["more < long.txt", "type long.txt | more", "type long.txt | more | more"]:
            with self.subTest(line=line):
                r = self.run_line(line, start_new_session=True)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stdout, text)
                self.assertEqual(r.stderr, b"")


@unittest.skipUnless(shutil.which("tmux"), "tmux is needed for a real terminal")
class MoreOnTerminal(DosCase):
    """MORE in a real 80 x 25 terminal (tmux): it stops, reads a key from the
    terminal, and goes on or ends."""

    def setUp(self):
        super().setUp()
        # A server of its own for each test: one that is still going away must
        # not take the next test's session with it.
        self.socket = "dos_more_%d_%s" % (os.getpid(), os.path.basename(self._tmp.name))
        self.write("long.txt", b"".join(b"line %02d\n" % i for i in range(1, 61)))

    def tearDown(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], stderr=subprocess.DEVNULL)
        super().tearDown()

    def tmux(self, *args):
        env = dict(os.environ)
        env.pop("TMUX", None)
        r = subprocess.run(["tmux", "-L", self.socket] + list(args), stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, env=env)
        self.assertEqual(r.returncode, 0, "tmux %s: %s" % (args[0], r.stderr.decode()))
        return r.stdout.decode()

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", "t").split("\n")

    def wait_until(self, ready, what, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            rows = self.screen()
            if ready(rows):
                return rows
            time.sleep(0.02)
        self.fail("%s never came on the screen: %r" % (what, self.screen()))

    def wait_for(self, text):
        return self.wait_until(lambda rows: any(text in r for r in rows), repr(text))

    def wait_for_prompt_after(self, text):
        # The prompt goes to standard error after the page: both must be there.
        return self.wait_until(lambda rows: any(text in r for r in rows) and
                               rows[24].rstrip() == "-- More --", "%r and the prompt" % text)

    def start(self, line):
        env = self.env()
        script = "cd %s && KELDAR_DRIVES='%s' KELDAR_PATH='D:\\' %s /c '%s'; echo EXIT=$?; sleep 60" % (
            shlex.quote(self.root), env["KELDAR_DRIVES"], shlex.quote(COMMAND), line)
        self.tmux("-f", "/dev/null", "new-session", "-d", "-s", "t", "-x", "80", "-y", "25", script)

    def test_pages_and_goes_on_after_a_key(self):
        self.start("type long.txt | more")
        rows = self.wait_for_prompt_after("line 24")
        self.assertEqual(rows[:24], ["line %02d" % i for i in range(1, 25)])
        self.tmux("send-keys", "-t", "t", "Down")  # an extended key counts as one key
        rows = self.wait_for_prompt_after("line 48")
        self.assertNotIn("line 49", "\n".join(rows))
        self.tmux("send-keys", "-t", "t", "x")
        rows = self.wait_for("EXIT=0")
        self.assertIn("line 60", "\n".join(rows))

    def test_ctrl_c_ends_it(self):
        self.start("more < long.txt")
        self.wait_for("-- More --")
        self.tmux("send-keys", "-t", "t", "C-c")
        rows = self.wait_for("EXIT=")
        self.assertIn("EXIT=130", "\n".join(rows))
        self.assertNotIn("line 25", "\n".join(rows))


class Redirection(DosCase):
    def test_redirections_and_pipes(self):
        self.write("a.txt", b"alpha\n")
        cases = [
            # line, status, stdout, stderr, files afterwards
            ("type a.txt > out.txt", 0, b"", b"", {"out.txt": b"alpha\n"}),
            ("type a.txt>out.txt", 0, b"", b"", {"out.txt": b"alpha\n"}),
            ("> out.txt type a.txt", 0, b"", b"", {"out.txt": b"alpha\n"}),
            ("type a.txt > \"out file.txt\"", 0, b"", b"", {"out file.txt": b"alpha\n"}),
            ("type a.txt > nul", 0, b"", b"", {}),
            ("type a.txt > NUL:", 0, b"", b"", {}),
            ("type a.txt >nUl", 0, b"", b"", {}),
            ("more < a.txt", 0, b"alpha\n", b"", {}),
            ("more<a.txt>out.txt", 0, b"", b"", {"out.txt": b"alpha\n"}),
            ("type a.txt | more > out.txt", 0, b"", b"", {"out.txt": b"alpha\n"}),
            ("type nosuch.txt | more", 0, b"", b"File not found - nosuch.txt\n", {}),
            ("more < nosuch.txt", 1, b"", b"File not found - nosuch.txt\n", {}),
            ("nosuch a b", 1, b"", b"Bad command or file name\n", {}),
            ("nosuch.exe", 1, b"", b"Bad command or file name\n", {}),
            ("type a.txt | nosuch", 1, b"", b"Bad command or file name\n", {}),
            ("type a.txt |", 1, b"", b"Syntax error\n", {}),
            ("| more", 1, b"", b"Syntax error\n", {}),
            ("type a.txt || more", 1, b"", b"Syntax error\n", {}),
            ("type a.txt >", 1, b"", b"Syntax error\n", {}),
        ]
        for line, status, out, err, files in cases:
            with self.subTest(line=line):
                for n in self.listing():
                    if n != "a.txt":
                        os.remove(self.path(n))
                r = self.run_line(line)
                self.assertEqual((r.returncode, r.stdout, r.stderr), (status, out, err))
                self.assertEqual(self.listing(), sorted(["a.txt"] + list(files)))
                for n, data in files.items():
                    self.assertEqual(self.read(n), data)

    def test_a_directory_is_no_redirection_file(self):
        self.write("a.txt", b"alpha\n")
        os.mkdir(self.path("sub"))
        for line, message in [("more < sub", b"File not found - sub\n"),
                              ("type a.txt | more < sub\\", b"File not found - sub\\\n"),
                              ("type a.txt > sub", b"File creation error - sub\n")]:
            with self.subTest(line=line):
                r = self.run_line(line)
                self.assertEqual((r.returncode, r.stdout, r.stderr), (1, b"", message))

    def test_output_to_a_full_disk_is_a_failure(self):
        small = os.path.join(self._tmp.name, "small")
        os.mkdir(small)
        if not mount_small(small, "64k"):
            self.skipTest("no small file system can be mounted here")
        try:
            self.drives += ";E=%s" % small
            self.write("a.txt", b"x" * 300000)
            self.write("b.txt", b"y" * 300000)
            cases = [("type a.txt > E:\\out", 1, b"Write error - output of a.txt\n"),
                     ("more < a.txt > E:\\out", 1, b"Write error\n"),
                     ("fc /b a.txt b.txt > E:\\out", 2, b"FC: write error\n")]
            for line, status, message in cases:
                with self.subTest(line=line):
                    r = self.run_line(line)
                    self.assertEqual((r.returncode, r.stderr), (status, message))
                    os.remove(os.path.join(small, "out"))
        finally:
            subprocess.run(["umount", small])

    def test_append_adds_to_the_end(self):
        self.write("a.txt", b"alpha\n")
        self.run_line("type a.txt > out.txt")
        r = self.run_line("type a.txt >> out.txt")
        self.assertEqual(r.returncode, 0)
        self.assertEqual(self.read("out.txt"), b"alpha\nalpha\n")

    def test_pipe_status_is_the_last_commands(self):
        self.write("a.txt", b"a\n")
        self.write("b.txt", b"b\n")
        self.assertEqual(self.run_line("fc a.txt b.txt").returncode, 1)
        self.assertEqual(self.run_line("fc a.txt b.txt | more").returncode, 0)
        self.assertEqual(self.run_line("type a.txt | fc a.txt b.txt").returncode, 1)

    def test_tools_are_found_along_the_dos_path_com_before_exe(self):
        self.write("a.txt", b"a\n")
        for name, text in [("FC.COM", "com here"), ("FC.EXE", "exe here")]:
            self.write(name, "#!/bin/sh\necho %s \"$@\"\n" % text, mode=0o755)
        steps = [("com here a.txt a.txt\n", "FC.COM"), ("exe here a.txt a.txt\n", "FC.EXE"),
                 ("Comparing files a.txt and a.txt\nFC: no differences encountered\n\n", None)]
        for expected, remove in steps:
            r = self.run_line("fc a.txt a.txt")
            self.assertEqual((r.returncode, r.stdout.decode()), (0, expected))
            if remove:
                os.remove(self.path(remove))
        self.drives = "C=%s" % self.root  # the DOS path names a drive that is not there
        r = self.run_line("fc a.txt a.txt")
        self.assertEqual((r.returncode, r.stderr), (1, b"Bad command or file name\n"))


class Xcopy(DosCase):
    def test_copies_an_empty_file_into_a_new_directory(self):
        self.write("empty.txt", b"", mode=0o444)
        r = self.run_line("xcopy empty.txt C:\\NEW\\DIR\\*.* > nul")
        self.assertEqual(r.returncode, 0, r.stderr)
        p = self.path("NEW/DIR/empty.txt")
        self.assertEqual(os.path.getsize(p), 0)
        self.assertEqual(os.stat(p).st_mtime_ns, STAMP_NS)
        self.assertTrue(os.stat(p).st_mode & stat.S_IWUSR)

    def test_output_and_statuses(self):
        self.write("a.txt", b"a\n")
        os.mkdir(self.path("sub"))
        r = self.run_line("xcopy a.txt sub")
        self.assertEqual((r.returncode, r.stdout), (0, b"a.txt\n1 File(s) copied\n"))
        self.write("sub/a.txt", b"old\n", mode=0o444)
        r = self.run_line("xcopy a.txt sub")
        self.assertEqual((r.returncode, r.stderr), (4, b"Access denied\n"))
        self.assertEqual(self.read("sub/a.txt"), b"old\n")
        r = self.run_line("xcopy nosuch.txt sub")
        self.assertEqual((r.returncode, r.stderr), (1, b"File not found - nosuch.txt\n"))
        r = self.run_line("xcopy")
        self.assertEqual(r.returncode, 4)

    def test_asks_file_or_directory_for_an_unknown_target(self):
        self.write("a.txt", b"a\n")
        question = (b"Does newdir specify a file name\nor directory name on the target\n"
                    b"(F = file, D = directory)?")
        r = self.run_line("xcopy a.txt newdir", stdin=b"d\n")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(r.stdout.startswith(question))
        self.assertEqual(self.read("newdir/a.txt"), b"a\n")
        r = self.run_line("xcopy a.txt newfile", stdin=b"f\n")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(self.read("newfile"), b"a\n")
        r = self.run_line("xcopy a.txt other", stdin=b"")
        self.assertEqual(r.returncode, 4)
        self.assertFalse(os.path.exists(self.path("other")))

    def test_subdirectories_dates_and_questions(self):
        old = STAMP_NS - 400 * 86400 * 10**9  # about a year before
        self.write("src/a.txt", b"a")
        self.write("src/old.txt", b"o", mtime_ns=old)
        self.write("src/deep/b.txt", b"b")
        self.write("src/empty/.hidden", b"h")
        self.write("src/.hid/c.txt", b"c")
        r = self.run_line("xcopy src dst1\\ /s")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, b"src\\a.txt\nsrc\\old.txt\nsrc\\deep\\b.txt\n3 File(s) copied\n")
        self.assertEqual(self.listing("dst1"), ["a.txt", "deep", "old.txt"])
        self.assertEqual(self.read("dst1/deep/b.txt"), b"b")
        r = self.run_line("xcopy src dst2\\ /s /e")
        self.assertEqual(self.listing("dst2"), ["a.txt", "deep", "empty", "old.txt"])
        self.assertEqual(self.listing("dst2/empty"), [])
        r = self.run_line("xcopy src\\*.txt dst3\\ /d:03-01-2024")
        self.assertEqual(self.listing("dst3"), ["a.txt"])
        r = self.run_line("xcopy src dst3 /d:13-01-2024")
        self.assertEqual((r.returncode, r.stderr), (4, b"Invalid date\n"))
        r = self.run_line("xcopy src\\*.txt dst4\\ /p", stdin=b"n\ny\n")
        self.assertEqual(r.stdout, b"src\\a.txt (Y/N)?n\nsrc\\old.txt (Y/N)?y\n1 File(s) copied\n")
        self.assertEqual(self.listing("dst4"), ["old.txt"])
        r = self.run_line("xcopy src src\\deep /s")
        self.assertEqual((r.returncode, r.stderr), (4, b"Cannot perform a cyclic copy\n"))
        r = self.run_line("xcopy src dst5\\ /q")
        self.assertEqual((r.returncode, r.stderr), (4, b"Invalid switch - /q\n"))

    def test_full_disk_is_status_5_and_keeps_the_old_target(self):
        self.write("big.dat", os.urandom(512 * 1024))
        self.write("sub/big.dat", b"the old target\n")
        limit = 64 * 1024
        r = self.run_line("xcopy big.dat sub > nul",
                          preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit)))
        self.assertEqual((r.returncode, r.stderr), (5, b"Insufficient disk space\n"))
        self.assertEqual(self.read("sub/big.dat"), b"the old target\n")
        self.assertEqual(self.listing("sub"), ["big.dat"])

    def test_ctrl_c_is_status_2_and_keeps_the_old_target(self):
        with open(self.path("big.dat"), "wb") as f:
            f.truncate(256 * 1024 * 1024)
        self.write("sub/big.dat", b"the old target\n")
        p = subprocess.Popen([COMMAND, "/c", "xcopy big.dat sub > nul"], cwd=self.root,
                             env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             start_new_session=True)
        sub = self.path("sub")
        sent = False
        deadline = time.monotonic() + 30
        while p.poll() is None and time.monotonic() < deadline and not sent:
            # XCOPY is the interpreter's child; Ctrl+C reaches the whole group.
            try:
                with open("/proc/%d/task/%d/children" % (p.pid, p.pid)) as f:
                    children = f.read().split()
                for child in children:
                    for fd in os.listdir("/proc/%s/fd" % child):
                        link = os.readlink("/proc/%s/fd/%s" % (child, fd))
                        if link.startswith(sub) and link != os.path.join(sub, "big.dat"):
                            os.killpg(p.pid, signal.SIGINT)
                            sent = True
                            break
            except OSError:
                continue
        p.wait()
        if not sent:
            self.skipTest("the copy ended before Ctrl+C")
        self.assertEqual(p.returncode, 2)
        self.assertEqual(self.read("sub/big.dat"), b"the old target\n")
        self.assertEqual(self.listing("sub"), ["big.dat"])


    def test_ctrl_c_at_a_question_is_status_2(self):
        self.write("a.txt", b"a\n")
        os.mkdir(self.path("sub"))
        for line, question in [("xcopy a.txt sub /p", b"a.txt (Y/N)?"),
                               ("xcopy a.txt newname", b"(F = file, D = directory)?")]:
            with self.subTest(line=line):
                p = subprocess.Popen([COMMAND, "/c", line], cwd=self.root, env=self.env(),
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, start_new_session=True)
                shown = b""
                while not shown.endswith(question):
                    piece = os.read(p.stdout.fileno(), 4096)
                    self.assertTrue(piece, "the question never came: %r" % shown)
                    shown += piece
                os.killpg(p.pid, signal.SIGINT)
                p.communicate(timeout=30)
                self.assertEqual(p.returncode, 2)
                self.assertEqual(self.listing("sub"), [])
                self.assertFalse(os.path.exists(self.path("newname")))


class Fc(DosCase):
    def test_fc_output_as_run_by_keldar(self):
        self.write("one.txt", b"a\r\nb\r\nc\r\nd\r\n")
        self.write("two.txt", b"a\r\nB\r\nc\r\nd\r\n")
        r = self.run_line("fc /3 C:\\ONE.TXT C:\\TWO.TXT | more")
        self.assertEqual(r.stdout, b"Comparing files C:\\ONE.TXT and C:\\TWO.TXT\n"
                                   b"***** C:\\ONE.TXT\na\nb\nc\n***** C:\\TWO.TXT\na\nB\nc\n"
                                   b"*****\n\n")
        r = self.run_line("fc one.txt one.txt")
        self.assertEqual((r.returncode, r.stdout),
                         (0, b"Comparing files one.txt and one.txt\nFC: no differences encountered\n\n"))
        r = self.run_line("fc one.txt nosuch.txt")
        self.assertEqual((r.returncode, r.stderr),
                         (2, b"FC: cannot open nosuch.txt - No such file or directory\n"))
        os.mkfifo(self.path("fifo"))
        for line in ["fc one.txt fifo", "fc fifo one.txt", "fc /b one.txt C:\\"]:
            r = self.run_line(line)
            self.assertEqual(r.returncode, 2, line)
        r = self.run_line("fc one.txt")
        self.assertEqual(r.returncode, 2)
        self.assertIn(b"FC", r.stderr)

    def test_binary_by_extension_unless_a_line_switch(self):
        self.write("a.exe", b"MZ\x00\x01")
        self.write("b.exe", b"MZ\x00\x02")
        r = self.run_line("fc a.exe b.exe")
        self.assertEqual((r.returncode, r.stdout),
                         (1, b"Comparing files a.exe and b.exe\n00000003: 01 02\n"))
        r = self.run_line("fc /3 a.exe b.exe")
        self.assertIn(b"***** a.exe", r.stdout)

    def test_binary_compare_of_large_files(self):
        data = bytes(range(256)) * 800  # 204800 bytes, more than one piece
        changed = bytearray(data)
        changed[70000] ^= 0xFF
        changed[204799] = 0x41
        self.write("a.bin", data)
        self.write("b.bin", bytes(changed) + b"tail")
        r = self.run_line("fc /b a.bin b.bin")
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stdout, b"Comparing files a.bin and b.bin\n"
                                   b"00011170: 70 8F\n00031FFF: FF 41\n"
                                   b"FC: b.bin longer than a.bin\n\n")


class SpecialFiles(DosCase):
    def test_fifos_and_devices_are_never_opened(self):
        # A FIFO without a writer would hang any open for reading.
        os.mkfifo(self.path("pipe"))
        os.symlink("pipe", self.path("pipelink"))
        os.symlink("/dev/zero", self.path("zero"))
        self.write("plain.txt", b"plain\n")
        for name in ("pipe", "pipelink", "zero"):
            for line, status in (("type %s", 1), ("fc %s plain.txt", 2), ("fc plain.txt %s", 2),
                                 ("copy %s out", 1), ("xcopy %s out\\", 1)):
                with self.subTest(line=line % name):
                    r = self.run_line(line % name)
                    self.assertEqual(r.returncode, status, r.stderr)
                    out = self.path("out")
                    self.assertFalse(os.path.isfile(out) or (os.path.isdir(out) and os.listdir(out)))


class TreeRoots(DosCase):
    def test_the_runs_tree_roots_hold_in_the_interpreters_own_process(self):
        # As a run hands them on: below C:\A and C:\B no link in a directory
        # component is followed.
        os.makedirs(self.path("A"))
        os.makedirs(self.path("B"))
        os.makedirs(self.path("outside"))
        self.write("outside/victim", b"outside")
        self.write("A/new.txt", b"new")
        os.symlink(self.path("outside"), self.path("B/d"))
        for line in ("copy A\\new.txt B\\d\\victim", "copy A\\new.txt B\\d\\fresh.txt",
                     "xcopy A\\new.txt B\\d\\", "del B\\d\\victim",
                     "type A\\new.txt > B\\d\\victim"):
            with self.subTest(line=line):
                env = self.env()
                env["KELDAR_TREE_ROOTS"] = "C:\\A|C:\\B"
                r = subprocess.run([COMMAND, "/c", line], cwd=self.root, env=env,
                                   stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
                self.assertNotEqual(r.returncode, 0, r.stdout + r.stderr)
                self.assertEqual(self.listing("outside"), ["victim"])
                self.assertEqual(self.read("outside/victim"), b"outside")


if __name__ == "__main__":
    unittest.main()
