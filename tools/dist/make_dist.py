#!/usr/bin/env python3
"""Makes what a PC-9800 user copies to a DOS disk: an LHA archive, a ZIP of
the same files, and a 1.25 MB 2HD floppy image in the PC-9800's format
(77 cylinders, 2 heads, 8 sectors of 1024 bytes, FAT12) that holds them.

    make_dist.py --version 1.3 --source DIR --dos DIR --pick-sim FILE --out DIR
                 [--page PICKnnn.HTM] [--nasm PATH] [--only-386] [--skip-missing]

--source is the repository, --dos the build's dos folder (PICK.EXE, the 8086
build, and PICK386.EXE, the 386 build). The 8086 build goes on the disk as
PICK.EXE, the 386 build as 386\PICK.EXE: under the name PICK, so that it
reads :PICK = lines as the user expects. Without the 8086 build there is no
release, unless --only-386 asks for a disk whose PICK.EXE is the 386 build
(its start file says so). pick-sim draws the screens that stand for the
manuals' pictures. --page is the playground's page that the build made
(tools/playground_page.js), which the LZH and the ZIP carry as
PICKnnn.HTM: the floppy image has no room for it, and a disk for the 386
and later leaves it out, as the page runs the 8086 build. In --out it writes PICKnnn.LZH, PICKnnn.ZIP and
PICKnnn.HDM (nnn: the version's digits) and the files themselves in
PICKnnn/. Every file, folder and the volume label get one time stamp,
SOURCE_DATE_EPOCH or else the last commit's time, so that the same sources
give the same archives and image.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # the modules it imports leave no __pycache__ in the tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mdtext  # noqa: E402
from lzh import write_archive as write_lzh  # noqa: E402

# The examples: DOS name, and what the start files say of each.
EXAMPLES = {
    "menu.bat": ("MENU.BAT", "3 ページ、2 列、ページタイトル付きのメニュー",
                 "three pages in two columns, with page titles"),
    "nihongo.bat": ("NIHONGO.BAT", "-D の日本語のメニュー、2 ページ",
                    "a Japanese menu of two pages, -D"),
    "pc98-basic.bat": ("BASIC.BAT", "既定の配置の 1 列のメニュー",
                       "one column, the default layout"),
    "pc98-columns.bat": ("COLUMNS.BAT", "2 列、ページタイトルとページ番号付き",
                         "two columns, page titles and page numbers"),
    "pc98-horizontal.bat": ("HORIZ.BAT", "行に沿って並べ、数字キーでも選べるメニュー",
                            "filled along the rows, numbered, chosen by digit keys too"),
    "pc98-nihongo.bat": ("JMENU.BAT", "-D の日本語のメニュー、1 ページ",
                         "a Japanese menu of one page, -D"),
}

# What the start files say of the other files.
FILE_NOTES = {
    "README.DOC": ("このファイル", "this file, in Japanese"),
    "README.TXT": ("このファイルの英語版", "this file"),
    "PICK.EXE": ("pick（8086 版、すべての PC-9800 用）", "pick (the 8086 build, for every PC-9800)"),
    "386/PICK.EXE": ("pick（386 版、80386 以降の機種用）", "pick (the 386 build, for an 80386 or later)"),
    "PICK.DOC": ("マニュアル", "the manual, in Japanese"),
    "PICK.TXT": ("マニュアルの英語版", "the manual"),
    "LICENSE.TXT": ("使用条件（MIT ライセンス）", "the licence (MIT)"),
    "SELFTEST.BAT": ("自己診断（キー操作なしで数秒、結果を PICKTEST.TXT に）",
                     "the self-test (no keys, a few seconds; its report is PICKTEST.TXT)"),
}
# The self-test, in the disk's form already (Shift-JIS, CR LF).
SELFTEST = ("SELFTEST.BAT", os.path.join("tools", "dist", "selftest.bat"))
# The playground's page: what the start files say of it.
PAGE_NOTE = ("プレイグラウンド：ブラウザーで開くページ（LZH と ZIP のみ。フロッピーイメージには入りません）",
             "the playground, a page to open in a browser (in the LZH and the ZIP only: it does not "
             "fit on the floppy image)")
NOTES_386_ONLY = {"PICK.EXE": ("pick（386 版、80386 以降の機種用）",
                               "pick (the 386 build, for an 80386 or later only)")}

DOS_NAME = re.compile(r"^[A-Z0-9_\-]{1,8}(\.[A-Z0-9_\-]{1,3})?$")

# The PC-9800's 2HD format.
CYLINDERS, HEADS, SECTORS, SECTOR_BYTES = 77, 2, 8, 1024
IMAGE_BYTES = CYLINDERS * HEADS * SECTORS * SECTOR_BYTES   # 1,261,568
BOOT_CODE_AT = 0x3E                                         # after the BPB

OPEN_WATCOM = ("Open Watcom V2 builds it (https://github.com/open-watcom/open-watcom-v2/releases): "
               "set WATCOM to its folder and build again")


class DistError(Exception):
    pass


class Missing(DistError):
    """A program or a build is not there: a test run reports SKIPPED."""


def archive_base(version):
    digits = version.replace(".", "")
    base = "PICK" + digits
    if not re.fullmatch(r"[0-9]{1,4}", digits):
        raise DistError(f"version {version!r}: the archive name needs 1 to 4 digits")
    return base


def dos_text(text):
    """A short text file of the package: CR LF, Shift-JIS."""
    lines = text.replace("\r\n", "\n").rstrip("\n").split("\n")
    return mdtext.encode(lines)


def dos_programs(dos, only_386):
    """(disk path, built file) of the programs."""
    pick = os.path.join(dos, "PICK.EXE")
    pick386 = os.path.join(dos, "PICK386.EXE")
    if not os.path.exists(pick386):
        raise Missing(f"{pick386} is not there: build it first (cmake --build)")
    if only_386:
        return [("PICK.EXE", pick386)]
    if not os.path.exists(pick):
        raise DistError(f"{pick}, the 8086 build, is not there, and without it the disk would not run "
                      f"on a V30 or 80286 PC-9800. {OPEN_WATCOM}; or ask for a disk for the 386 "
                      "and later only (tools/dist.sh --386-only)")
    return [("PICK.EXE", pick), ("386/PICK.EXE", pick386)]


def screen_drawer(source, pick_sim):
    """screens(target) for mdtext: the menu of examples/pc98-NAME.bat, as
    pick-sim draws it, for the picture img/pc98-NAME.png. The examples clear
    the screen as pick ends, so the picture is the menu as it waits for its
    first key, where pick-sim stops it with no keys to give."""
    def screens(target):
        m = re.fullmatch(r"img/(pc98-[a-z]+)\.png", target)
        if not m or m.group(1) + ".bat" not in EXAMPLES:
            return None
        batch = os.path.join(source, "examples", m.group(1) + ".bat")
        with tempfile.TemporaryDirectory() as tmp:
            screen = os.path.join(tmp, "screen.txt")
            r = subprocess.run([pick_sim, "--keys", "", "--screen", screen, batch],
                               stdin=subprocess.DEVNULL, capture_output=True, text=True)
            if r.returncode != 125 or r.stderr != "pick-sim: keys ran out\n":
                raise DistError(f"pick-sim on {batch}: exit status {r.returncode}\n{r.stderr}")
            with open(screen, encoding="utf-8") as f:
                rows = f.read().split("\n")
        return rows, EXAMPLES[m.group(1) + ".bat"][0]
    return screens


def start_file(template, version, base, date, files, japanese, only_386, page_size, screens):
    """README.DOC or README.TXT: the template with the version, the date,
    the list of the disk's files and the page's size (page_size bytes, or
    None without the page) filled in."""
    notes = dict(FILE_NOTES, **(NOTES_386_ONLY if only_386 else {}))
    notes[base + ".HTM"] = PAGE_NOTE
    notes.update({dos: (ja, en) for dos, ja, en in EXAMPLES.values()})
    head = "| ファイル | 内容 |" if japanese else "| File | What it is |"
    rows = [head, "|---|---|"]
    for name in files:
        ja, en = notes[name]
        rows.append(f"| `{name.replace('/', chr(92))}` | {ja if japanese else en} |")
    megabytes = f"{page_size / 1e6:.1f}" if page_size else ""
    text = (template.replace("@FILES@", "\n".join(rows)).replace("@VERSION@", version)
            .replace("@BASE@", base).replace("@DATE@", date).replace("@PAGE_MB@", megabytes))
    tags = {"disk", "only386" if only_386 else "both"} | ({"page"} if page_size else set())
    return mdtext.encode(mdtext.convert(text, ascii_punct=not japanese, tags=tags, screens=screens))


def package_files(source, dos, pick_sim, version, when, only_386, page=None):
    """The files of the package in order: (disk path, bytes); a path's
    folders are separated by /. The page, when there is one, comes last."""
    programs = dos_programs(dos, only_386)
    base = archive_base(version)
    pages = [(base + ".HTM", read(page))] if page and not only_386 else []
    examples = os.path.join(source, "examples")
    bats = []
    for name in sorted(os.listdir(examples)):
        if not name.lower().endswith(".bat"):
            continue
        if name not in EXAMPLES or not DOS_NAME.match(EXAMPLES[name][0]):
            raise DistError(f"examples/{name}: give it an 8.3 name and a note in EXAMPLES")
        bats.append((EXAMPLES[name][0], read(os.path.join(examples, name))))
    bats.append((SELFTEST[0], read(os.path.join(source, SELFTEST[1]))))
    docs = os.path.join(source, "docs")
    # The manuals name the examples by their names on the disk.
    names = {f"examples/{src}": dos for src, (dos, _, _) in EXAMPLES.items()}
    screens = screen_drawer(source, pick_sim)
    tags = {"disk", "only386" if only_386 else "both"}
    try:
        manuals = [
            ("PICK.DOC", mdtext.encode(mdtext.convert(
                read_text(os.path.join(docs, "manual.ja.md")), tags=tags, names=names,
                screens=screens))),
            ("PICK.TXT", mdtext.encode(mdtext.convert(
                read_text(os.path.join(docs, "manual.md")), ascii_punct=True, tags=tags,
                names=names, screens=screens))),
        ]
    except mdtext.ConversionError as e:
        raise DistError(f"the manual: {e}")
    # The licence asks that its notice go with every copy.
    licence = [("LICENSE.TXT", dos_text(read_text(os.path.join(source, "LICENSE"))))]
    listed = ["README.DOC", "README.TXT"] + [n for n, _ in programs] + \
        [n for n, _ in manuals + licence + bats + pages]
    page_size = len(pages[0][1]) if pages else None
    date = time.strftime("%Y-%m-%d", time.gmtime(when))
    y, m, d = time.gmtime(when)[:3]
    try:
        starts = [
            ("README.DOC", start_file(read_text(os.path.join(source, "tools", "dist", "readme.ja.md")),
                                      version, base, f"{y}年{m}月{d}日", listed, True, only_386,
                                      page_size, screens)),
            ("README.TXT", start_file(read_text(os.path.join(source, "tools", "dist", "readme.md")),
                                      version, base, date, listed, False, only_386, page_size,
                                      screens)),
        ]
    except mdtext.ConversionError as e:
        raise DistError(f"the start file: {e}")
    files = starts + [(n, read(built)) for n, built in programs] + manuals + licence + bats + pages
    names_seen = [n for n, _ in files]
    if len(set(names_seen)) != len(names_seen):
        raise DistError(f"two files share a DOS name: {names_seen}")
    return files


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError as e:
        raise DistError(f"{path}: {e.strerror}")


def read_text(path):
    return read(path).decode("utf-8")


def stamp(source):
    """The time stamp of every file: SOURCE_DATE_EPOCH, the last commit's
    time, or now; even, as a DOS time keeps two-second steps."""
    if os.environ.get("SOURCE_DATE_EPOCH"):
        t = int(os.environ["SOURCE_DATE_EPOCH"])
    else:
        try:
            t = int(subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"],
                                   capture_output=True, text=True, check=True).stdout.strip())
        except (OSError, subprocess.CalledProcessError, ValueError):
            t = int(time.time())
    return t - t % 2


def run(cmd, cwd=None, when=None):
    # UTC: DOS time stamps have no time zone, and the archives should not
    # depend on the machine's. mtools stamps the volume label and the
    # folders it makes with SOURCE_DATE_EPOCH.
    env = dict(os.environ, TZ="UTC")
    if when is not None:
        env["SOURCE_DATE_EPOCH"] = str(when)
    r = subprocess.run(cmd, cwd=cwd, env=env, capture_output=True, text=True)
    if r.returncode != 0:
        raise DistError(f"{' '.join(cmd)}: exit status {r.returncode}\n{r.stdout}{r.stderr}")
    return r.stdout


def need(program, package):
    path = shutil.which(program)
    if not path:
        raise Missing(f"{program} is missing (apt-get install {package}; tools/setup.sh dist)")
    return path


def folders_of(names):
    """The folders of the disk paths, parents first."""
    out = []
    for n in names:
        parts = n.split("/")[:-1]
        for k in range(1, len(parts) + 1):
            folder = "/".join(parts[:k])
            if folder not in out:
                out.append(folder)
    return out


def make_image(path, stage, names, label, boot_code, when):
    # 192 root entries (6 sectors), 2 sectors a FAT, media byte FEh: the
    # parameters of a PC-9800 2HD disk as its FORMAT writes them. A fixed
    # serial number keeps the image the same from run to run.
    run([need("mformat", "mtools"), "-C", "-i", path, "-t", str(CYLINDERS), "-h", str(HEADS),
         "-s", str(SECTORS), "-S", "3", "-M", str(SECTOR_BYTES), "-c", "1", "-r", "6",
         "-m", "0xfe", "-N", "00000000", "-v", label, "::"], when=when)
    with open(path, "r+b") as f:
        boot = bytearray(f.read(SECTOR_BYTES))
        if len(boot_code) > 0x1FE - BOOT_CODE_AT:
            raise DistError("the boot code does not fit in the boot sector")
        boot[BOOT_CODE_AT:0x1FE] = boot_code.ljust(0x1FE - BOOT_CODE_AT, b"\0")
        boot[0:3] = bytes([0xEB, BOOT_CODE_AT - 2, 0x90])
        boot[3:11] = b"PICK    "
        boot[0x1FE:0x200] = b"\x55\xAA"
        f.seek(0)
        f.write(boot)
    for folder in folders_of(names):
        run([need("mmd", "mtools"), "-i", path, "::" + folder], when=when)
    for n in names:
        run([need("mcopy", "mtools"), "-i", path, "-m", "-o", os.path.join(stage, n),
             "::" + n], when=when)
    if os.path.getsize(path) != IMAGE_BYTES:
        raise DistError(f"{path}: {os.path.getsize(path)} bytes, expected {IMAGE_BYTES}")


def main(argv):
    p = argparse.ArgumentParser(description="Makes the LZH, the ZIP and the floppy image.")
    p.add_argument("--version", required=True)
    p.add_argument("--source", required=True)
    p.add_argument("--dos", required=True)
    p.add_argument("--pick-sim", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--nasm", default="nasm")
    p.add_argument("--page", help="the playground's page (PICKnnn.HTM) for the LZH and the ZIP")
    p.add_argument("--only-386", action="store_true",
                   help="a disk for the 386 and later only: its PICK.EXE is the 386 build")
    p.add_argument("--skip-missing", action="store_true",
                   help="exit status 77 when a program or a build is missing")
    a = p.parse_args(argv[1:])
    try:
        base = archive_base(a.version)
        for program, package in (("zip", "zip"), ("mformat", "mtools"), ("mcopy", "mtools"),
                                 ("mmd", "mtools")):
            need(program, package)
        if not os.path.exists(a.pick_sim):
            raise Missing(f"{a.pick_sim} is not there: build it first (cmake --build)")
        when = stamp(a.source)
        files = package_files(a.source, a.dos, a.pick_sim, a.version, when, a.only_386, a.page)
        names = [n for n, _ in files]
        # The page does not fit on a 1.25 MB floppy.
        on_disk = [n for n in names if not n.endswith(".HTM")]

        stage = os.path.join(a.out, base)
        shutil.rmtree(stage, ignore_errors=True)
        os.makedirs(stage)
        for name, data in files:
            target = os.path.join(stage, name)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(data)
            os.utime(target, (when, when))
        for folder in folders_of(names):
            os.utime(os.path.join(stage, folder), (when, when))

        lzh = os.path.join(a.out, base + ".LZH")
        zip_ = os.path.join(a.out, base + ".ZIP")
        hdm = os.path.join(a.out, base + ".HDM")
        for f in (lzh, zip_, hdm):
            if os.path.exists(f):
                os.remove(f)
        # Header level 0, -lh5-: what LHA for MS-DOS reads, with plain
        # names; a folder stands in a name as 386\PICK.EXE.
        write_lzh(lzh, [(name, data, when) for name, data in files])
        # -X: no Unix extra fields, -D: no folder entries.
        run([need("zip", "zip"), "-X", "-D", "-q", os.path.abspath(zip_), *names], cwd=stage)

        boot_bin = os.path.join(a.out, "boot98.bin")
        run([a.nasm, "-f", "bin", "-o", boot_bin,
             os.path.join(os.path.dirname(os.path.abspath(__file__)), "boot98.asm")])
        make_image(hdm, stage, on_disk, base, read(boot_bin), when)
        os.remove(boot_bin)
        for f in (lzh, zip_, hdm):
            os.utime(f, (when, when))
    except Missing as e:
        if a.skip_missing:
            print(f"SKIPPED: {e}")
            return 77
        print(f"dist: {e}", file=sys.stderr)
        return 1
    except DistError as e:
        print(f"dist: {e}", file=sys.stderr)
        return 1
    for f in (lzh, zip_, hdm):
        print(f"{f} ({os.path.getsize(f)} bytes)")
    print(f"files: {' '.join(n.replace('/', chr(92)) for n in names)}")
    if a.only_386:
        print("a disk for the 386 and later only: its PICK.EXE is the 386 build")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
