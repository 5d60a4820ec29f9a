#!/usr/bin/env python3
"""Makes what a PC-9800 user copies to a DOS disk: an LHA archive, a ZIP of
the same files, and a 1.25 MB 2HD floppy image in the PC-9800's format
(77 cylinders, 2 heads, 8 sectors of 1024 bytes, FAT12) that holds them.

    make_dist.py --version 1.0.0 --source DIR --dos DIR --out DIR [--nasm PATH]

--source is the repository, --dos the build's dos folder (PICK.EXE, and
PICK386.EXE where the 8086 build stands beside the 386 one). In --out it
writes PICKnnn.LZH, PICKnnn.ZIP and PICKnnn.HDM (nnn: the version's digits)
and the files themselves in PICKnnn/. Every file gets one time stamp,
SOURCE_DATE_EPOCH or else the last commit's time, so that the same sources
give the same archives.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mdtext  # noqa: E402
from lzh import write_archive as write_lzh  # noqa: E402

# DOS names of the examples whose own names are longer than 8.3. An example
# not named here must have a name that fits.
EXAMPLE_NAMES = {
    "pc98-basic.bat": "BASIC.BAT",
    "pc98-columns.bat": "COLUMNS.BAT",
    "pc98-horizontal.bat": "HORIZ.BAT",
    "pc98-nihongo.bat": "JMENU.BAT",
}

DOS_NAME = re.compile(r"^[A-Z0-9_\-]{1,8}(\.[A-Z0-9_\-]{1,3})?$")

# The PC-9800's 2HD format.
CYLINDERS, HEADS, SECTORS, SECTOR_BYTES = 77, 2, 8, 1024
IMAGE_BYTES = CYLINDERS * HEADS * SECTORS * SECTOR_BYTES   # 1,261,568
BOOT_CODE_AT = 0x3E                                         # after the BPB


class DistError(Exception):
    pass


class Missing(DistError):
    """A program or PICK.EXE is not there: a test run reports SKIPPED."""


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


def dos_programs(dos):
    """(DOS name, built file) of the programs: PICK.EXE is the 8086 build,
    with PICK386.EXE beside it; where only the 386 build was made (no Open
    Watcom), it goes on the disk as PICK.EXE."""
    pick = os.path.join(dos, "PICK.EXE")
    pick386 = os.path.join(dos, "PICK386.EXE")
    if os.path.exists(pick):
        return [("PICK.EXE", pick)] + ([("PICK386.EXE", pick386)] if os.path.exists(pick386) else [])
    if os.path.exists(pick386):
        return [("PICK.EXE", pick386)]
    raise Missing(f"neither {pick} nor {pick386} is there: build them first (cmake --build)")


def package_files(source, dos):
    """The files of the package in order: (DOS name, bytes)."""
    files = []
    for name, built in dos_programs(dos):
        files.append((name, read(built)))
    docs = os.path.join(source, "docs")
    try:
        files.append(("PICK.DOC", mdtext.encode(mdtext.convert(
            read_text(os.path.join(docs, "manual.ja.md"))))))
        files.append(("PICK.TXT", mdtext.encode(mdtext.convert(
            read_text(os.path.join(docs, "manual.md")), ascii_punct=True))))
    except mdtext.ConversionError as e:
        raise DistError(f"the manual: {e}")
    # The licence asks that its notice go with every copy.
    files.append(("LICENSE.TXT", dos_text(read_text(os.path.join(source, "LICENSE")))))
    examples = os.path.join(source, "examples")
    for name in sorted(os.listdir(examples)):
        if not name.lower().endswith(".bat"):
            continue
        dos_name = EXAMPLE_NAMES.get(name, name.upper())
        if not DOS_NAME.match(dos_name):
            raise DistError(f"examples/{name}: give it an 8.3 name in EXAMPLE_NAMES")
        files.append((dos_name, read(os.path.join(examples, name))))
    names = [n for n, _ in files]
    if len(set(names)) != len(names):
        raise DistError(f"two files share a DOS name: {names}")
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


def run(cmd, cwd=None):
    # UTC: DOS time stamps have no time zone, and the archives should not
    # depend on the machine's.
    env = dict(os.environ, TZ="UTC")
    r = subprocess.run(cmd, cwd=cwd, env=env, capture_output=True, text=True)
    if r.returncode != 0:
        raise DistError(f"{' '.join(cmd)}: exit status {r.returncode}\n{r.stdout}{r.stderr}")
    return r.stdout


def need(program, package):
    path = shutil.which(program)
    if not path:
        raise Missing(f"{program} is missing (apt-get install {package}; tools/setup.sh dist)")
    return path


def make_image(path, stage, names, label, boot_code):
    # 192 root entries (6 sectors), 2 sectors a FAT, media byte FEh: the
    # parameters of a PC-9800 2HD disk as its FORMAT writes them. A fixed
    # serial number keeps the image the same from run to run.
    run([need("mformat", "mtools"), "-C", "-i", path, "-t", str(CYLINDERS), "-h", str(HEADS),
         "-s", str(SECTORS), "-S", "3", "-M", str(SECTOR_BYTES), "-c", "1", "-r", "6",
         "-m", "0xfe", "-N", "00000000", "-v", label, "::"])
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
    run([need("mcopy", "mtools"), "-i", path, "-m", "-o",
         *[os.path.join(stage, n) for n in names], "::"])
    if os.path.getsize(path) != IMAGE_BYTES:
        raise DistError(f"{path}: {os.path.getsize(path)} bytes, expected {IMAGE_BYTES}")


def main(argv):
    p = argparse.ArgumentParser(description="Makes the LZH, the ZIP and the floppy image.")
    p.add_argument("--version", required=True)
    p.add_argument("--source", required=True)
    p.add_argument("--dos", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--nasm", default="nasm")
    p.add_argument("--skip-missing", action="store_true",
                   help="exit status 77 when a program or PICK.EXE is missing")
    a = p.parse_args(argv[1:])
    try:
        base = archive_base(a.version)
        for program, package in (("zip", "zip"), ("mformat", "mtools"), ("mcopy", "mtools")):
            need(program, package)
        files = package_files(a.source, a.dos)
        names = [n for n, _ in files]
        when = stamp(a.source)

        stage = os.path.join(a.out, base)
        shutil.rmtree(stage, ignore_errors=True)
        os.makedirs(stage)
        for name, data in files:
            target = os.path.join(stage, name)
            with open(target, "wb") as f:
                f.write(data)
            os.utime(target, (when, when))

        lzh = os.path.join(a.out, base + ".LZH")
        zip_ = os.path.join(a.out, base + ".ZIP")
        hdm = os.path.join(a.out, base + ".HDM")
        for f in (lzh, zip_, hdm):
            if os.path.exists(f):
                os.remove(f)
        # Header level 0, -lh5-: what LHA for MS-DOS reads, with plain names.
        write_lzh(lzh, [(name, data, when) for name, data in files])
        # -X: no Unix extra fields, -D: no folder entries.
        run([need("zip", "zip"), "-X", "-D", "-q", os.path.abspath(zip_), *names], cwd=stage)

        boot_bin = os.path.join(a.out, "boot98.bin")
        run([a.nasm, "-f", "bin", "-o", boot_bin,
             os.path.join(os.path.dirname(os.path.abspath(__file__)), "boot98.asm")])
        make_image(hdm, stage, names, base, read(boot_bin))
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
    print(f"files: {' '.join(names)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
