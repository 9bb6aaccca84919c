"""A tree that a Samba share serves with `store dos attributes = yes`: the
attributes are set through smbclient, so Samba writes them as it does for
Windows clients (user.DOSATTRIB, its binary form). A run over the share's
directory leaves its hidden and system files alone in both directions,
skips its read-only files (Samba keeps read-only only there, the mode stays
writable) and, with /r, overwrites them, after which Samba no longer calls
them read-only. Needs root and the samba and smbclient packages; skipped with
the reason when smbd cannot start."""

import os
import re
import shutil
import signal
import socket
import subprocess
import time
import unittest

from safety_support import NEW_NS, OLD_NS, WAYS, SafetyCase, contents, write

SHARE = "keldar"


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def listening(port):
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.settimeout(0.5)
        return s.connect_ex(("127.0.0.1", port)) == 0


class SambaTest(SafetyCase):

    def setUp(self):
        super().setUp()
        if not shutil.which("smbd") or not shutil.which("smbclient"):
            self.skipTest("smbd or smbclient is not installed (packages samba, smbclient)")
        if os.geteuid() != 0:
            self.skipTest("smbd is started as root")
        self.share = self.tree.dir("A")
        self.tree.dir("B")
        self.smb = os.path.join(self.root, "smb")
        dirs = {}
        for name in ("state", "lock", "pid", "private", "cache", "ncalrpc", "log"):
            dirs[name] = os.path.join(self.smb, name)
            os.makedirs(dirs[name])
        self.port = free_port()
        self.conf = os.path.join(self.smb, "smb.conf")
        with open(self.conf, "w") as f:
            f.write("""[global]
  server role = standalone server
  smb ports = %(port)d
  interfaces = 127.0.0.1
  bind interfaces only = yes
  disable netbios = yes
  state directory = %(state)s
  lock directory = %(lock)s
  pid directory = %(pid)s
  private dir = %(private)s
  cache directory = %(cache)s
  ncalrpc dir = %(ncalrpc)s
  log file = %(log)s/log.%%m
  passdb backend = tdbsam:%(private)s/passdb.tdb
  load printers = no
  printcap name = /dev/null
  disable spoolss = yes
  map to guest = Bad User
  guest account = root
[%(share_name)s]
  path = %(share)s
  read only = no
  guest ok = yes
  force user = root
  store dos attributes = yes
""" % dict(dirs, port=self.port, share=self.share, share_name=SHARE))
        self.smbd_log = open(os.path.join(self.smb, "smbd.out"), "wb")
        self.smbd = subprocess.Popen(
            ["smbd", "--foreground", "--no-process-group", "-s", self.conf],
            stdin=subprocess.DEVNULL, stdout=self.smbd_log, stderr=subprocess.STDOUT,
            start_new_session=True)
        self.addCleanup(self.stop_smbd)
        deadline = time.monotonic() + 15
        while not listening(self.port):
            if self.smbd.poll() is not None or time.monotonic() > deadline:
                with open(os.path.join(self.smb, "smbd.out"), "rb") as f:
                    tail = f.read()[-400:].decode("utf-8", "replace")
                self.skipTest("smbd did not start: %s" % tail.strip())
            time.sleep(0.1)

    def stop_smbd(self):
        if self.smbd.poll() is None:
            self.smbd.terminate()
            try:
                self.smbd.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.smbd.pid, signal.SIGKILL)
                self.smbd.wait(timeout=10)
        self.smbd_log.close()

    def smbclient(self, commands):
        run = subprocess.run(["smbclient", "//127.0.0.1/" + SHARE, "-p", str(self.port), "-N",
                              "-s", self.conf, "-c", commands],
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        self.assertEqual(run.returncode, 0, run)
        return run.stdout.decode("utf-8", "replace")

    def samba_attributes(self, name):
        """The attribute letters smbclient shows for a file of the share."""
        listing = self.smbclient("ls " + name)
        match = re.search(r"^\s+%s\s+([A-Z]*)\s+\d+\s" % re.escape(name), listing, re.M)
        self.assertIsNotNone(match, listing)
        return match.group(1)

    def put(self, name, data, mode, mtime_ns):
        local = os.path.join(self.smb, "upload")
        with open(local, "wb") as f:
            f.write(data)
        self.smbclient("put %s %s; setmode %s %s" % (local, name, name, mode))
        os.utime(os.path.join(self.share, name), ns=(mtime_ns, mtime_ns))

    def test_hidden_system_and_read_only_files_of_a_share(self):
        # hidden.txt is newer on the share, system.txt and ro.txt older.
        self.put("hidden.txt", b"share's", "+h", NEW_NS)
        self.put("system.txt", b"share's", "+s", OLD_NS)
        self.put("ro.txt", b"share's", "+r", OLD_NS)
        self.put("plain.txt", b"share's", "-a", OLD_NS)
        try:
            blob = os.getxattr(os.path.join(self.share, "hidden.txt"), "user.DOSATTRIB")
        except OSError as e:
            self.skipTest("Samba stored no DOS attributes here: %s" % e)
        self.assertEqual(blob[:2], b"\0\0", "not Samba's binary form: %r" % blob)
        self.assertEqual(self.samba_attributes("ro.txt"), "AR")
        # Samba leaves the owner write bit set on its read-only files.
        self.assertTrue(os.stat(os.path.join(self.share, "ro.txt")).st_mode & 0o200)
        write(self.tree.path("B/hidden.txt"), b"local", OLD_NS)
        write(self.tree.path("B/system.txt"), b"local", NEW_NS)
        write(self.tree.path("B/ro.txt"), b"local", NEW_NS)
        write(self.tree.path("B/plain.txt"), b"local", NEW_NS)

        def left_alone(run):
            text = (run.stdout + run.stderr).decode("latin-1").lower()
            self.assertNotIn("hidden", text)
            self.assertNotIn("system", text)
            self.assertEqual(contents(self.tree.path("B/hidden.txt")), b"local")
            self.assertEqual(contents(self.tree.path("A/system.txt")), b"share's")
            self.assertEqual(self.samba_attributes("hidden.txt"), "AH")
            self.assertEqual(self.samba_attributes("system.txt"), "AS")

        for way in WAYS:
            with self.subTest(run="/y", **way):
                run = self.keldar_in(way, "A", "B", "/y")
                self.assertEqual(run.returncode, 0, run)
                left_alone(run)
                self.assertIn(b"Skipping read-only target", run.stdout)
                self.assertIn(b"RO.TXT!", run.stdout.upper())
                self.assertEqual(contents(self.tree.path("A/ro.txt")), b"share's")
                self.assertEqual(self.samba_attributes("ro.txt"), "AR")
                self.assertEqual(contents(self.tree.path("A/plain.txt")), b"local")
        with self.subTest(run="/y /r"):
            run = self.keldar_in(WAYS[0], "A", "B", "/y", "/r")
            self.assertEqual(run.returncode, 0, run)
            left_alone(run)
            self.assertEqual(contents(self.tree.path("A/ro.txt")), b"local")
            self.assertNotIn("R", self.samba_attributes("ro.txt"))

    def test_erasing_leaves_hidden_system_and_read_only_files_of_a_share(self):
        # Side 2 is the share; each of its files is missing on side 1.
        self.put("hidden.txt", b"share's", "+h", OLD_NS)
        self.put("system.txt", b"share's", "+s", OLD_NS)
        self.put("ro.txt", b"share's", "+r", OLD_NS)
        self.put("plain.txt", b"share's", "-a", OLD_NS)
        write(self.tree.path("B/other.txt"), b"local", NEW_NS)
        kept = ["hidden.txt", "other.txt", "ro.txt", "system.txt"]
        for way in WAYS:
            with self.subTest(run="/f /e /y", **way):
                run = self.keldar_in(way, "B", "A", "/f", "/e", "/y")
                self.assertEqual(run.returncode, 0, run)
                self.assertIn(b"Skipping read-only file", run.stdout)
                self.assertEqual(sorted(os.listdir(self.share)), kept)
                for name in ("hidden.txt", "system.txt", "ro.txt"):
                    self.assertEqual(contents(os.path.join(self.share, name)), b"share's")
        with self.subTest(run="/f /e /y /r"):
            run = self.keldar_in(WAYS[0], "B", "A", "/f", "/e", "/y", "/r")
            self.assertEqual(run.returncode, 0, run)
            self.assertEqual(sorted(os.listdir(self.share)),
                             ["hidden.txt", "other.txt", "system.txt"])


if __name__ == "__main__":
    unittest.main()
