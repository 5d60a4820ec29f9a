#!/usr/bin/env python3
"""Checks PICK.EXE's MZ header: a real MZ executable of at most 16 KiB, no
relocations, CS and SS at the PSP's segment (0xFFF0 relative to the load
segment), and a memory request that gives exactly one 64 KiB segment."""

import struct
import sys


def main(path):
    data = open(path, "rb").read()
    failures = []
    (magic, last_page, pages, relocations, header_paras, min_extra, max_extra, ss, sp,
     _checksum, ip, cs, _table, _overlay) = struct.unpack("<2s13H", data[:28])
    size = (pages - 1) * 512 + (last_page or 512)
    load_bytes = size - header_paras * 16
    checks = [
        (magic == b"MZ", "no MZ signature"),
        (len(data) <= 16384, "%d bytes, more than 16 KiB" % len(data)),
        (size == len(data), "header says %d bytes, the file has %d" % (size, len(data))),
        (relocations == 0, "%d relocations" % relocations),
        (cs == 0xFFF0 and ss == 0xFFF0, "CS %04X SS %04X, not the PSP's segment" % (cs, ss)),
        (ip == 0x100, "entry at %04X, not 0100" % ip),
        (sp >= 0xFF00 and sp % 2 == 0, "stack pointer %04X" % sp),
        (min_extra == max_extra, "minimum and maximum allocation differ"),
        (0x10 + (load_bytes + 15) // 16 + min_extra == 0x1000,
         "memory asked for is not one 64 KiB segment"),
    ]
    failures = [message for ok, message in checks if not ok]
    for message in failures:
        print("FAIL " + message)
    print("%s: %d bytes, %d paragraphs loaded, %d extra" % (path, len(data),
                                                            (load_bytes + 15) // 16, min_extra))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
