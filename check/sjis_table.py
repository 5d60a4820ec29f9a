#!/usr/bin/env python3
"""Writes the Unicode to Shift-JIS table of pick-sim --to-dos as C++ rows.

Taken from Python's own codecs: JIS X 0208 as shift_jis has it first, then
what cp932 adds that a PC-9800 shows: the NEC special characters of row 13
(circled numbers, Roman numerals, ...) and the full-width forms that Windows
writes for the wave dash, the minus and the like. cp932's IBM extensions
(ED40h and up) are left out: the PC-9800's font has none of them. Byte 5Ch
and 7Eh show as the yen sign and the overline on a PC-9800, so U+00A5 and
U+203E go there too, as shift_jis has it.

Usage: sjis_table.py OUTPUT
"""
import sys

EXTRA = {0x2014: 0x815C}  # EM DASH, as Mac and JIS texts write the dash


def code_of(ch):
    for codec in ("shift_jis", "cp932"):
        try:
            b = ch.encode(codec)
        except UnicodeEncodeError:
            continue
        code = b[0] if len(b) == 1 else b[0] << 8 | b[1]
        if codec == "cp932" and code >= 0xED40:
            return None
        if len(b) == 1 and not (code < 0x80 or 0xA1 <= code <= 0xDF):
            return None  # cp932's 80h and A0h are no characters here
        return code
    return None


def main():
    rows = []
    for u in range(0x80, 0x10000):
        if 0xD800 <= u < 0xE000:
            continue
        code = EXTRA.get(u) or code_of(chr(u))
        if code is not None:
            rows.append((u, code))
    with open(sys.argv[1], "w") as out:
        out.write("// Made by check/sjis_table.py; {code point, Shift-JIS code}, in order.\n")
        for i in range(0, len(rows), 6):
            out.write(" ".join("{0x%04X, 0x%04X}," % r for r in rows[i:i + 6]) + "\n")


main()
