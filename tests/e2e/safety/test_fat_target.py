"""A target whose file system holds no Unix modes (a FAT or exFAT stick): the
copies land with their data and time and the run goes on. On a FAT image
through fusefat where the machine has FUSE, and always with the mode call
made to fail as such file systems make it fail. Erases on such a stick: made,
and a file another process removes just before its erase warned about."""

import errno
import os
import shutil
import subprocess
import unittest

from safety_support import OLD_NS, WAYS, SafetyCase, contents, temporaries, write

BUILD = os.environ.get("KELDAR_BUILD", "")
SHIM = os.path.join(BUILD, "tests", "libfchmod_refused.so")
ERASING_SHIM = os.path.join(BUILD, "tests", "libvanishing_source.so")
NEW_NS = OLD_NS + 3600 * 10**9  # even seconds: FAT keeps two-second steps
FILES = {"a.txt": b"new a\n", "sub/b.txt": b"new b\n", "sub/deep/c.bin": bytes(range(256)) * 40,
         "empty.txt": b""}


class FatTargetTest(SafetyCase):

    unmount = None

    def tearDown(self):
        if self.unmount:
            subprocess.run(self.unmount, capture_output=True, timeout=30)
        super().tearDown()

    def fill(self, target):
        for rel, data in FILES.items():
            write(self.tree.path("A/" + rel), data, NEW_NS)
            os.chmod(self.tree.path("A/" + rel), 0o640)
        write(os.path.join(target, "a.txt"), b"old a, longer\n", OLD_NS)

    def check_landed(self, target, run, exact_time):
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertNotIn(b"Write error", run.stdout + run.stderr)
        for rel, data in FILES.items():
            path = os.path.join(target, rel)
            with open(path, "rb") as f:
                self.assertEqual(f.read(), data, rel)
            mtime = os.stat(path).st_mtime_ns
            if exact_time:
                self.assertEqual(mtime, NEW_NS, rel)
            else:
                self.assertLessEqual(abs(mtime - NEW_NS), 2 * 10**9, rel)

    def test_a_mode_the_file_system_refuses_is_no_error(self):
        self.assertTrue(os.path.exists(SHIM), SHIM)
        cases = [(err, way, mask) for err in (errno.EPERM, errno.ENOSYS, errno.EOPNOTSUPP)
                 for way in WAYS for mask in (0o022, 0o077, 0o277)]
        for err, way, mask in cases:
            with self.subTest(errno=errno.errorcode[err], mask=oct(mask), **way):
                target = self.tree.dir("B")
                self.fill(target)
                env = dict(way, LD_PRELOAD=SHIM, KELDAR_TEST_FCHMOD_ERRNO=str(err),
                           ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") +
                           ":verify_asan_link_order=0")
                run = self.keldar_in(env, "A", "B", "/s", "/y", mask=mask)
                self.check_landed(target, run, True)
                shutil.rmtree(target)

    def test_any_other_failure_of_the_mode_call_still_fails_the_copy(self):
        target = self.tree.dir("B")
        self.fill(target)
        env = dict(LD_PRELOAD=SHIM, KELDAR_TEST_FCHMOD_ERRNO=str(errno.EIO),
                   ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0")
        # A mask that takes the owner write bit: the mode is set after the
        # file is made.
        run = self.keldar_in(env, "A", "B", "/s", "/y", mask=0o277)
        self.assertNotEqual(run.returncode, 0)
        with open(os.path.join(target, "a.txt"), "rb") as f:
            self.assertEqual(f.read(), b"old a, longer\n")

    def mount_fat(self):
        """A fresh FAT16 image mounted at B through fusefat; None when this
        machine cannot."""
        tools = [shutil.which(t) for t in ("fusefat", "mkfs.fat", "fusermount")]
        if not all(tools) or not os.path.exists("/dev/fuse"):
            return None
        image = self.tree.path("fat.img")
        with open(image, "wb") as f:
            f.truncate(16 << 20)
        if subprocess.run([tools[1], "-F", "16", image], capture_output=True).returncode != 0:
            return None
        target = self.tree.dir("B")
        if subprocess.run([tools[0], "-o", "rw+", image, target], capture_output=True,
                          timeout=30).returncode != 0:
            return None
        if not os.path.ismount(target):
            return None
        self.unmount = [tools[2], "-u", target]
        return target

    def test_a_fat_stick_is_a_target(self):
        target = self.mount_fat()
        if target is None:
            self.skipTest("no FUSE or fusefat here (the mode call test covers the copy)")
        for way in WAYS:
            with self.subTest(**way):
                for entry in os.listdir(target):
                    path = os.path.join(target, entry)
                    shutil.rmtree(path) if os.path.isdir(path) else os.unlink(path)
                self.fill(target)
                self.check_landed(target, self.keldar_in(way, "A", "B", "/s", "/y"), False)
                # The compare suits such sticks: nothing is copied again.
                same = self.keldar_in(way, "A", "B", "/s", "/i")
                self.assertIn(b"File(s) specified are the same", same.stdout, same.stdout)

    def test_erases_on_a_fat_stick(self):
        target = self.mount_fat()
        if target is None:
            self.skipTest("no FUSE or fusefat here")
        self.assertTrue(os.path.exists(ERASING_SHIM), ERASING_SHIM)
        self.tree.dir("A")
        warning = b"\nWarning: C:\\B\\f.txt changed during the run\n"
        # (what another process does just before the erase, f.txt after). A
        # file rewritten then is left to the local tests: fusefat itself
        # stalls on removing a file rewritten in place.
        cases = [("nothing", None), ("removed", None)]
        for how, expected in cases:
            for way in WAYS:
                with self.subTest(how, **way):
                    write(os.path.join(target, "f.txt"), b"only on the stick\n", OLD_NS)
                    env = dict(LD_PRELOAD=ERASING_SHIM,
                               KELDAR_TEST_ERASING=os.path.join(target, "f.txt"),
                               KELDAR_TEST_ERASING_HOW=how,
                               ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") +
                               ":verify_asan_link_order=0")
                    run = self.keldar_in(way, "A", "B", "/f", "/e", "/y", env=env)
                    self.assertEqual(run.returncode, 0, run.stderr)
                    erased = b"... file C:\\B\\f.txt erased\n" in run.stdout
                    self.assertEqual(erased, how == "nothing", run.stdout)
                    self.assertEqual(warning in run.stdout, how != "nothing", run.stdout)
                    path = os.path.join(target, "f.txt")
                    found = contents(path) if os.path.exists(path) else None
                    self.assertEqual(found, expected)
                    self.assertEqual(temporaries(target), [])
                    if found is not None:
                        os.unlink(path)


if __name__ == "__main__":
    unittest.main()
