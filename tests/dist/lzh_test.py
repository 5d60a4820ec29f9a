#!/usr/bin/env python3
"""tools/dist/lzh.py: archives of a table of contents, each read back by
lha (lhasa, an independent decoder that checks every CRC) to the same
bytes, and each header in the form LHA for MS-DOS reads: level 0, its
checksum, the archive attribute, the DOS time stamp, the CRC-16."""

import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # the modules it imports leave no __pycache__ in the tree
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "dist"))
import lzh  # noqa: E402

STAMP = 1741064768  # 2025-03-04 05:06:08 UTC


def fibonacci_bytes():
    """Byte frequencies that would give codes longer than 16 bits."""
    counts = [1, 1]
    while len(counts) < 24:
        counts.append(counts[-1] + counts[-2])
    data = [s for s, n in enumerate(counts) for _ in range(n)]
    random.Random(1).shuffle(data)
    return bytes(data)


def contents():
    rnd = random.Random(5)
    return [
        # (name, data, the method it must get)
        ("EMPTY.TXT", b"", "-lh0-"),
        ("ONE.TXT", b"x", "-lh0-"),
        ("RANDOM.BIN", bytes(rnd.randrange(256) for _ in range(20000)), "-lh0-"),
        ("ZEROS.BIN", bytes(100000), "-lh5-"),  # one literal, one length, one distance
        ("EDGE.BIN", bytes(1000), "-lh5-"),  # its codes end on a byte's edge
        ("BYTES.BIN", bytes(range(256)) * 3, "-lh5-"),
        ("TEXT.TXT", open(os.path.join(HERE, "dist_test.py"), "rb").read(), "-lh5-"),
        # More than one block, matches of every length, distances near 8 KiB.
        ("REPEATS.BIN", b"".join(bytes(rnd.randrange(256) for _ in range(rnd.randrange(1, 300)))
                                 * rnd.randrange(1, 4) for _ in range(600)), "-lh5-"),
        ("FIB.BIN", fibonacci_bytes(), "-lh5-"),
        ("386/PICK.EXE", b"MZ" + bytes(3000), "-lh5-"),  # in a folder: 386\PICK.EXE
    ]


def headers(data):
    """Each member's header fields, and the problems of its form."""
    out, problems, i = [], [], 0
    while data[i] != 0:
        size, checksum = data[i], data[i + 1]
        body = data[i + 2:i + 2 + size]
        method = body[:5].decode("latin1")
        packed, original, clock, date, attribute, level, length = \
            struct.unpack_from("<IIHHBBB", body, 5)
        name = body[20:20 + length].decode("latin1")
        crc = struct.unpack_from("<H", body, 20 + length)[0]
        if sum(body) & 0xFF != checksum:
            problems.append(f"{name}: header checksum")
        if size != 22 + length or level != 0 or attribute != 0x20:
            problems.append(f"{name}: size {size}, level {level}, attribute {attribute:#x}")
        out.append((name, method, original, crc, clock, date))
        i += 2 + size + packed
    if i != len(data) - 1:
        problems.append(f"{len(data) - 1 - i} bytes after the end mark")
    return out, problems


def main():
    os.environ["TZ"] = "UTC"
    time.tzset()
    lha = shutil.which("lha")
    if not lha:
        print("lha is not installed (tools/setup.sh dist installs lhasa)")
        return 1
    table = contents()
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "T.LZH")
        lzh.write_archive(path, [(n, d, STAMP) for n, d, _ in table])
        found, problems = headers(open(path, "rb").read())
        for (name, data, method), (got_name, got_method, size, crc, clock, date) in \
                zip(table, found):
            if (got_name, got_method, size) != (name.replace("/", "\\"), method, len(data)):
                problems.append(f"{name}: {got_name} {got_method} {size}, wanted {method}")
            if crc != lzh.crc16(data) or (clock, date) != (0x28C4, 0x5A64):
                problems.append(f"{name}: CRC {crc:#06x}, time {clock:#06x} {date:#06x}")
        if len(found) != len(table):
            problems.append(f"{len(found)} members")
        out = os.path.join(tmp, "out")
        os.mkdir(out)
        r = subprocess.run([lha, "xq", path], cwd=out, capture_output=True, text=True)
        if r.returncode != 0:
            problems.append(f"lha x: status {r.returncode}: {r.stdout}{r.stderr}")
        # lhasa gives the names of a DOS archive in lower case.
        got = {}
        for folder, _, names in os.walk(out):
            for n in names:
                with open(os.path.join(folder, n), "rb") as f:
                    got[os.path.relpath(os.path.join(folder, n), out).upper()] = f.read()
        for name, data, _ in table:
            if got.get(name) != data:
                problems.append(f"{name} does not come back as it went in")
    # Code lengths: at most 16 bits, and a complete code, even where
    # Huffman's own would reach 22 bits.
    counts = [1, 1]
    while len(counts) < 24:
        counts.append(counts[-1] + counts[-2])
    lengths = lzh.code_lengths(counts + [0] * 10)
    if max(lengths) != 16 or sum(2 ** (16 - n) for n in lengths if n) != 2 ** 16 \
            or any(n == 0 for n in lengths[:24]) or any(lengths[24:]):
        problems.append(f"code lengths {lengths}")
    # The CRC of LHA: the check value of CRC-16/ARC.
    if lzh.crc16(b"123456789") != 0xBB3D:
        problems.append("crc16('123456789') is not 0xBB3D")
    for p in problems:
        print(p)
    print(f"{len(table)} members, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
