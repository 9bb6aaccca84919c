"""Sticks and mounts whose directory times do not tell every change: a FAT
image through fusefat (its root stays at 1970), an exFAT image through
exfat-fuse, a bindfs mount and an sshfs mount of this machine (both keep old
attributes for a while after a change behind them). A change made while a run
goes on is never overwritten or erased, the checking pass sees what the run
did, and a second run agrees. Each store is skipped, with its reason, where
this machine cannot mount it."""

import getpass
import os
import select
import shutil
import socket
import subprocess
import time
import unittest

from safety_support import KELDAR, NEW_NS, OLD_NS, WAYS, SafetyCase, contents, write

NEWEST_NS = NEW_NS + 7200 * 10**9
# FUSE keeps names and attributes this long: what a run reads may be old.
KEPT = "attr_timeout=30,entry_timeout=30"


def tools(*names):
    found = [shutil.which(n) for n in names]
    return found if all(found) and os.path.exists("/dev/fuse") else None


def quiet(*command):
    return subprocess.run(command, capture_output=True, timeout=30)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Store:
    """A mounted store at B. `behind` is where another process (or another
    machine) changes it: the tree under a bindfs or sshfs mount, the mount
    itself for the images."""

    def __init__(self, case, name):
        self.case = case
        self.name = name
        self.undo = []
        self.mount = case.tree.path("B")
        self.behind = self.mount

    def close(self):
        for command in reversed(self.undo):
            command()

    def run_undo(self, *command):
        self.undo.append(lambda: quiet(*command))

    def mounted(self):
        for _ in range(50):
            if os.path.ismount(self.mount):
                return True
            time.sleep(0.1)
        return False

    def fat(self):
        t = tools("fusefat", "mkfs.fat", "fusermount")
        if not t:
            return "no FUSE or fusefat"
        image = self.case.tree.path("fat.img")
        with open(image, "wb") as f:
            f.truncate(16 << 20)
        if quiet(t[1], "-F", "16", image).returncode != 0:
            return "mkfs.fat failed"
        os.makedirs(self.mount)
        if quiet(t[0], "-o", "rw+", image, self.mount).returncode != 0:
            return "fusefat cannot mount here"
        self.run_undo(t[2], "-u", self.mount)
        return None

    def exfat(self):
        t = tools("mount.exfat-fuse", "mkfs.exfat", "losetup", "fusermount")
        if not t:
            return "no FUSE, exfat-fuse or exfatprogs"
        image = self.case.tree.path("exfat.img")
        with open(image, "wb") as f:
            f.truncate(16 << 20)
        if quiet(t[1], image).returncode != 0:
            return "mkfs.exfat failed"
        # exfat-fuse, run by root, wants a block device.
        loop = quiet(t[2], "-f", "--show", image)
        if loop.returncode != 0:
            return "no loop device for the exFAT image"
        device = loop.stdout.decode().strip()
        self.run_undo(t[2], "-d", device)
        os.makedirs(self.mount)
        if quiet(t[0], device, self.mount).returncode != 0:
            return "exfat-fuse cannot mount here"
        self.run_undo(t[3], "-u", self.mount)
        return None

    def bindfs(self):
        t = tools("bindfs", "fusermount")
        if not t:
            return "no FUSE or bindfs"
        self.behind = self.case.tree.dir("real")
        os.makedirs(self.mount)
        if quiet(t[0], "-o", KEPT, self.behind, self.mount).returncode != 0:
            return "bindfs cannot mount here"
        self.run_undo(t[1], "-u", self.mount)
        return None

    def sshfs(self):
        t = tools("sshfs", "sshd", "ssh-keygen", "fusermount")
        if not t:
            return "no FUSE, sshfs or openssh-server"
        home = self.case.tree.dir("ssh")
        os.chmod(home, 0o700)
        for key in ("host_key", "user_key"):
            if quiet(t[2], "-q", "-t", "ed25519", "-N", "", "-f",
                     os.path.join(home, key)).returncode != 0:
                return "ssh-keygen failed"
        shutil.copy(os.path.join(home, "user_key.pub"), os.path.join(home, "authorized_keys"))
        port = free_port()
        config = os.path.join(home, "sshd_config")
        with open(config, "w") as f:
            f.write("Port %d\nListenAddress 127.0.0.1\nHostKey %s/host_key\n"
                    "PidFile %s/sshd.pid\nAuthorizedKeysFile %s/authorized_keys\n"
                    "PasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                    "PermitRootLogin prohibit-password\nStrictModes no\nUsePAM no\n"
                    "Subsystem sftp internal-sftp\n" % (port, home, home, home))
        if os.geteuid() == 0:
            os.makedirs("/run/sshd", mode=0o755, exist_ok=True)
        log = open(os.path.join(home, "sshd.log"), "wb")
        sshd = subprocess.Popen([t[1], "-D", "-e", "-f", config], stdout=subprocess.DEVNULL,
                                stderr=log)
        self.undo.append(lambda: (sshd.terminate(), sshd.wait(timeout=10), log.close()))
        for _ in range(50):
            if sshd.poll() is not None:
                return "sshd does not start here"
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                break
            except OSError:
                time.sleep(0.1)
        self.behind = self.case.tree.dir("real")
        os.makedirs(self.mount)
        options = ("port=%d,IdentityFile=%s/user_key,StrictHostKeyChecking=no,"
                   "UserKnownHostsFile=/dev/null,BatchMode=yes,dir_cache=no,%s"
                   % (port, home, KEPT))
        remote = "%s@127.0.0.1:%s" % (getpass.getuser(), self.behind)
        if quiet(t[0], remote, self.mount, "-o", options).returncode != 0 or not self.mounted():
            return "sshfs cannot mount this machine"
        self.run_undo(t[3], "-u", self.mount)
        return None


STORES = ("fat", "exfat", "bindfs", "sshfs")
# Where a change behind the mount leaves the kernel's picture of an entry old.
KEEPS_OLD_ENTRIES = ("bindfs", "sshfs")


class StaleListingTest(SafetyCase):

    def setUp(self):
        super().setUp()
        self.store = None

    def tearDown(self):
        if self.store:
            self.store.close()
        super().tearDown()

    def on_store(self, name):
        """B mounted as store `name`, empty; skips the subtest where it cannot be."""
        if self.store:
            self.store.close()
            shutil.rmtree(self.tree.path(), ignore_errors=True)
            os.makedirs(self.tree.path())
        self.store = Store(self, name)
        reason = getattr(self.store, name)()
        if reason:
            self.skipTest(reason)
        return self.store

    def asked(self, way, args, change):
        """Runs keldar in `way` with args, calls change() while it waits at its
        first question, answers y there and n to the rest."""
        proc = subprocess.Popen([KELDAR, *args], cwd=self.root, env=dict(self.env, **way),
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        seen = b""
        deadline = time.time() + 30
        while b"[yn!]" not in seen and time.time() < deadline:
            ready, _, _ = select.select([proc.stderr], [], [], 1)
            if ready:
                chunk = os.read(proc.stderr.fileno(), 4096)
                if not chunk:
                    break
                seen += chunk
        self.assertIn(b"[yn!]", seen)
        change()
        out, err = proc.communicate(b"y", timeout=60)
        return proc.returncode, out.decode("latin-1"), (seen + err).decode("latin-1")

    def test_a_file_written_during_a_question_is_not_overwritten(self):
        # The target is missing, or older, when the run lists it; a newer one
        # is written while the run asks whether to copy.
        cases = [(name, listed, way) for name in STORES for listed in ("missing", "older")
                 for way in WAYS]
        for name, listed, way in cases:
            with self.subTest(store=name, target=listed, **way):
                store = self.on_store(name)
                write(self.tree.path("A/x.txt"), b"new from A\n", NEW_NS)
                if listed == "older":
                    write(os.path.join(store.behind, "x.txt"), b"old\n", OLD_NS)
                time.sleep(0.1)
                os.listdir(store.mount)
                newest = os.path.join(store.behind, "x.txt")
                code, out, err = self.asked(way, ["A", "B"], lambda: write(
                    newest, b"newest, written meanwhile\n", NEWEST_NS))
                self.assertEqual(code, 0, err)
                self.assertEqual(contents(os.path.join(store.mount, "x.txt")),
                                 b"newest, written meanwhile\n", out)
                self.assertIn("Warning: C:\\B\\x.txt changed during the run", out)

    def test_a_file_changed_behind_the_mount_is_not_erased(self):
        for name, way in [(name, way) for name in KEEPS_OLD_ENTRIES for way in WAYS]:
            with self.subTest(store=name, **way):
                store = self.on_store(name)
                self.tree.dir("A")
                only = os.path.join(store.behind, "only.txt")
                write(only, b"old\n", OLD_NS)
                # The kernel's picture of the entry, taken now, is kept.
                os.stat(os.path.join(store.mount, "only.txt"))
                write(only, b"newer, written behind the mount\n", NEWEST_NS)
                run = self.keldar("A", "B", "/f", "/e", "/y", env=way)
                self.assertEqual(run.code, 0, run)
                self.assertEqual(contents(only), b"newer, written behind the mount\n", run)
                self.assertIn("Warning: C:\\B\\only.txt changed during the run", run.out)

    def test_the_checking_pass_sees_a_new_directory_on_the_store(self):
        for name, way in [(name, way) for name in STORES for way in WAYS]:
            with self.subTest(store=name, **way):
                store = self.on_store(name)
                write(self.tree.path("A/new/f.txt"), b"file in a new directory\n", NEW_NS)
                write(self.tree.path("A/top.txt"), b"top\n", NEW_NS)
                time.sleep(0.1)
                os.listdir(store.mount)
                run = self.keldar("A", "B", "/s", "/y", env=way)
                self.assertEqual(run.code, 0, run)
                self.assertEqual(contents(os.path.join(store.mount, "new", "f.txt")),
                                 b"file in a new directory\n")
                self.assertIn("File(s) specified are now the same", run.out, run)
                again = self.keldar("A", "B", "/s", "/i", env=way)
                self.assertIn("File(s) specified are the same", again.out, again)


if __name__ == "__main__":
    unittest.main()
