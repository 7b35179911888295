#!/usr/bin/env python3
"""Sets the times and the package code in an MSI package's summary information, in place.

wixl writes the time of the build and a random package code there, so two builds of the same
sources differ. This overwrites the creation, last-saved and last-printed times (those
present) with the given Unix time and the package code with the given one, without moving a
byte of anything else: the values have a fixed size, so the compound file around them stays
as it is.

    msi-summary.py PACKAGE.msi UNIX_TIME {PACKAGE-CODE}

Exits 1, with a message and the package untouched, on anything it does not understand.
"""
import re
import struct
import sys

SUMMARY_NAME = "\x05SummaryInformation"
PID_REVNUMBER = 9  # the package code
PID_TIMES = (11, 12, 13)  # last printed, created, last saved
VT_LPSTR = 30
VT_FILETIME = 64
FREE_OR_END = 0xFFFFFFFA  # sector numbers from here up mark ends and special sectors


class Refusal(Exception):
    pass


def u32(data, offset):
    return struct.unpack_from("<I", data, offset)[0]


class CompoundFile:
    """The little of a compound file that finds one stream's bytes in the file."""

    def __init__(self, data):
        if data[:8] != bytes.fromhex("D0CF11E0A1B11AE1"):
            raise Refusal("not a compound file")
        self.data = data
        self.sector_size = 1 << struct.unpack_from("<H", data, 0x1E)[0]
        self.mini_size = 1 << struct.unpack_from("<H", data, 0x20)[0]
        self.mini_cutoff = u32(data, 0x38)
        fat_sectors = [u32(data, 0x4C + 4 * i) for i in range(109)]
        difat, difat_count = u32(data, 0x44), u32(data, 0x48)
        for _ in range(difat_count):
            base = self.offset(difat)
            per_sector = self.sector_size // 4 - 1
            fat_sectors += [u32(data, base + 4 * i) for i in range(per_sector)]
            difat = u32(data, base + 4 * per_sector)
        self.fat = self.table(fat_sectors[: u32(data, 0x2C)])
        self.minifat = self.table(self.chain(u32(data, 0x3C)))
        self.entries = b"".join(self.sector(s) for s in self.chain(u32(data, 0x30)))

    def offset(self, sector):
        offset = (sector + 1) * self.sector_size
        if sector >= FREE_OR_END or offset + self.sector_size > len(self.data):
            raise Refusal(f"sector {sector} lies outside the file")
        return offset

    def sector(self, sector):
        return self.data[self.offset(sector) : self.offset(sector) + self.sector_size]

    def table(self, sectors):
        raw = b"".join(self.sector(s) for s in sectors)
        return list(struct.unpack(f"<{len(raw) // 4}I", raw))

    def chain(self, start, table=None):
        table = self.fat if table is None else table
        sectors = []
        while start < FREE_OR_END:
            if start >= len(table) or len(sectors) > len(table):
                raise Refusal("a broken sector chain")
            sectors.append(start)
            start = table[start]
        return sectors

    def entry(self, wanted):
        """(start sector, size) of the directory entry named wanted; the root entry is 0."""
        for index in range(len(self.entries) // 128):
            raw = self.entries[128 * index : 128 * (index + 1)]
            length = struct.unpack_from("<H", raw, 0x40)[0]
            name = raw[: max(length - 2, 0)].decode("utf-16-le", "replace")
            if (wanted is None and index == 0) or (wanted is not None and name == wanted):
                return u32(raw, 0x74), u32(raw, 0x78)
        raise Refusal(f"no {wanted!r} stream")

    def stream_offsets(self, name):
        """The file offset of each byte of the named stream, in order."""
        start, size = self.entry(name)
        if size >= self.mini_cutoff:
            places = [self.offset(s) for s in self.chain(start)]
            unit = self.sector_size
        else:
            root_start, _ = self.entry(None)
            container = [self.offset(s) for s in self.chain(root_start)]
            places = []
            for mini in self.chain(start, self.minifat):
                position = mini * self.mini_size
                places.append(container[position // self.sector_size] + position % self.sector_size)
            unit = self.mini_size
        offsets = [place + i for place in places for i in range(unit)]
        if len(offsets) < size:
            raise Refusal(f"the {name!r} stream is shorter than its entry says")
        return offsets[:size]


def patched_summary(stream, filetime, package_code):
    """The summary information stream with the times and the package code replaced."""
    stream = bytearray(stream)
    if len(stream) < 48 or struct.unpack_from("<H", stream, 0)[0] != 0xFFFE:
        raise Refusal("the summary information is not a property set")
    section = u32(stream, 44)
    count = u32(stream, section + 4)
    found = set()
    for i in range(count):
        pid, where = struct.unpack_from("<II", stream, section + 8 + 8 * i)
        at = section + where
        kind = u32(stream, at)
        if pid in PID_TIMES and kind == VT_FILETIME:
            struct.pack_into("<Q", stream, at + 4, filetime)
            found.add(pid)
        elif pid == PID_REVNUMBER and kind == VT_LPSTR:
            length = u32(stream, at + 4)
            value = package_code.encode("ascii") + b"\0"
            if length != len(value):
                raise Refusal(f"the package code takes {length} bytes, not {len(value)}")
            stream[at + 8 : at + 8 + length] = value
            found.add(pid)
    if PID_REVNUMBER not in found:
        raise Refusal("the summary information has no package code")
    return bytes(stream)


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    path, unix_time, package_code = argv[1], argv[2], argv[3]
    if not re.fullmatch(r"\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}", package_code):
        print(f"msi-summary: {package_code!r} is not a package code", file=sys.stderr)
        return 2
    if not unix_time.isdigit():
        print(f"msi-summary: {unix_time!r} is not a Unix time", file=sys.stderr)
        return 2
    # FILETIME: 100-nanosecond steps since 1601-01-01 UTC.
    filetime = (int(unix_time) + 11644473600) * 10_000_000
    with open(path, "rb") as f:
        data = bytearray(f.read())
    try:
        offsets = CompoundFile(bytes(data)).stream_offsets(SUMMARY_NAME)
        summary = patched_summary(bytes(data[o] for o in offsets), filetime, package_code)
    except (Refusal, struct.error, IndexError) as e:
        print(f"msi-summary: {path}: {e}", file=sys.stderr)
        return 1
    for offset, byte in zip(offsets, summary):
        data[offset] = byte
    with open(path, "r+b") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
