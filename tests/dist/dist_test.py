#!/usr/bin/env python3
"""Checks what tools/dist/make_dist.py made: the two manuals as DOS text
files (valid Shift-JIS of the PC-9800's character set, CR LF and nothing
but CR LF, no line over 78 columns), the LZH, the ZIP and the floppy image
holding the same files, byte for byte, under 8.3 names, and the image's
PC-9800 2HD format (its size, boot sector and parameter block, and FAT12
read here without mtools).

    dist_test.py --out DIR --dos DIR --source DIR --version V

Exit status 0 when everything holds, 1 with the problems listed, 77 when
the archives are not there because make_dist.py was skipped.
"""

import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

SKIP = 77
WIDTH = 78
DOS_NAME = re.compile(r"^[A-Z0-9_\-]{1,8}(\.[A-Z0-9_\-]{1,3})?$")


def sjis_problems(name, data):
    """Valid Shift-JIS in the PC-9800's set (JIS X 0208 and the NEC row 13),
    CR LF line ends only, no other control byte, lines at most WIDTH
    columns (a byte is a column: a double-byte character takes two)."""
    problems = []
    if not data.endswith(b"\r\n"):
        problems.append(f"{name}: the last line has no CR LF")
    lines = data.split(b"\r\n")
    if lines and lines[-1] == b"":
        lines.pop()
    for number, line in enumerate(lines, 1):
        where = f"{name} line {number}"
        if len(line) > WIDTH:
            problems.append(f"{where}: {len(line)} columns")
        i = 0
        while i < len(line):
            b = line[i]
            if b < 0x20 or b == 0x7F:
                problems.append(f"{where}: control byte {b:02X}h at column {i + 1}")
                break
            if b < 0x80 or 0xA1 <= b <= 0xDF:
                i += 1
                continue
            lead_ok = 0x81 <= b <= 0x84 or 0x87 <= b <= 0x9F or 0xE0 <= b <= 0xEA
            if not lead_ok or i + 1 >= len(line):
                problems.append(f"{where}: byte {b:02X}h at column {i + 1} starts no character")
                break
            pair = line[i:i + 2]
            second = pair[1]
            try:
                ok = 0x40 <= second <= 0xFC and second != 0x7F and len(pair.decode("cp932")) == 1
            except UnicodeDecodeError:
                ok = False
            if not ok:
                problems.append(f"{where}: {pair.hex()} at column {i + 1} is no Shift-JIS character")
                break
            i += 2
        if len(problems) > 20:
            problems.append(f"{name}: ...")
            break
    return problems


def built_programs(dos):
    """DOS name -> the built file it must be: the 8086 PICK.EXE with
    PICK386.EXE beside it, or the 386 build as PICK.EXE when it is alone."""
    pick, pick386 = os.path.join(dos, "PICK.EXE"), os.path.join(dos, "PICK386.EXE")
    if not os.path.exists(pick):
        return {"PICK.EXE": pick386}
    return {"PICK.EXE": pick, **({"PICK386.EXE": pick386} if os.path.exists(pick386) else {})}


def expected_names(source, dos):
    return list(built_programs(dos)) + ["PICK.DOC", "PICK.TXT", "LICENSE.TXT"]


def lzh_entries(data):
    """(name, method, header level) of each member of an LHA archive."""
    out = []
    i = 0
    while i < len(data) and data[i] != 0:
        size = data[i]
        method = data[i + 2:i + 7].decode("latin1")
        packed = struct.unpack_from("<I", data, i + 7)[0]
        level = data[i + 20]
        if level != 0:
            return out + [("?", method, level)]
        name_length = data[i + 21]
        name = data[i + 22:i + 22 + name_length].decode("latin1")
        out.append((name, method, level))
        i += size + 2 + packed
    return out


def fat12_files(image):
    """The files of the root folder of a FAT12 image: {name: bytes}, and
    the BPB fields."""
    bpb = {
        "sector": struct.unpack_from("<H", image, 11)[0],
        "cluster": image[13],
        "reserved": struct.unpack_from("<H", image, 14)[0],
        "fats": image[16],
        "root": struct.unpack_from("<H", image, 17)[0],
        "total": struct.unpack_from("<H", image, 19)[0],
        "media": image[21],
        "fat_sectors": struct.unpack_from("<H", image, 22)[0],
        "track": struct.unpack_from("<H", image, 24)[0],
        "heads": struct.unpack_from("<H", image, 26)[0],
        "hidden": struct.unpack_from("<I", image, 28)[0],
    }
    s = bpb["sector"]
    fat = image[bpb["reserved"] * s:(bpb["reserved"] + bpb["fat_sectors"]) * s]
    root_at = (bpb["reserved"] + bpb["fats"] * bpb["fat_sectors"]) * s
    root_bytes = bpb["root"] * 32
    data_at = root_at + (root_bytes + s - 1) // s * s
    cluster_bytes = bpb["cluster"] * s

    def next_cluster(c):
        v = struct.unpack_from("<H", fat, c * 3 // 2)[0]
        return v >> 4 if c & 1 else v & 0xFFF

    files = {}
    for k in range(bpb["root"]):
        entry = image[root_at + 32 * k:root_at + 32 * (k + 1)]
        if entry[0] == 0:
            break
        if entry[0] == 0xE5 or entry[11] & 0x18:   # deleted, label, folder
            continue
        stem = entry[0:8].decode("latin1").rstrip()
        ext = entry[8:11].decode("latin1").rstrip()
        name = stem + ("." + ext if ext else "")
        size = struct.unpack_from("<I", entry, 28)[0]
        cluster = struct.unpack_from("<H", entry, 26)[0]
        body = bytearray()
        seen = 0
        while len(body) < size and 2 <= cluster < 0xFF0 and seen < 4096:
            at = data_at + (cluster - 2) * cluster_bytes
            body += image[at:at + cluster_bytes]
            cluster = next_cluster(cluster)
            seen += 1
        files[name] = bytes(body[:size])
    return bpb, files


def main(argv):
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True)
    p.add_argument("--dos", required=True)
    p.add_argument("--source", required=True)
    p.add_argument("--version", required=True)
    a = p.parse_args(argv[1:])
    base = "PICK" + a.version.replace(".", "")
    stage = os.path.join(a.out, base)
    lzh, zip_, hdm = (os.path.join(a.out, base + ext) for ext in (".LZH", ".ZIP", ".HDM"))
    if not all(os.path.exists(f) for f in (lzh, zip_, hdm)):
        print(f"SKIPPED: no {base}.LZH, .ZIP and .HDM in {a.out} (the distribution was not made)")
        return SKIP
    problems = []
    staged = {n: open(os.path.join(stage, n), "rb").read() for n in sorted(os.listdir(stage))}

    # The files: PICK.EXE is the build's, PICK386.EXE beside it where the
    # build has both, the manuals, the licence and every example.
    want = expected_names(a.source, a.dos)
    examples = sorted(f for f in os.listdir(os.path.join(a.source, "examples")) if f.lower().endswith(".bat"))
    for name in want:
        if name not in staged:
            problems.append(f"{name} is missing")
    bats = [n for n in staged if n.endswith(".BAT")]
    if len(bats) != len(examples):
        problems.append(f"{len(bats)} batch files for {len(examples)} examples")
    example_bytes = sorted(open(os.path.join(a.source, "examples", f), "rb").read() for f in examples)
    if sorted(staged[n] for n in bats) != example_bytes:
        problems.append("the batch files are not the examples, byte for byte")
    extra = set(staged) - set(want) - set(bats)
    if extra:
        problems.append(f"files nobody asked for: {sorted(extra)}")
    for name, built in built_programs(a.dos).items():
        if staged.get(name) != open(built, "rb").read():
            problems.append(f"{name} is not the build's ({os.path.basename(built)})")
    for name in staged:
        if not DOS_NAME.match(name):
            problems.append(f"{name}: not an 8.3 name")

    # The manuals as DOS text.
    for name in ("PICK.DOC", "PICK.TXT", "LICENSE.TXT"):
        if name in staged:
            problems += sjis_problems(name, staged[name])
    doc = staged.get("PICK.DOC", b"").decode("cp932", "replace")
    txt = staged.get("PICK.TXT", b"").decode("cp932", "replace")
    if not re.search(r"[\u3040-\u30ff]", doc):
        problems.append("PICK.DOC holds no Japanese text")
    if not txt.startswith("pick"):
        problems.append("PICK.TXT does not begin with the English manual's title")
    # Every option letter of the English manual's tables is in both.
    manual = open(os.path.join(a.source, "docs", "manual.md"), encoding="utf-8").read()
    letters = sorted(set(re.findall(r"^\| `(-[A-Za-z])` \|", manual, re.M)))
    if len(letters) < 30:
        problems.append(f"only {len(letters)} option letters found in docs/manual.md")
    for text, name in ((doc, "PICK.DOC"), (txt, "PICK.TXT")):
        lost = [l for l in letters if not re.search(re.escape(l) + r"(?![A-Za-z])", text)]
        if lost:
            problems.append(f"{name} does not mention {' '.join(lost)}")

    # The LZH: header level 0, plain 8.3 names, the same bytes.
    data = open(lzh, "rb").read()
    entries = lzh_entries(data)
    if sorted(n for n, _, _ in entries) != sorted(staged):
        problems.append(f"{base}.LZH holds {[n for n, _, _ in entries]}")
    for name, method, level in entries:
        if level != 0 or method not in ("-lh5-", "-lh0-"):
            problems.append(f"{base}.LZH: {name} has header level {level}, method {method}")
    if shutil.which("lha"):
        with tempfile.TemporaryDirectory() as tmp:
            r = subprocess.run(["lha", "xq", os.path.abspath(lzh)], cwd=tmp,
                               capture_output=True, text=True)
            # lhasa gives the names of a DOS archive in lower case.
            got = {n.upper(): open(os.path.join(tmp, n), "rb").read() for n in os.listdir(tmp)}
            if r.returncode != 0 or got != staged:
                problems.append(f"{base}.LZH does not extract to the files ({r.stderr.strip()})")
    else:
        problems.append("lha is missing (tools/setup.sh dist): the LZH was not extracted")

    # The ZIP.
    with zipfile.ZipFile(zip_) as z:
        got = {i.filename: z.read(i) for i in z.infolist()}
        if z.testzip() is not None:
            problems.append(f"{base}.ZIP: a member fails its CRC")
    if got != staged:
        problems.append(f"{base}.ZIP holds {sorted(got)}, not the files byte for byte")

    # The floppy image: the PC-9800's 2HD format.
    image = open(hdm, "rb").read()
    if len(image) != 1261568:
        problems.append(f"{base}.HDM: {len(image)} bytes, expected 1,261,568")
    else:
        bpb, files = fat12_files(image)
        want_bpb = {"sector": 1024, "cluster": 1, "reserved": 1, "fats": 2, "root": 192,
                    "total": 1232, "media": 0xFE, "fat_sectors": 2, "track": 8, "heads": 2,
                    "hidden": 0}
        for key, value in want_bpb.items():
            if bpb[key] != value:
                problems.append(f"{base}.HDM: BPB {key} is {bpb[key]}, expected {value}")
        if image[0] != 0xEB or image[2] != 0x90 or image[510:512] != b"\x55\xaa":
            problems.append(f"{base}.HDM: the boot sector has no jump or no 55AAh")
        boot_code = image[2 + image[1]:0x1FE]
        if b"\x00\xa0" not in boot_code or b"not a system disk" not in boot_code:
            problems.append(f"{base}.HDM: the boot code is not the PC-9800 one (text memory at A000h)")
        if image[0x26] == 0x29 and image[0x36:0x3E] != b"FAT12   ":
            problems.append(f"{base}.HDM: the extended BPB does not say FAT12")
        if files != staged:
            problems.append(f"{base}.HDM holds {sorted(files)}, not the files byte for byte")

    for line in problems:
        print(f"  {line}")
    print(f"{'FAIL' if problems else 'ok  '} {base}: {len(staged)} files, "
          f"LZH {os.path.getsize(lzh)} bytes, ZIP {os.path.getsize(zip_)} bytes, HDM {len(image)} bytes")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
