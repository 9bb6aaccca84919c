"""A real terminal for tests: a private tmux server whose one window runs a
plain shell (Tmux) or one program under a small parent that keeps its exit
status (ProgramTerminal), with the screen read back by capture-pane and keys
sent by send-keys."""

import os
import subprocess
import sys
import time


class TmuxServer:
    """A private tmux server (a socket of its own) with one session "t"."""

    count = 0

    def __init__(self, height, name, env=None):
        TmuxServer.count += 1
        self.height = height
        self.env = env
        self.socket = "%s-%d-%d" % (name, os.getpid(), TmuxServer.count)

    def run(self, *args, env=None):
        done = subprocess.run(["tmux", "-L", self.socket] + list(args), capture_output=True,
                              text=True, env=env or self.env)
        if done.returncode != 0:
            raise AssertionError("tmux %s failed: %s" % (" ".join(args), done.stderr))
        return done.stdout

    def new_session(self, width, height, command, cwd=None, env=None):
        """Starts the server with its one window of width x height running
        command (a list of words), with no status line."""
        where = ["-c", cwd] if cwd else []
        self.run("-f", "/dev/null", "new-session", "-d", "-s", "t", "-x", str(width), "-y",
                 str(height), *where, *command, env=env)
        self.run("set-option", "-g", "status", "off")
        self.resize(width, height)

    def resize(self, width, height):
        self.run("resize-window", "-t", "t", "-x", str(width), "-y", str(height))

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)

    def text(self):
        """The screen as plain text."""
        return self.run("capture-pane", "-p", "-t", "t")

    def escaped(self):
        """The screen with its colours as SGR sequences."""
        return self.run("capture-pane", "-p", "-e", "-t", "t")

    def lines(self):
        """Every row of the screen, blank rows included."""
        return (self.text().split("\n") + [""] * self.height)[:self.height]

    def line(self, row):
        return self.lines()[row] if row < self.height else ""

    def flag(self, name):
        return self.run("display-message", "-p", "-t", "t", "#{%s}" % name).strip()

    def cursor(self):
        """Where the cursor is, as "column,row" from 0."""
        return self.run("display-message", "-p", "-t", "t", "#{cursor_x},#{cursor_y}").strip()

    def keys(self, *keys):
        self.run("send-keys", "-t", "t", *keys)

    def literal(self, text):
        self.run("send-keys", "-t", "t", "-l", text)

    def type_line(self, text):
        self.literal(text)
        self.keys("Enter")

    def wait_for(self, condition, what=None, timeout=10.0):
        """Waits until condition (a function, or a text to be on the screen)
        holds; returns the screen then."""
        if isinstance(condition, str):
            shown = condition
            condition = lambda: shown in self.text()  # noqa: E731
            what = what or repr(shown)
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for %s; screen:\n%s" % (what, self.text()))
            time.sleep(0.02)
        return self.text()

    def pane_child(self):
        """The process the pane's first process runs (the shell's command in
        the foreground, or the program under its parent)."""
        parent = int(self.flag("pane_pid"))
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == parent:
                return int(entry)
        return None


class Tmux(TmuxServer):
    """One private tmux server with one window running a plain shell."""

    def __init__(self, width=80, height=25, name="keldar"):
        super().__init__(height, name)
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": os.environ.get("HOME", "/tmp"),
            "PS1": "shell$ ",
            "TERM": "xterm-256color",
        }
        for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if key in os.environ:
                env[key] = os.environ[key]
        self.new_session(width, height,
                         ["env -i " + " ".join("%s='%s'" % kv for kv in env.items()) + " sh"],
                         env=env)
        self.wait_for(lambda: "shell$" in self.text(), "the shell prompt")


# The parent of the program in a ProgramTerminal: it outlives Ctrl+C (its
# handler is not inherited), writes the program's exit status to the file
# named first, and then waits, so that the last screen stays to be read.
STATUS_KEEPER = (
    "import signal, subprocess, sys\n"
    "signal.signal(signal.SIGINT, lambda *a: None)\n"
    "r = subprocess.run(sys.argv[2:])\n"
    "open(sys.argv[1], 'w').write(str(r.returncode))\n"
    "signal.pause()\n")


class ProgramTerminal(TmuxServer):
    """One private tmux server whose one window runs argv (a program and its
    arguments) in cwd with env, under a parent that keeps its exit status in
    status_file."""

    def __init__(self, argv, status_file, cwd, env, width=80, height=25, name="keldar"):
        super().__init__(height, name, env)
        self.status_file = status_file
        self.new_session(width, height, [sys.executable, "-c", STATUS_KEEPER, status_file, *argv],
                         cwd=cwd)

    def keys(self, *keys):
        """Each key by a send-keys of its own, as typed one after another."""
        for key in keys:
            self.run("send-keys", "-t", "t", key)

    def click(self, column, row):
        """A left click on a screen cell (from 0), as the terminal reports it."""
        self.literal("\x1b[<0;%d;%dM" % (column + 1, row + 1))
        self.literal("\x1b[<0;%d;%dm" % (column + 1, row + 1))

    def wheel(self, column, row, down=True):
        """A notch of the mouse wheel over a screen cell (from 0)."""
        self.literal("\x1b[<%d;%d;%dM" % (65 if down else 64, column + 1, row + 1))

    def status(self, timeout=10.0):
        """The program's exit status, once it has ended (a signal's number
        negated where one ended it)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if os.path.exists(self.status_file):
                with open(self.status_file) as f:
                    text = f.read().strip()
                if text:
                    return int(text)
            time.sleep(0.05)
        raise AssertionError("the program did not end; screen:\n%s" % self.text())
