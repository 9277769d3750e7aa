#!/usr/bin/env python3
"""package/msi_pin.py against small packages made here: a sound one is pinned, and each malformed
one is refused with the tool's own error and left as it was, byte for byte."""
import io
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import uuid
from contextlib import redirect_stderr

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, "..", "..", "package", "msi_pin.py")
sys.path.insert(0, os.path.dirname(TOOL))
import msi_pin  # noqa: E402

UPGRADE = "{6B1E0B6C-5D44-4F4A-9A51-3C2D7E1F0A11}"
EPOCH = 1766000000  # 2025-12-17
SECTOR = 512
FREE, END = 0xFFFFFFFF, 0xFFFFFFFE
FAT_SECTOR = 0xFFFFFFFD


def summary_stream(code_type=0x1E):
    """A summary property set: the package code (placeholder) and three times."""
    code = b"{00000000-0000-0000-0000-000000000000}\0"
    values = [(9, struct.pack("<HHI", code_type, 0, len(code)) + code + b"\0"),
              (10, struct.pack("<HHQ", 0x40, 0, 0)),
              (12, struct.pack("<HHQ", 0x40, 0, 1)),
              (13, struct.pack("<HHQ", 0x40, 0, 2))]
    table, body = b"", b""
    at = 8 + 8 * len(values)
    for pid, value in values:
        table += struct.pack("<II", pid, at + len(body))
        body += value
    section = struct.pack("<II", 8 + len(table) + len(body), len(values)) + table + body
    head = struct.pack("<HHI16sI", 0xFFFE, 0, 0x00020006, bytes(16), 1)
    head += msi_pin.SUMMARY_FMTID + struct.pack("<I", 48)
    return head + section


def cabinet(size=4600):
    """A cabinet of version 1.3 with two files, padded to size (over the mini stream's cutoff)."""
    files = b""
    for name in (b"a.exe", b"b.txt"):
        files += struct.pack("<IIHHHH", 10, 0, 0, 0x1111, 0x2222, 0x20) + name + b"\0"
    folder = struct.pack("<IHH", 36 + 8 + len(files), 1, 0)
    head = b"MSCF" + struct.pack("<IIIIIBBHHHHH", 0, size, 0, 36 + 8, 0, 3, 1, 1, 2, 0, 0, 0)
    cab = head + folder + files
    return cab + bytes(size - len(cab))


def entry(name, kind, start, size, left=FREE, right=FREE, child=FREE):
    raw = name.encode("utf-16-le") + b"\0\0"
    return (raw.ljust(64, b"\0") + struct.pack("<HBB", len(raw), kind, 1)
            + struct.pack("<III", left, right, child) + bytes(16) + bytes(4)
            + struct.pack("<QQ", 0x01D0000000000000, 0x01D0000000000001)  # times the pin sets to 0
            + struct.pack("<IQ", start, size))


def package(summary_name=msi_pin.SUMMARY_STREAM, summary=None, cab=None):
    """A version 3 compound file: FAT, directory, mini FAT, the mini stream holding the summary,
    then the cabinet in sectors of its own. Returns its bytes and where things are."""
    summary = summary_stream() if summary is None else summary
    cab = cabinet() if cab is None else cab
    mini_sectors = -(-len(summary) // 64)
    ministream = summary.ljust(SECTOR * -(-mini_sectors * 64 // SECTOR), b"\0")
    ms_count = len(ministream) // SECTOR
    cab_count = -(-len(cab) // SECTOR)
    ms_first, cab_first = 3, 3 + ms_count
    fat = [FAT_SECTOR, END, END]
    fat += [ms_first + i + 1 for i in range(ms_count - 1)] + [END]
    fat += [cab_first + i + 1 for i in range(cab_count - 1)] + [END]
    fat += [FREE] * (128 - len(fat))
    minifat = [i + 1 for i in range(mini_sectors - 1)] + [END]
    minifat += [FREE] * (128 - len(minifat))
    directory = (entry("Root Entry", 5, ms_first, len(ministream), child=1)
                 + entry(summary_name, 2, 0, len(summary), right=2)
                 + entry("Cabinet", 2, cab_first, len(cab))
                 + bytes(128))
    header = (msi_pin.CFB_SIGNATURE + bytes(16) + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6)
              + bytes(6) + struct.pack("<IIIIIIII", 0, 1, 1, 0, 4096, 2, 1, END) + struct.pack("<I", 0)
              + struct.pack("<I", 0) + struct.pack("<108I", *([FREE] * 108)))
    data = (header + struct.pack("<128I", *fat) + directory + struct.pack("<128I", *minifat)
            + ministream + cab.ljust(cab_count * SECTOR, b"\0"))
    where = {"fat": SECTOR, "dir": 2 * SECTOR, "minifat": 3 * SECTOR, "ministream": (ms_first + 1) * SECTOR,
             "cab": (cab_first + 1) * SECTOR, "cab_first": cab_first, "cab_count": cab_count}
    return bytearray(data), where


def patch(data, at, fmt, *values):
    struct.pack_into(fmt, data, at, *values)
    return data


def fat_entry(where, sector):
    return where["fat"] + 4 * sector


def summary_at(where):
    return where["ministream"]


def summary_with(change):
    s = bytearray(summary_stream())
    change(s)
    return bytes(s)


# (what is wrong, how the file is made, words of the error it must give)
def malformed():
    def made(change, **kwargs):
        data, where = package(**kwargs)
        change(data, where)
        return bytes(data)

    cab_last = lambda w: w["cab_first"] + w["cab_count"] - 1  # noqa: E731
    return [
        ("a header cut short", package()[0][:300], "header cut short"),
        ("no compound file at all", b"PK\3\4" + bytes(600), "not a compound file"),
        ("a version 3 file with 4096-byte sectors",
         made(lambda d, w: patch(d, 30, "<H", 12)), "unknown layout"),
        ("sectors of 2^40 bytes", made(lambda d, w: patch(d, 30, "<H", 40)), "unknown layout"),
        ("the wrong byte order", made(lambda d, w: patch(d, 28, "<H", 0xFEFF)), "unknown layout"),
        ("a loop in the cabinet's sector chain",
         made(lambda d, w: patch(d, fat_entry(w, cab_last(w)), "<I", w["cab_first"])), "loop in a sector chain"),
        ("a sector chain that points back at itself",
         made(lambda d, w: patch(d, fat_entry(w, w["cab_first"]), "<I", w["cab_first"])), "loop in a sector chain"),
        ("a chain past the end of the file",
         made(lambda d, w: (patch(d, fat_entry(w, cab_last(w) - 1), "<I", 100), patch(d, fat_entry(w, 100), "<I", END))),
         "beyond the end of the file"),
        ("a chain past the end of the FAT",
         made(lambda d, w: patch(d, fat_entry(w, w["cab_first"]), "<I", 5000)), "past the end of its table"),
        ("a chain ending in a free sector",
         made(lambda d, w: patch(d, fat_entry(w, cab_last(w)), "<I", FREE)), "instead of its end mark"),
        ("the file cut in the middle of the cabinet", package()[0][:-3 * SECTOR], "beyond the end of the file"),
        ("a stream longer than its chain",
         made(lambda d, w: patch(d, w["dir"] + 2 * 128 + 120, "<Q", 9000)), "shorter than its size"),
        ("a loop in the DIFAT",  # the DIFAT's one sector names itself as the next
         made(lambda d, w: (patch(d, 68, "<II", cab_last(w), 1),
                            patch(d, (cab_last(w) + 2) * SECTOR - 4, "<I", cab_last(w)))), "loop in the DIFAT"),
        ("a mini sector past the mini stream",
         made(lambda d, w: (patch(d, w["dir"] + 128 + 116, "<I", 40), patch(d, w["minifat"] + 4 * 40, "<I", END))),
         "past the end of the mini stream"),
        ("a directory without its root",
         made(lambda d, w: patch(d, w["dir"] + 66, "<B", 1)), "without its root entry"),
        ("a cabinet of version 1.4", made(lambda d, w: patch(d, w["cab"] + 24, "<B", 4)), "cabinet of version 1.4"),
        ("a cabinet of version 2.3", made(lambda d, w: patch(d, w["cab"] + 25, "<B", 2)), "cabinet of version 2.3"),
        ("a cabinet's file list beyond its end",
         made(lambda d, w: patch(d, w["cab"] + 16, "<I", 0x7FFFFFF0)), "file list beyond its end"),
        ("a cabinet's file name without its end",
         made(lambda d, w: None, cab=cabinet()[:82] + b"x" * (4600 - 82)),  # the second name runs on
         "file name without its end"),
        ("no summary stream", made(lambda d, w: None, summary_name="\x05Summary"), "no summary information"),
        ("a summary that is no property set",
         made(lambda d, w: None, summary=summary_with(lambda s: patch(s, 0, "<H", 0))), "not a summary"),
        ("a summary whose section lies past its end",
         made(lambda d, w: None, summary=summary_with(lambda s: patch(s, 44, "<I", 5000))), "the summary beyond"),
        ("a summary property past its end",
         made(lambda d, w: None, summary=summary_with(lambda s: patch(s, 48 + 8 + 4, "<I", 4000))),
         "summary property 9 beyond"),
        ("a package code that is no text",
         made(lambda d, w: None, summary=summary_stream(code_type=0x40)), "no package code"),
    ]


class PinTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.dir.name, "p.msi")

    def tearDown(self):
        self.dir.cleanup()

    def write(self, data):
        with open(self.path, "wb") as f:
            f.write(data)

    def read(self):
        with open(self.path, "rb") as f:
            return f.read()

    def test_a_sound_package_is_pinned_in_place(self):
        data, where = package()
        self.write(bytes(data))
        code = msi_pin.pin(self.path, EPOCH, UPGRADE)
        pinned = self.read()
        self.assertEqual(len(pinned), len(data))
        self.assertRegex(code, r"^\{[0-9A-F-]{36}\}$")
        cfb = msi_pin.CompoundFile(bytearray(pinned))
        summary = cfb.read(cfb.streams()[0])
        self.assertIn(code.encode("ascii"), summary)
        for pid in (12, 13):
            vtype, at = msi_pin.SummaryInformation(summary).values[pid]
            self.assertEqual(struct.unpack_from("<Q", summary, at)[0], msi_pin.filetime(EPOCH))
        cab = pinned[where["cab"]:where["cab"] + 200]
        date, time = msi_pin.dos_date_time(EPOCH)
        self.assertEqual(cab.count(struct.pack("<HH", date, time)), 2)
        self.assertEqual(pinned[where["dir"] + 100:where["dir"] + 116], bytes(16))
        # Only the pinned fields moved, and a second pin changes nothing.
        changed = sum(a != b for a, b in zip(data, pinned))
        self.assertLess(changed, 100)
        msi_pin.pin(self.path, EPOCH, UPGRADE)
        self.assertEqual(self.read(), pinned)
        self.assertEqual(os.listdir(self.dir.name), ["p.msi"])

    def test_malformed_packages_are_refused_and_left_as_they_were(self):
        for name, data, words in malformed():
            with self.subTest(name):
                self.write(data)
                with self.assertRaises(msi_pin.Fault) as caught:
                    msi_pin.pin(self.path, EPOCH, UPGRADE)
                self.assertIn(words, str(caught.exception))
                self.assertEqual(self.read(), data)
                self.assertEqual(os.listdir(self.dir.name), ["p.msi"])

    def test_the_command_says_why_and_fails(self):
        data = malformed()[5][1]  # the loop in the cabinet's chain
        self.write(data)
        run = subprocess.run([sys.executable, TOOL, "pin", self.path, str(EPOCH), UPGRADE],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stdout, "")
        self.assertRegex(run.stderr, r"^msi_pin\.py: a loop in a sector chain")
        self.assertEqual(self.read(), data)

    def test_a_failed_replace_leaves_the_old_file(self):
        data, _ = package()
        self.write(bytes(data))
        real = msi_pin.os.replace

        def fail(src, dst):
            raise OSError("no room")
        msi_pin.os.replace = fail
        try:
            with self.assertRaises(OSError):
                msi_pin.pin(self.path, EPOCH, UPGRADE)
        finally:
            msi_pin.os.replace = real
        self.assertEqual(self.read(), bytes(data))
        self.assertEqual(os.listdir(self.dir.name), ["p.msi"])

    def test_times_a_cabinet_cannot_hold(self):
        data, _ = package()
        self.write(bytes(data))
        with self.assertRaises(msi_pin.Fault):
            msi_pin.pin(self.path, 4354819200, UPGRADE)  # 2108-01-01
        self.assertEqual(self.read(), bytes(data))


if __name__ == "__main__":
    unittest.main(verbosity=2)
