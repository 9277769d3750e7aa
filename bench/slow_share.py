#!/usr/bin/python3
"""A folder that does not answer, as a share that hangs: every look below the mount point waits
until the file RELEASE exists, then it lists backup/ as a plain folder of two backup files.
   slow_share.py MOUNTPOINT RELEASE      (python3-fusepy; runs in the foreground until unmounted)
Used by scripts/bench-file-look.sh."""
import errno, os, stat, sys, time
from fusepy import FUSE, Operations, FuseOSError

class SlowShare(Operations):
    def __init__(self, release):
        self.release = release
        now = time.time()
        self.files = {"exp1219.dmp": (4096, now - 60), "exp1218.dmp": (4096, now - 86400)}

    def _wait(self):
        while not os.path.exists(self.release):
            time.sleep(0.05)

    def getattr(self, path, fh=None):
        if path == "/":
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2)  # the mount point answers
        self._wait()
        name = path[1:]
        if name == "backup":
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2)
        if name.startswith("backup/") and name[7:] in self.files:
            size, t = self.files[name[7:]]
            return dict(st_mode=stat.S_IFREG | 0o644, st_nlink=1, st_size=size, st_mtime=t, st_atime=t, st_ctime=t)
        raise FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        self._wait()
        if path == "/":
            return [".", "..", "backup"]
        if path == "/backup":
            return [".", ".."] + list(self.files)
        raise FuseOSError(errno.ENOENT)

if __name__ == "__main__":
    FUSE(SlowShare(sys.argv[2]), sys.argv[1], foreground=True, nothreads=False, allow_other=True)
