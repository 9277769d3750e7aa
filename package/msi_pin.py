#!/usr/bin/env python3
"""The codes and times of a Windows Installer package that its tools leave random or set to the
moment of the build, made to follow from what is built instead.

  msi_pin.py product-code UPGRADECODE VERSION
      the product code of that version: a name-based (SHA-1) UUID in the UpgradeCode's namespace
  msi_pin.py pin MSI EPOCH UPGRADECODE
      rewrites MSI's fields where they are: the summary's times become EPOCH, every cabinet's file times too (as
      local times of China, UTC+8), the compound file's own times 0, and then the package code a
      name-based UUID of the SHA-256 of the whole file with that code still all zeros; prints it

Only fields of a fixed size are rewritten, in the sectors where they are: the file keeps its
layout, every other byte stays as the tools wrote it. Everything is read and checked before
anything is written, and the result replaces the file whole: a file that is not what the tools
write (a broken sector chain, a cabinet of another version, no summary) gives an error and stays
as it was, byte for byte. Standard library only.
"""
import datetime
import hashlib
import os
import struct
import sys
import uuid

CFB_SIGNATURE = bytes.fromhex("d0cf11e0a1b11ae1")
END_OF_CHAIN_LIMIT = 0xFFFFFFFA  # values from here up are markers, not sector numbers
END_OF_CHAIN = 0xFFFFFFFE
HEADER_SIZE = 512
# (major version, sector size shift): the two layouts there are.
LAYOUTS = {(3, 9), (4, 12)}
STREAM, ROOT = 2, 5

SUMMARY_STREAM = "\x05SummaryInformation"
SUMMARY_FMTID = uuid.UUID("f29f85e0-4ff9-1068-ab91-08002b27b3d9").bytes_le
PID_REVNUMBER = 9  # the package code
PID_EDITTIME = 10  # a duration, not a date
PID_DATES = (11, 12, 13)  # last printed, created, last saved
VT_LPSTR, VT_FILETIME = 0x1E, 0x40
PLACEHOLDER_CODE = "{00000000-0000-0000-0000-000000000000}"

FILETIME_UNIX_EPOCH = 116444736000000000  # 1970-01-01 in 100 ns units since 1601-01-01
# Cabinets, like zips, hold local times without a zone; the sites are in China (no daylight saving).
DOS_TIME_OFFSET = datetime.timedelta(hours=8)


class Fault(Exception):
    pass


def unpack(fmt, data, at, what):
    """struct.unpack_from, with a Fault when the field lies outside data."""
    if at < 0 or at + struct.calcsize(fmt) > len(data):
        raise Fault("%s beyond the end of its data" % what)
    return struct.unpack_from(fmt, data, at)


class CompoundFile:
    """The sectors of an OLE compound file, read and written in place."""

    def __init__(self, data):
        self.data = data
        if data[:8] != CFB_SIGNATURE:
            raise Fault("not a compound file")
        if len(data) < HEADER_SIZE:
            raise Fault("a compound file header cut short (%d bytes)" % len(data))
        self.major, byte_order, sector_shift, mini_shift = struct.unpack_from("<HHHH", data, 26)
        if byte_order != 0xFFFE or (self.major, sector_shift) not in LAYOUTS or mini_shift != 6:
            raise Fault("a compound file of an unknown layout (version %d, sectors of 2^%d bytes)"
                        % (self.major, sector_shift))
        self.sector_size = 1 << sector_shift
        self.mini_size = 1 << mini_shift
        (fat_count, dir_start, self.cutoff, minifat_start, _minifat_count, difat_start,
         _difat_count) = struct.unpack_from("<I I 4x I I I I I", data, 44)
        difat = list(struct.unpack_from("<109I", data, 76))
        seen = set()
        sector = difat_start
        while sector < END_OF_CHAIN_LIMIT:
            if sector in seen:
                raise Fault("a loop in the DIFAT")
            if len(seen) >= len(data) // self.sector_size:
                raise Fault("a DIFAT longer than the file")
            seen.add(sector)
            entries = self._words(sector)
            difat += entries[:-1]
            sector = entries[-1]
        self.fat = []
        for sector in [s for s in difat if s < END_OF_CHAIN_LIMIT][:fat_count]:
            self.fat += self._words(sector)
        self.dir_sectors = self.chain(dir_start)
        self.minifat = []
        for sector in self.chain(minifat_start):
            self.minifat += self._words(sector)
        self.entries = [self._entry(i) for i in range(len(self.dir_sectors) * self.sector_size // 128)]
        if not self.entries or self.entries[0]["type"] != ROOT:
            raise Fault("a directory without its root entry")
        self.ministream = self.chain(self.entries[0]["start"])

    def _offset(self, sector):
        offset = (sector + 1) * self.sector_size
        if offset + self.sector_size > len(self.data):
            raise Fault("sector %d beyond the end of the file" % sector)
        return offset

    def _words(self, sector):
        return list(struct.unpack_from("<%dI" % (self.sector_size // 4), self.data, self._offset(sector)))

    def chain(self, start, table=None):
        table = self.fat if table is None else table
        sectors = []
        sector = start
        while sector < END_OF_CHAIN_LIMIT:
            if sector >= len(table):
                raise Fault("a sector chain past the end of its table (sector %d)" % sector)
            if len(sectors) >= len(table):
                raise Fault("a loop in a sector chain (at sector %d)" % sector)
            sectors.append(sector)
            sector = table[sector]
        if sectors and sector != END_OF_CHAIN:
            raise Fault("a sector chain ending in 0x%08X instead of its end mark" % sector)
        return sectors

    def entry_offset(self, index):
        per_sector = self.sector_size // 128
        return self._offset(self.dir_sectors[index // per_sector]) + (index % per_sector) * 128

    def _entry(self, index):
        at = self.entry_offset(index)
        name_length = struct.unpack_from("<H", self.data, at + 64)[0]
        name = bytes(self.data[at:at + max(0, min(name_length, 64) - 2)]).decode("utf-16-le", "replace")
        size = struct.unpack_from("<Q", self.data, at + 120)[0]
        if self.major == 3:
            size &= 0xFFFFFFFF  # version 3 files may leave anything in the high half
        return {"index": index, "name": name, "type": self.data[at + 66],
                "start": struct.unpack_from("<I", self.data, at + 116)[0], "size": size}

    def streams(self):
        return [e for e in self.entries if e["type"] == STREAM]

    def _spans(self, entry):
        """(file offset, length) pieces of a stream's bytes, in order."""
        size = entry["size"]
        if size < self.cutoff:
            unit, sectors = self.mini_size, self.chain(entry["start"], self.minifat)
        else:
            unit, sectors = self.sector_size, self.chain(entry["start"])
        spans = []
        for n, sector in enumerate(sectors):
            length = min(unit, size - n * unit)
            if length <= 0:
                break
            if unit == self.mini_size:
                at = sector * unit
                if at // self.sector_size >= len(self.ministream):
                    raise Fault("stream %r has a mini sector past the end of the mini stream" % entry["name"])
                offset = self._offset(self.ministream[at // self.sector_size]) + at % self.sector_size
            else:
                offset = self._offset(sector)
            spans.append((offset, length))
        if sum(length for _, length in spans) != size:
            raise Fault("stream %r is shorter than its size" % entry["name"])
        return spans

    def read(self, entry):
        return b"".join(bytes(self.data[o:o + n]) for o, n in self._spans(entry))

    def write(self, entry, content):
        if len(content) != entry["size"]:
            raise Fault("stream %r would change its size" % entry["name"])
        pos = 0
        for offset, length in self._spans(entry):
            self.data[offset:offset + length] = content[pos:pos + length]
            pos += length

    def zero_entry_times(self):
        for entry in self.entries:
            if entry["type"] != 0:
                at = self.entry_offset(entry["index"])
                self.data[at + 100:at + 116] = bytes(16)


def filetime(epoch):
    return FILETIME_UNIX_EPOCH + epoch * 10_000_000


def dos_date_time(epoch):
    local = datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=epoch) + DOS_TIME_OFFSET
    local = max(local, datetime.datetime(1980, 1, 1))
    if local.year > 2107:
        raise Fault("a time after 2107, which a cabinet cannot hold")
    date = (local.year - 1980) << 9 | local.month << 5 | local.day
    time = local.hour << 11 | local.minute << 5 | local.second // 2
    return date, time


def pin_cabinet(cab, epoch):
    """Every file's date and time in a cabinet (they are outside its data checksums)."""
    cab = bytearray(cab)
    files_at, = unpack("<I", cab, 16, "a cabinet's header")
    minor, major = unpack("<BB", cab, 24, "a cabinet's header")
    file_count, _flags = unpack("<HH", cab, 28, "a cabinet's header")
    if (major, minor) != (1, 3):
        raise Fault("a cabinet of version %d.%d" % (major, minor))
    date, time = dos_date_time(epoch)
    at = files_at
    for _ in range(file_count):
        if at + 16 > len(cab):
            raise Fault("a cabinet's file list beyond its end")
        struct.pack_into("<HH", cab, at + 10, date, time)
        end = cab.find(0, at + 16)
        if end < 0:
            raise Fault("a cabinet's file name without its end")
        at = end + 1
    return bytes(cab)


class SummaryInformation:
    """The one property set of the summary stream: where each property's value is."""

    def __init__(self, stream):
        self.stream = bytearray(stream)
        what = "the summary"
        byte_order, = unpack("<H", stream, 0, what)
        sets, = unpack("<I", stream, 24, what)
        if byte_order != 0xFFFE or sets < 1 or stream[28:44] != SUMMARY_FMTID:
            raise Fault("not a summary information stream")
        self.section, = unpack("<I", stream, 44, what)
        count, = unpack("<I", stream, self.section + 4, what)
        self.values = {}
        for n in range(count):
            pid, offset = unpack("<II", stream, self.section + 8 + 8 * n, what)
            at = self.section + offset
            vtype, = unpack("<H", stream, at, "summary property %d" % pid)
            self.values[pid] = (vtype, at + 4)

    def set_filetime(self, pid, value):
        if pid in self.values:
            vtype, at = self.values[pid]
            if vtype != VT_FILETIME:
                raise Fault("summary property %d is not a time" % pid)
            unpack("<Q", self.stream, at, "summary property %d" % pid)
            if not 0 <= value < 1 << 64:
                raise Fault("a time before 1601")
            struct.pack_into("<Q", self.stream, at, value)

    def set_code(self, code):
        vtype, at = self.values.get(PID_REVNUMBER, (None, 0))
        if vtype != VT_LPSTR:
            raise Fault("the summary has no package code")
        length, = unpack("<I", self.stream, at, "the package code")
        text = code.encode("ascii") + b"\0"
        if length != len(text) or at + 4 + length > len(self.stream):
            raise Fault("the package code is not a braced GUID")
        self.stream[at + 4:at + 4 + length] = text


def braced(code):
    return "{%s}" % str(code).upper()


def product_code(upgrade_code, version):
    return braced(uuid.uuid5(uuid.UUID(upgrade_code), "ProductCode " + version))


def pin(path, epoch, upgrade_code):
    with open(path, "rb") as f:
        cfb = CompoundFile(bytearray(f.read()))
    cfb.zero_entry_times()
    summary_entry = None
    for entry in cfb.streams():
        if entry["name"] == SUMMARY_STREAM:
            summary_entry = entry
        elif entry["size"] >= 36:
            content = cfb.read(entry)
            if content[:4] == b"MSCF":
                cfb.write(entry, pin_cabinet(content, epoch))
    if summary_entry is None:
        raise Fault("no summary information stream")
    summary = SummaryInformation(cfb.read(summary_entry))
    for pid in PID_DATES:
        summary.set_filetime(pid, filetime(epoch))
    summary.set_filetime(PID_EDITTIME, 0)
    summary.set_code(PLACEHOLDER_CODE)
    cfb.write(summary_entry, bytes(summary.stream))
    digest = hashlib.sha256(cfb.data).hexdigest()
    code = braced(uuid.uuid5(uuid.UUID(upgrade_code), "PackageCode sha256:" + digest))
    summary.set_code(code)
    cfb.write(summary_entry, bytes(summary.stream))
    replace(path, cfb.data)
    return code


def replace(path, data):
    """The file's new bytes, put in its place whole: a failed write leaves the old file."""
    new = path + ".pinning"
    try:
        with open(new, "wb") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
        os.chmod(new, os.stat(path).st_mode & 0o7777)
        os.replace(new, path)
    except BaseException:
        if os.path.exists(new):
            os.remove(new)
        raise


def main(argv):
    try:
        if len(argv) == 4 and argv[1] == "product-code":
            print(product_code(argv[2], argv[3]))
        elif len(argv) == 5 and argv[1] == "pin":
            print(pin(argv[2], int(argv[3]), argv[4]))
        else:
            print(__doc__.strip(), file=sys.stderr)
            return 2
    except (Fault, ValueError, OSError, struct.error) as e:
        print("msi_pin.py: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
