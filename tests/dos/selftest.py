#!/usr/bin/env python3
"""SELFTEST.BAT of the distribution disk (tools/dist/selftest.bat) under a
real command interpreter: MS-DOS 4.00's own COMMAND.COM, under DOSBox's DOS
and under the real kernel booted from a floppy image.

  selftest.py layout --sim pick-sim
      checks the file itself: pick-sim --check finds nothing, the entries
      stand where the cases say (the early ones in the first 512 bytes, one
      line across byte 512, the last entry past it), and no double-byte
      character has '|' (7Ch) as its second byte, which COMMAND.COM would
      take for a pipe where no DBCS table is set
  selftest.py run --machine M --pick EXE --msdos DIR --out DIR [--dosbox dosbox]
      runs it and checks what it wrote. dosbox: under COMMAND /C at 3.30
      and 3.10 reported (every case passes, the verdict says 正常), at 4.00
      and 5.00 (pick's refusal is reported with its exit code and the
      verdict says 異常), with the report's folder as the argument, with
      none but TEMP, and with neither (no report file is written anywhere:
      the disk may be write-protected). boot330, boot500: the kernel of
      that version booted, SELFTEST called from AUTOEXEC.BAT with A: as
      the report's drive.

Exit status 0 when the checks pass, 1 when one fails, 77 when the MS-DOS
4.00 files are missing.
"""

import argparse
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # the modules it imports leave no __pycache__ in the tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import real_command as rc  # noqa: E402

SKIP = 77
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SELFTEST = os.path.join(ROOT, "tools", "dist", "selftest.bat")
REPORT = "PICKTEST.TXT"
# The cases' lines, as SELFTEST writes them after "ok  " or "NG  " (cp932
# reads its 8160h as U+FF5E).
CASES = ["ファイルの先頭近くの項目を名前で選ぶ", "512 バイト目にまたがる項目", "ファイルの最後の項目",
         "項目からメニューに戻って、もう一度選ぶ", "CALL で呼んだバッチファイルの中で選ぶ",
         "引数の多いバッチファイル（%1～%9 と SHIFT）", "-O の一覧を名前として読み戻す"]
LISTING = "-O の一覧を名前として読み戻す"
GOOD = "結果: 正常"
BAD = "結果: 異常（NG の項目を見てください）"
REFUSALS = {10: "NG  pick はこの MS-DOS では動きません（終了コード 10、3.x と 5.x だけ）",
            11: "NG  pick はこの COMMAND.COM を知りません（終了コード 11）"}


def sjis(text):
    return text.encode("cp932")


def lines_of(data):
    return [] if data is None else data.decode("cp932", "replace").split("\r\n")


def layout(args):
    problems = []
    data = open(SELFTEST, "rb").read()
    check = subprocess.run([args.sim, "--check", SELFTEST], capture_output=True, text=True)
    if check.returncode != 0 or "0 errors, 0 warnings" not in check.stdout:
        problems.append("pick-sim --check: " + check.stdout.strip())
    entries, at = {}, 0
    for line in data.split(b"\r\n"):
        if line.startswith(b"REM t-"):
            entries[line[4:].decode()] = (at, at + len(line) + 2)
        at += len(line) + 2
    if list(entries)[:2] != ["t-list", "t-early"] or entries["t-early"][1] > 512:
        problems.append("t-list and t-early are not the first entries, in the first 512 bytes: %r"
                        % entries)
    start, end = entries.get("t-512", (0, 0))
    if not start < 512 < end - 2:
        problems.append("the line of t-512 (bytes %d to %d) does not cross byte 512" % (start, end))
    if list(entries)[-1] != "t-late" or entries["t-late"][0] < 512:
        problems.append("t-late is not the last entry, past byte 512")
    i = 0
    while i < len(data):
        if 0x81 <= data[i] <= 0x9F or 0xE0 <= data[i] <= 0xFC:
            if data[i + 1] == 0x7C:
                problems.append("byte %d: a double-byte character ends in '|'" % i)
            i += 2
        else:
            i += 1
    return rc.report("selftest layout", problems)


def want_pass(name, report, screen=None, listing=True):
    """The failures of a run that must pass every case: its report's lines
    and, when given, the screen's (standard output)."""
    problems = []
    want = ["ok  " + c for c in CASES if listing or c != LISTING]
    got = [line for line in report if line[:4] in ("ok  ", "NG  ", "--  ")]
    if got != want:
        problems.append("%s: the report's cases %r, expected %r" % (name, got, want))
    if GOOD not in report:
        problems.append("%s: the report does not end with %r: %r" % (name, GOOD, report[-3:]))
    if screen is not None and ([line for line in screen if line[:4] in ("ok  ", "NG  ", "--  ")] != want
                               or GOOD not in screen):
        problems.append("%s: the screen %r, not the report's lines" % (name, screen))
    return problems


def run_dosbox(args, out):
    """Every DOSBox case in one run: C: is OUT, D: the MS-DOS files. Each
    case has a folder of its own with SELFTEST.BAT and PICK.EXE."""
    cases = [  # folder, version, arguments, TEMP
        ("V330", "3 30", "C:\\V330", None), ("V310", "3 10", "C:\\V310", None),
        ("V400", "4 0", "C:\\V400", None), ("V500", "5 0", "C:\\V500", None),
        ("TEMP", "3 30", "", "C:\\TMP"), ("NONE", "3 30", "", None)]
    shutil.rmtree(out, ignore_errors=True)
    home = os.path.join(out, "home")
    os.makedirs(home)
    os.makedirs(os.path.join(out, "TMP"))
    autoexec = ['mount c "%s"' % out, 'mount d "%s"' % os.path.join(args.msdos, "bin"), "c:",
                "SET COMSPEC=D:\\COMMAND.COM"]
    for folder, version, arguments, temp in cases:
        os.makedirs(os.path.join(out, folder))
        shutil.copy(SELFTEST, os.path.join(out, folder, "SELFTEST.BAT"))
        shutil.copy(args.pick, os.path.join(out, folder, "PICK.EXE"))
        autoexec += ["ver set " + version, "SET TEMP=" + (temp or ""), "cd \\" + folder,
                     ("D:\\COMMAND.COM /E:2048 /C SELFTEST " + arguments).rstrip()
                     + " > C:\\%s.OUT" % folder, "cd \\"]
    autoexec.append("exit")
    conf = os.path.join(out, "dosbox.conf")
    rc.dosbox_conf(conf, autoexec)
    if rc.run_quietly([args.dosbox, "-conf", conf, "-noconsole", "-exit"], rc.DOSBOX_SECONDS,
                      env={"HOME": home}).wait() != 0:
        return ["DOSBox did not end within %d s, or failed" % rc.DOSBOX_SECONDS]

    problems = []
    screen = {f: lines_of(rc.read(out, f + ".OUT")) for f, _, _, _ in cases}
    report = {f: lines_of(rc.read(os.path.join(out, f), REPORT)) for f, _, _, _ in cases}
    for folder in ("V330", "V310"):
        problems += want_pass(folder, report[folder], screen[folder])
        version = "MS-DOS Version " + folder[1] + "." + folder[2:]
        if version not in report[folder]:
            problems.append("%s: the report does not name %r (VER)" % (folder, version))
        if "COMMAND.COM: D:\\COMMAND.COM " not in report[folder]:
            problems.append("%s: the report does not name COMSPEC" % folder)
    for folder, code in (("V400", 10), ("V500", 11)):
        got = [line for line in report[folder] if line[:4] in ("ok  ", "NG  ", "--  ")]
        if got != [REFUSALS[code]] or report[folder][-2:] != [BAD, ""]:
            problems.append("%s: the report %r, expected the refusal %r and %r"
                            % (folder, report[folder][-4:], REFUSALS[code], BAD))
        if REFUSALS[code] not in screen[folder] or BAD not in screen[folder]:
            problems.append("%s: the screen %r" % (folder, screen[folder]))
    temp = lines_of(rc.read(os.path.join(out, "TMP"), REPORT))
    problems += want_pass("TEMP", temp, screen["TEMP"])
    # Without an argument or TEMP: the screen only, the listing's case left
    # out, and nothing written.
    shown = [line for line in screen["NONE"] if line[:4] in ("ok  ", "NG  ")]
    if shown != ["ok  " + c for c in CASES if c != LISTING] or GOOD not in screen["NONE"]:
        problems.append("NONE: the screen %r" % screen["NONE"])
    for folder in ("TEMP", "NONE"):
        left = sorted(set(os.listdir(os.path.join(out, folder))) - {"SELFTEST.BAT", "PICK.EXE"})
        if left:
            problems.append("%s: SELFTEST wrote %r beside itself" % (folder, left))
    return problems


AUTOEXEC = """@ECHO OFF
PATH A:\\
CALL SELFTEST A:
ECHO done>DONE.TXT
"""


def run_boot(args, out):
    """The kernel booted from a floppy whose AUTOEXEC.BAT calls SELFTEST."""
    kernel = os.path.join(args.msdos, "bin", "v" + args.machine[4:])
    shutil.rmtree(out, ignore_errors=True)
    stage = os.path.join(out, "floppy")
    os.makedirs(stage)
    shutil.copy(args.pick, os.path.join(stage, "PICK.EXE"))
    shutil.copy(SELFTEST, os.path.join(stage, "SELFTEST.BAT"))
    with open(os.path.join(stage, "AUTOEXEC.BAT"), "wb") as f:
        f.write(rc.dos_text(AUTOEXEC))
    image = os.path.join(out, "floppy.img")
    if not rc.boot_floppy(args, out, kernel, stage, image):
        return ["AUTOEXEC.BAT wrote no DONE.TXT within %d s" % rc.BOOT_SECONDS]
    report = lines_of(rc.image_file(image, REPORT))
    if args.machine == "boot330":
        problems = want_pass("boot330", report)
        if "MS-DOS Version 3.30" not in report:
            problems.append("the report does not name MS-DOS 3.30: %r" % report[:6])
        # COMMAND.COM's size, as DIR lists it.
        size = "{:,}".format(os.path.getsize(os.path.join(args.msdos, "bin", "COMMAND.COM")))
        if not any(line.startswith("COMMAND  COM") and (size in line or size.replace(",", "") in line)
                   for line in report):
            problems.append("the report does not list COMMAND.COM with its size %s: %r" % (size, report))
        return problems
    got = [line for line in report if line[:4] in ("ok  ", "NG  ", "--  ")]
    if got != [REFUSALS[11]] or BAD not in report:
        return ["the report %r, expected %r and %r" % (report, REFUSALS[11], BAD)]
    return []


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=["layout", "run"])
    parser.add_argument("--machine", choices=["dosbox", "boot330", "boot500"], default="dosbox")
    parser.add_argument("--pick")
    parser.add_argument("--msdos")
    parser.add_argument("--sim")
    parser.add_argument("--out")
    parser.add_argument("--dosbox", default="dosbox")
    args = parser.parse_args()
    if args.mode == "layout":
        return layout(args)
    if not os.path.exists(os.path.join(args.msdos, "bin", "COMMAND.COM")):
        print("SKIPPED: MS-DOS 4.00 not found in %s" % args.msdos)
        return SKIP
    out = os.path.abspath(args.out)
    problems = (run_dosbox if args.machine == "dosbox" else run_boot)(args, out)
    return rc.report("selftest %s %s" % (args.machine, os.path.basename(args.pick)), problems)


if __name__ == "__main__":
    sys.exit(main())
