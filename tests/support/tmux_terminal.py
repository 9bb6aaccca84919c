"""A real terminal for tests: a private tmux server whose one window runs a
plain shell, with the screen read back by capture-pane and keys sent by
send-keys."""

import os
import subprocess
import time


class Tmux:
    """One private tmux server with one window running a plain shell."""

    count = 0

    def __init__(self, width=80, height=25, name="keldar"):
        Tmux.count += 1
        self.height = height
        self.socket = "%s-%d-%d" % (name, os.getpid(), Tmux.count)
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": os.environ.get("HOME", "/tmp"),
            "PS1": "shell$ ",
            "TERM": "xterm-256color",
        }
        for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if key in os.environ:
                env[key] = os.environ[key]
        self.run("-f", "/dev/null", "new-session", "-d", "-s", "t", "-x", str(width), "-y",
                 str(height), "env -i " + " ".join("%s='%s'" % kv for kv in env.items()) + " sh",
                 env=env)
        self.run("set-option", "-g", "status", "off")
        self.run("resize-window", "-t", "t", "-x", str(width), "-y", str(height))
        self.wait_for(lambda: "shell$" in self.text(), "the shell prompt")

    def run(self, *args, env=None):
        done = subprocess.run(["tmux", "-L", self.socket] + list(args), capture_output=True,
                              text=True, env=env)
        if done.returncode != 0:
            raise AssertionError("tmux %s failed: %s" % (" ".join(args), done.stderr))
        return done.stdout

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

    def keys(self, *keys):
        self.run("send-keys", "-t", "t", *keys)

    def literal(self, text):
        self.run("send-keys", "-t", "t", "-l", text)

    def type_line(self, text):
        self.literal(text)
        self.keys("Enter")

    def wait_for(self, condition, what, timeout=10.0):
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for %s; screen:\n%s" % (what, self.text()))
            time.sleep(0.02)

    def pane_child(self):
        """The process the shell runs in the foreground."""
        shell = int(self.flag("pane_pid"))
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == shell:
                return int(entry)
        return None
