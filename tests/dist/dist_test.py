#!/usr/bin/env python3
"""Checks what tools/dist/make_dist.py made: the start files and the two
manuals as DOS text files (valid Shift-JIS of the PC-9800's character set,
CR LF and nothing but CR LF, no line over 78 columns) written for the disk
(no file that is not on it, the pictures as screens, code and warnings
marked, Japanese line breaks, true column notes), one version everywhere,
the LZH, the ZIP and the floppy image holding the same files, byte for
byte, under 8.3 names, the 386 build as 386\PICK.EXE, and the image's
PC-9800 2HD format (its size, boot sector and parameter block, and FAT12
read here without mtools). With --page, the LZH and the ZIP carry that
page, byte for byte, as PICKnnn.HTM, the floppy image does not, and the
start files and the README give its size.

    dist_test.py --out DIR --dos DIR --source DIR --version V [--only-386] [--page FILE]

Exit status 0 when everything holds, 1 with the problems listed, 77 when
the archives are not there because make_dist.py was skipped.
"""

import argparse
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

sys.dont_write_bytecode = True  # the modules it imports leave no __pycache__ in the tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "dist"))
import mdtext  # noqa: E402
import make_dist  # noqa: E402


def EXAMPLE_NAMES():
    return make_dist.EXAMPLES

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


def built_programs(dos, only_386):
    """Disk path -> the built file it must be: the 8086 PICK.EXE and the 386
    build as 386/PICK.EXE, or the 386 build as PICK.EXE on a disk for the
    386 and later."""
    pick, pick386 = os.path.join(dos, "PICK.EXE"), os.path.join(dos, "PICK386.EXE")
    if only_386:
        return {"PICK.EXE": pick386}
    return {"PICK.EXE": pick, "386/PICK.EXE": pick386}


def expected_names(dos, only_386):
    return ["README.DOC", "README.TXT"] + list(built_programs(dos, only_386)) + \
        ["PICK.DOC", "PICK.TXT", "LICENSE.TXT", "SELFTEST.BAT"]


# Names that only the repository has: a disk text that mentions one sends
# its reader to something that is not on the disk.
REPOSITORY_NAMES = re.compile(r"examples/|docs/|tools/|tests/|img/|[a-z.]\.md\b|\.png\b|\.js\b|"
                              r"pick-sim|--interrupt|\bnode ")
# Words that count: a number before one of them at a line's end is split
# from its counter.
COUNTERS = ("行", "桁", "バイト", "文字", "つ", "個", "項目", "ページ", "列", "語", "回", "番",
            "か所", "目", "秒", "ビット", "進", "種類", "倍")
OPENING = {"（": "）", "「": "」", "『": "』", "【": "】", "(": ")", "[": "]"}
MARKS = ("> ", "● ", "◆ ")


def width(text):
    return len(text.encode("cp932", "replace"))


def figures(lines):
    """(index of the opening rule, index of the closing rule) of each screen."""
    rule = "-" * 78
    at = [k for k, l in enumerate(lines) if l == rule]
    return list(zip(at[0::2], at[1::2]))


def layout_problems(name, text, japanese):
    """The faults of line breaking and of screen columns in a disk text."""
    problems = []
    lines = text.split("\r\n")
    inside = set()
    for a, b in figures(lines):
        inside.update(range(a, b + 1))
    for k in range(len(lines) - 1):
        this, nxt = lines[k], lines[k + 1]
        if k in inside or k + 1 in inside or not this.strip() or not nxt.strip():
            continue
        where = f"{name} line {k + 1}"
        head = nxt.lstrip()
        if re.search(r"[0-9]$", this) and head.startswith(COUNTERS):
            problems.append(f"{where}: a number and its counter split: {this[-12:]!r} / {head[:6]!r}")
        if this.endswith("%"):
            problems.append(f"{where}: a % form split at the line end: {this[-12:]!r}")
        if japanese:
            for opening, closing in OPENING.items():
                at = this.rfind(opening)
                if at >= 0 and closing not in this[at:]:
                    end = head.find(closing)
                    if end >= 0 and opening not in this[at + 1:] + head[:end] and \
                            width(this[at + 1:] + head[:end]) <= mdtext.SHORT_BRACKETS:
                        problems.append(f"{where}: the short pair {opening}{closing} broken: "
                                        f"{this[at:]!r} / {head[:end + 1]!r}")
    # The columns of the screens: a cursor or entry mark stands in the
    # column of -L (20 in the figures), counting the columns that the
    # figure's caption, or else the note before it, says are left out.
    captioned = {}
    for a, b in figures(lines):
        caption = lines[a - 1] if a else ""
        if caption.startswith(("【画面】", "Screen:")):
            m = re.search(r"左端 (\d+) 桁を省略|the left (\d+) columns left out", caption)
            captioned.update({k: int(m.group(1) or m.group(2)) if m else 0 for k in range(a, b)})
    note = 0
    for k, row in enumerate(lines):
        if k not in inside and (set(row) == {"="} or set(row) == {"-"} and len(row) < 78):
            note = 0      # a heading ends what a note said
        m = re.search(r"左端 ?(\d+) ?桁を省いて|the left (\d+) columns are left out", row)
        if m and k not in inside:
            note = int(m.group(1) or m.group(2))
        body = row.lstrip(" ")
        if body.startswith(MARKS) and len(row) - len(body) >= 4:
            cut = captioned.get(k, note)
            column = len(row) - len(body) + 1 + cut
            if column != 20:
                problems.append(f"{name} line {k + 1}: a screen's mark stands in column {column} of the "
                                f"screen, not 20 ({cut} columns left out): {row.strip()!r}")
    return problems


def source_blocks(source, tags):
    """The paragraphs and list items of a manual's disk part, each as one
    line, and its pictures; code blocks, tables and headings left out."""
    lines = mdtext.select_parts(source.split("\n"), tags)
    blocks, cur, fence = [], [], False
    for line in lines + [""]:
        s = line.strip()
        if s.startswith("```"):
            fence = not fence
            continue
        if fence or (line.startswith("    ") and not cur and not s.startswith(("-", "!"))):
            continue
        if not s or s.startswith(("|", "#")) or mdtext.LIST_ITEM.match(line) or mdtext.IMAGE.match(s):
            if cur:
                blocks.append(" ".join(cur))
            cur = []
            if mdtext.LIST_ITEM.match(line) or mdtext.IMAGE.match(s):
                cur = [s]
            continue
        cur.append(s)
    return blocks


def text_blocks(text, japanese):
    """The blocks of a disk text (between blank lines), each as one line."""
    out = []
    for block in text.split("\r\n\r\n"):
        joined = ""
        for raw in block.split("\r\n"):
            line = raw.strip()
            if re.match(r" {0,4}(- |※|[0-9]+\. )", raw) and joined:
                out.append(joined)      # a list item begins
                joined = ""
            ascii_pair = joined and joined[-1].isascii() and line[:1].isascii()
            joined += (" " if ascii_pair or not japanese else "") + line if joined else line
        out.append(joined)
    return out


def marking_problems(name, text, source, japanese, names, tags):
    """The manual's code spans, bold text and pictures, each as the disk
    text must show it."""
    problems = []
    blocks = text_blocks(text, japanese)
    flat = "\n".join(blocks)
    punct = (lambda t: t) if japanese else (
        lambda t: "".join(mdtext.ASCII_PUNCTUATION.get(c, c) for c in t))
    for block in source_blocks(source, tags):
        m = mdtext.IMAGE.match(block)
        if m:
            caption = ("【画面】" if japanese else "Screen: ") + m.group(1)
            if caption not in flat:
                problems.append(f"{name}: the picture {m.group(2)} has no screen captioned {caption!r}")
            continue
        for run, code in re.findall(r"(`+)(.+?)\1", block):
            code = names.get(code.strip(), code) if len(run) == 1 else code.strip()
            shown = punct(mdtext.code_mark(code, japanese).replace(mdtext.GLUE, "").replace(mdtext.NBSP, " "))
            if shown not in text:
                problems.append(f"{name}: the code {code!r} is not shown as {shown!r}")
        for bold in re.finditer(r"\*\*(.+?)\*\*", block):
            body = mdtext.LIST_ITEM.match(block)
            first = (body.start(3) if body else 0) == bold.start()
            if first and block[bold.end():bold.end() + 1] in (":", "："):
                continue      # a label
            plain = mdtext.render_inline(bold.group(1), not japanese, names)
            plain = re.sub("[" + mdtext.GLUE + mdtext.EMPHASIS + "]", "", plain).replace(mdtext.NBSP, " ")
            if japanese:
                # The block that holds the bold text must begin with ※.
                if not any(plain in b and re.match(r"(?:[0-9]+\. )?※", b) for b in blocks):
                    problems.append(f"{name}: the warning {plain[:20]!r}... is not marked with ※")
            elif not any("*" + plain + "*" in b for b in blocks):
                problems.append(f"{name}: the bold text {plain[:20]!r}... is not marked *so*")
    return problems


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
        name = data[i + 22:i + 22 + name_length].decode("latin1").replace("\\", "/")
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

    def chain(cluster, size=None):
        body = bytearray()
        seen = 0
        while (size is None or len(body) < size) and 2 <= cluster < 0xFF0 and seen < 4096:
            at = data_at + (cluster - 2) * cluster_bytes
            body += image[at:at + cluster_bytes]
            cluster = next_cluster(cluster)
            seen += 1
        return bytes(body if size is None else body[:size])

    files = {}

    def folder(entries, count, prefix):
        for k in range(count):
            entry = entries[32 * k:32 * (k + 1)]
            if len(entry) < 32 or entry[0] == 0:
                break
            if entry[0] == 0xE5 or entry[11] & 0x08 or entry[0:1] == b".":   # deleted, label, . and ..
                continue
            stem = entry[0:8].decode("latin1").rstrip()
            ext = entry[8:11].decode("latin1").rstrip()
            name = prefix + stem + ("." + ext if ext else "")
            cluster = struct.unpack_from("<H", entry, 26)[0]
            if entry[11] & 0x10:
                inner = chain(cluster)
                folder(inner, len(inner) // 32, name + "/")
            else:
                files[name] = chain(cluster, struct.unpack_from("<I", entry, 28)[0])

    folder(image[root_at:root_at + root_bytes], bpb["root"], "")
    return bpb, files


def tree(top):
    """{path with / between folders: bytes} of the files under top."""
    out = {}
    for folder, _, names in os.walk(top):
        for n in names:
            path = os.path.join(folder, n)
            with open(path, "rb") as f:
                out[os.path.relpath(path, top).replace(os.sep, "/")] = f.read()
    return out


def main(argv):
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True)
    p.add_argument("--dos", required=True)
    p.add_argument("--source", required=True)
    p.add_argument("--version", required=True)
    p.add_argument("--only-386", action="store_true")
    p.add_argument("--page")
    a = p.parse_args(argv[1:])
    base = "PICK" + a.version.replace(".", "")
    stage = os.path.join(a.out, base)
    lzh, zip_, hdm = (os.path.join(a.out, base + ext) for ext in (".LZH", ".ZIP", ".HDM"))
    if not all(os.path.exists(f) for f in (lzh, zip_, hdm)):
        print(f"SKIPPED: no {base}.LZH, .ZIP and .HDM in {a.out} (the distribution was not made)")
        return SKIP
    problems = []
    staged = tree(stage)

    # The files: the start files, the programs, the manuals, the licence
    # and every example.
    want = expected_names(a.dos, a.only_386)
    page_name = base + ".HTM"
    page = open(a.page, "rb").read() if a.page and not a.only_386 else None
    if page is not None:
        want.append(page_name)
        if staged.get(page_name) != page:
            problems.append(f"{page_name} is not the build's page ({a.page}), byte for byte")
    examples = sorted(f for f in os.listdir(os.path.join(a.source, "examples")) if f.lower().endswith(".bat"))
    for name in want:
        if name not in staged:
            problems.append(f"{name} is missing")
    bats = [n for n in staged if n.endswith(".BAT") and n != "SELFTEST.BAT"]
    if len(bats) != len(examples):
        problems.append(f"{len(bats)} batch files for {len(examples)} examples")
    example_bytes = sorted(open(os.path.join(a.source, "examples", f), "rb").read() for f in examples)
    if sorted(staged[n] for n in bats) != example_bytes:
        problems.append("the batch files are not the examples, byte for byte")
    if staged.get("SELFTEST.BAT") != open(os.path.join(a.source, "tools", "dist", "selftest.bat"), "rb").read():
        problems.append("SELFTEST.BAT is not tools/dist/selftest.bat, byte for byte")
    extra = set(staged) - set(want) - set(bats)
    if extra:
        problems.append(f"files nobody asked for: {sorted(extra)}")
    for name, built in built_programs(a.dos, a.only_386).items():
        if staged.get(name) != open(built, "rb").read():
            problems.append(f"{name} is not the build's ({os.path.basename(built)})")
    for name in staged:
        if not all(DOS_NAME.match(part) for part in name.split("/")):
            problems.append(f"{name}: not an 8.3 name")

    # One version: the program's own, the archive's name, the texts'.
    for name in built_programs(a.dos, a.only_386):
        if f".exe Version {a.version}\n".encode() not in staged.get(name, b""):
            problems.append(f"{name} does not say Version {a.version} (-V): the project's version "
                            "and the program's differ")

    # The texts as DOS text, written for the disk.
    for name in ("README.DOC", "README.TXT", "PICK.DOC", "PICK.TXT", "LICENSE.TXT"):
        if name in staged:
            problems += sjis_problems(name, staged[name])
    text = {n: staged.get(n, b"").decode("cp932", "replace")
            for n in ("README.DOC", "README.TXT", "PICK.DOC", "PICK.TXT")}
    doc, txt = text["PICK.DOC"], text["PICK.TXT"]
    if not re.search(r"[\u3040-\u30ff]", doc) or not re.search(r"[\u3040-\u30ff]", text["README.DOC"]):
        problems.append("PICK.DOC or README.DOC holds no Japanese text")
    if not txt.startswith("pick"):
        problems.append("PICK.TXT does not begin with the English manual's title")
    for name, t in text.items():
        if f"pick {a.version}" not in t:
            problems.append(f"{name} does not name pick {a.version}")
        for m in REPOSITORY_NAMES.finditer(t):
            line = t[:m.start()].count("\r\n") + 1
            problems.append(f"{name} line {line}: {m.group(0)!r} is not on the disk")
        problems += layout_problems(name, t, name.endswith(".DOC"))
    # The start files list every file of the disk, by its DOS name, and say
    # which PICK.EXE is which.
    for name in ("README.DOC", "README.TXT"):
        for f in staged:
            if f.replace("/", "\\") not in text[name]:
                problems.append(f"{name} does not list {f}")
    if page is not None:
        size = f"{len(page) / 1e6:.1f} MB"
        for name in ("README.DOC", "README.TXT"):
            if size not in text[name]:
                problems.append(f"{name} does not give the page's size, {size}")
        # The repository's README gives it too, and gzipped: to a tenth of
        # a megabyte (gzips differ by a few hundredths).
        gzipped = len(gzip.compress(page, 9)) / 1e6
        readme = open(os.path.join(a.source, "README.md"), encoding="utf-8").read()
        said = re.search(r"page of ([0-9.]+) MB \(([0-9.]+) MB gzipped\)", readme)
        if not said or abs(float(said.group(1)) - len(page) / 1e6) > 0.05 or \
                abs(float(said.group(2)) - gzipped) > 0.1:
            problems.append(f"README.md does not give the page's size, {size} ({gzipped:.2f} MB gzipped)")
    says_386_only = ("386 版です" in text["README.DOC"], "is the 386 build" in text["README.TXT"])
    if says_386_only != (a.only_386, a.only_386):
        problems.append(f"the start files {'do not say' if a.only_386 else 'say'} that PICK.EXE is the 386 build")
    manuals = {n: open(os.path.join(a.source, "docs", n), encoding="utf-8").read()
               for n in ("manual.ja.md", "manual.md")}
    names = {f"examples/{src}": dos for src, (dos, _, _) in EXAMPLE_NAMES().items()}
    tags = {"disk", "only386" if a.only_386 else "both"}
    problems += marking_problems("PICK.DOC", doc, manuals["manual.ja.md"], True, names, tags)
    problems += marking_problems("PICK.TXT", txt, manuals["manual.md"], False, names, tags)
    # Both manuals say which PICK.EXE to copy.
    for name, t, said in (("PICK.DOC", doc, "PICK.EXE」は 386 版"), ("PICK.TXT", txt, "is the 386 build")):
        if a.only_386 and said not in t:
            problems.append(f"{name} does not say that this disk's PICK.EXE is the 386 build")
        if not a.only_386 and "386\\PICK.EXE" not in t:
            problems.append(f"{name} does not say where the 386 build is (386\\PICK.EXE)")
    # Every option letter of the English manual's tables is in both.
    letters = sorted(set(re.findall(r"^\| `(-[A-Za-z])` \|", manuals["manual.md"], re.M)))
    if len(letters) < 30:
        problems.append(f"only {len(letters)} option letters found in docs/manual.md")
    for t, name in ((doc, "PICK.DOC"), (txt, "PICK.TXT")):
        lost = [l for l in letters if not re.search(re.escape(l) + r"(?![A-Za-z])", t)]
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
            got = {name.upper(): data for name, data in tree(tmp).items()}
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
        on_disk = {n: d for n, d in staged.items() if n != page_name}
        if files != on_disk:
            problems.append(f"{base}.HDM holds {sorted(files)}, not the files but the page, byte for byte")

    for line in problems:
        print(f"  {line}")
    print(f"{'FAIL' if problems else 'ok  '} {base}: {len(staged)} files, "
          f"LZH {os.path.getsize(lzh)} bytes, ZIP {os.path.getsize(zip_)} bytes, HDM {len(image)} bytes")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
