#!/usr/bin/env python3
"""Writes the rows of pick-sim's DOS_BUILDS (check/dos_heap.cc) from the
DOS builds at hand, so that no figure of theirs is copied by hand:

  dos_builds.py OUT.inc [NAME MAP PROBE]...

For each program NAME (PICK.EXE, PICK386.EXE): the heap's start, the end of
its BSS (__bss_end) in the link's MAP (wlink's or ld's), and the sizes of a
near pointer, a MenuEntry and a MenuPage, which check/dos_records_probe.cc,
compiled by the same compiler with the same flags, leaves as text in the
object file PROBE. The file is rewritten only when its text changes.
"""
import re
import sys

RECORDS = re.compile(rb"pick-records:(\d{5}),(\d{5}),(\d{5});")


def heap_start(path):
    """__bss_end of a link map: wlink's "seg:off ___bss_end", ld's "0x... __bss_end = ."."""
    with open(path, errors="replace") as f:
        text = f.read()
    m = re.search(r"^\s*[0-9a-fA-F]{4}:([0-9a-fA-F]{4})\s+___bss_end\b", text, re.M)
    if m is None:
        m = re.search(r"^\s*0x([0-9a-fA-F]+)\s+__bss_end = \.", text, re.M)
    if m is None:
        sys.exit("dos_builds.py: no __bss_end in " + path)
    return int(m.group(1), 16)


def records(path):
    with open(path, "rb") as f:
        found = RECORDS.findall(f.read())
    if len(found) != 1:
        sys.exit("dos_builds.py: %s holds %d record size texts, not one" % (path, len(found)))
    return [int(x) for x in found[0]]


def main():
    out, rest = sys.argv[1], sys.argv[2:]
    if len(rest) % 3 != 0:
        sys.exit(__doc__)
    rows = ["// Written by check/dos_builds.py from the DOS builds' link maps and\n"
            "// record probes. Do not edit.\n"]
    for i in range(0, len(rest), 3):
        name, link_map, probe = rest[i:i + 3]
        pointer, entry, page = records(probe)
        rows.append('{"%s", 0x%04X, %d, %d, %d},\n' % (name, heap_start(link_map), pointer, entry,
                                                       page))
    text = "".join(rows)
    try:
        with open(out) as f:
            if f.read() == text:
                return 0
    except OSError:
        pass
    with open(out, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
