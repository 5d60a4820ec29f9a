#!/usr/bin/env python3
"""Checks the MZ header of a DOS build of pick.

  check_exe.py --kind 386 --limit BYTES PICK386.EXE
      at most BYTES, no relocations, CS and SS at the PSP's segment (0xFFF0
      relative to the load segment), entry at 0100h, and a memory request
      that gives exactly one 64 KiB segment
  check_exe.py --kind 8086 --limit BYTES PICK.EXE
      at most BYTES, a stack segment in the image's memory, and a memory
      request that DOS can meet with the image, its BSS and stack

The build sets each program's limit (platform/dos/CMakeLists.txt) and
passes it here.
"""

import argparse
import struct
import sys



def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--kind", choices=["386", "8086"], default="386")
    parser.add_argument("--limit", type=int, required=True, help="the most bytes the file may hold")
    parser.add_argument("exe")
    args = parser.parse_args()
    path = args.exe
    data = open(path, "rb").read()
    (magic, last_page, pages, relocations, header_paras, min_extra, max_extra, ss, sp,
     _checksum, ip, cs, _table, _overlay) = struct.unpack("<2s13H", data[:28])
    size = (pages - 1) * 512 + (last_page or 512)
    load_bytes = size - header_paras * 16
    load_paras = (load_bytes + 15) // 16
    limit = args.limit
    checks = [
        (magic == b"MZ", "no MZ signature"),
        (len(data) <= limit, "%d bytes, more than %d" % (len(data), limit)),
        (size == len(data), "header says %d bytes, the file has %d" % (size, len(data))),
    ]
    if args.kind == "386":
        checks += [
            (relocations == 0, "%d relocations" % relocations),
            (cs == 0xFFF0 and ss == 0xFFF0, "CS %04X SS %04X, not the PSP's segment" % (cs, ss)),
            (ip == 0x100, "entry at %04X, not 0100" % ip),
            (sp >= 0xFF00 and sp % 2 == 0, "stack pointer %04X" % sp),
            (min_extra == max_extra, "minimum and maximum allocation differ"),
            (0x10 + load_paras + min_extra == 0x1000,
             "memory asked for is not one 64 KiB segment"),
        ]
    else:
        # The start-up moves the stack to the top of the data segment; the
        # header's stack is the floor DOS must give beyond the image.
        checks += [
            (cs < load_paras and ip < load_bytes - cs * 16, "entry outside the image"),
            (ss * 16 + sp <= (load_paras + min_extra) * 16,
             "header stack %04X:%04X beyond the memory asked for" % (ss, sp)),
            (sp % 2 == 0 and sp > 0, "stack pointer %04X" % sp),
            (max_extra >= min_extra, "maximum allocation below the minimum"),
        ]
    failures = [message for ok, message in checks if not ok]
    for message in failures:
        print("FAIL " + message)
    print("%s: %d bytes, %d paragraphs loaded, %d extra, %d relocations"
          % (path, len(data), load_paras, min_extra, relocations))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
