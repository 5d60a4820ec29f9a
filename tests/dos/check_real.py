#!/usr/bin/env python3
"""pick-sim --check against MS-DOS 4.00's own COMMAND.COM. A table of small
batch files as authors write them, good ones and ones with a fault: each runs
under COMMAND.COM 4.00 in DOSBox (with PICK and the machinery of
real_command.py: "CALL MARK tag" logs what ran, "{keys SCRIPT}" types keys),
and each goes through the check. A file says what its author means it to
run; the check must pass a file that runs so, and must name the fault of a
file that runs otherwise. A case fails when the check and the real run
disagree, in either direction, or when the findings are not the ones the
case names.

  check_real.py run --machine M --pick EXE --rig RIG.COM --msdos DIR --out DIR
                    --sim pick-sim --pick-scenario pick-scenario [--dosbox dosbox]
      runs every case of machine M in one emulator run (dosbox: each as
      C:\\Cnn\\X.BAT under COMMAND /C; boot330: the kernel of 3.30 booted
      from a floppy, the case as AUTOEXEC.BAT of the permanent COMMAND.COM
      that a DOS prompt has) and leaves its files in OUT/CASE
  check_real.py check --case NAME --out DIR --sim pick-sim
      checks one case: its log against what it means to run, and pick-sim
      --check's findings of the same files against that and the case's list
  check_real.py list --machine M
      prints the names of the machine's cases
  check_real.py files --out DIR --pick-scenario pick-scenario
      lays out every case's files in DIR/CASE, as the check reads them (the
      browser's check is held to the host's on them)
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # the modules it imports leave no __pycache__ in the tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import real_command as rc  # noqa: E402
import scenario as sc  # noqa: E402
from run_scenarios import report  # noqa: E402


def crlf(*lines):
    return b"".join(line + b"\r\n" for line in lines)


MENU_END = [b"GOTO END", b"REM alpha", b"CALL MARK alpha", b"GOTO END", b"REM beta",
            b"CALL MARK beta", b":END"]


class Case:
    """A batch file X.BAT (and any files beside it) as its author wrote it;
    meant: the log its author means it to write; findings: the beginning of
    every finding the check must give, from the line number on ("4: error:
    GOTO ..."); screen_only: the findings concern only what the menu shows,
    and the batch file runs as meant."""

    def __init__(self, name, x_bat, meant, findings=(), screen_only=False, beside=None,
                 machine="dosbox"):
        self.name = name
        self.machine = machine
        self.files = dict(beside or {})
        self.files["X.BAT"] = x_bat
        self.meant = meant
        self.findings = list(findings)
        self.screen_only = screen_only
        self.dos = "3.30"   # what DOSBox's "ver set" reports
        self.arguments = ""  # X.BAT's


# "%%" counts as one byte: 129 bytes as stored, 127 to COMMAND.COM.
FOR_ITEMS = [b"t%02d" % i for i in range(1, 26)]
FOR_LINE = b"FOR %%E IN (" + b" ".join(FOR_ITEMS) + b") DO CALL MARK %%E"
assert len(FOR_LINE) == 129

CASES = [
    Case("menu", crlf(b"@ECHO OFF", b"PICK beta", *MENU_END), ["beta 0"]),
    Case("percent_pairs", crlf(b"@ECHO OFF", b"PICK beta", b"GOTO END", b"REM beta", FOR_LINE,
                               b":END"),
         [item.decode() + " 0" for item in FOR_ITEMS]),
    Case("long_command", crlf(b"@ECHO OFF", b"PICK beta", b"GOTO END", b"REM beta",
                              b"CALL MARK" + b" " * 120 + b"long", b":END"),
         ["long 0"], ["5: warning: COMMAND.COM reads this line as 133 bytes"]),
    # 128 bytes as stored, 127 after the '@'.
    Case("at_sign", crlf(b"@ECHO OFF", b"PICK beta", b"GOTO END", b"REM beta",
                         b"@CALL MARK" + b" " * 114 + b"long", b":END"),
         ["long 0"]),
    Case("long_remark", crlf(b"@ECHO OFF", b':PICK = -T "@REM "', b"PICK beta", b"GOTO END",
                             b"@REM beta", b"REM " + b"r" * 200, b"CALL MARK beta", b":END"),
         ["beta 0"]),
    Case("long_title", crlf(b"@ECHO OFF", b"{keys Enter}", b"PICK", b"CALL MARK after", b"GOTO END",
                            b"REM " + b"t" * 300, b"CALL MARK long", b":END"),
         ["long 0"], ["6: warning: the line is 304 bytes long and pick keeps its first 255",
                      "6: warning: on page 1 the entry"], screen_only=True),
    Case("utf8_title", crlf(b"@ECHO OFF", b"{keys Enter}", b"PICK", b"CALL MARK after",
                            b"GOTO END", "REM エディタ".encode("utf-8"), b"CALL MARK editor",
                            b":END"),
         ["editor 0"], ["6: error: the file is UTF-8"], screen_only=True),
    Case("chained", crlf(b"@ECHO OFF", b"PICK alpha", b"GOTO END", b"REM alpha", b"CALL MARK alpha",
                         b"NEXT", b"REM beta", b"CALL MARK beta", b":END"),
         ["alpha 0", "next 0"], beside={"NEXT.BAT": crlf(b"@ECHO OFF", b"CALL MARK next")}),
    Case("last_title", crlf(b"@ECHO OFF", b"PICK beta", *MENU_END[:-1], b"GOTO END", b":END")
         + b"REM gamma",
         ["beta 0"]),
    Case("goto_8", crlf(b"@ECHO OFF", b"PICK setup", b"GOTO END", b"REM setup",
                        b"GOTO PRINTER_SETUP", b"REM test", b"GOTO PRINTER_TEST", b":PRINTER_TEST",
                        b"CALL MARK test", b"GOTO END", b":PRINTR_SETUP", b"CALL MARK setup",
                        b":END"),
         ["setup 0"], ["5: error: GOTO PRINTER_SETUP goes to the label :PRINTER_TEST at line 8"]),
    Case("labels_8", crlf(b"@ECHO OFF", b"PICK win", b"GOTO END", b"REM dos", b"GOTO INSTALL_DOS",
                          b"REM win", b"GOTO INSTALL_WIN", b":INSTALL_DOS", b"CALL MARK dos",
                          b"GOTO END", b":INSTALL_WIN", b"CALL MARK win", b":END"),
         ["win 0"], ["7: error: GOTO INSTALL_WIN goes to the label :INSTALL_DOS at line 8",
                     "11: warning: the labels :INSTALL_DOS (line 8) and :INSTALL_WIN both read as "
                     ":INSTALL_"]),
    Case("goto_dot", crlf(b"@ECHO OFF", b"PICK win", b"GOTO END", b"REM win", b"GOTO WIN3.1",
                          b":WIN3.1", b"CALL MARK win", b":END"),
         ["win 0"], ['5: error: GOTO WIN3.1: COMMAND.COM reads the name only up to the "."']),
    Case("goto_under_if", crlf(b"@ECHO OFF", b"PICK beta", b"GOTO END", b"REM beta",
                               b'IF "%1"=="" GOTO NOLABEL', b"CALL MARK beta", b":END"),
         ["beta 0"], ["5: error: GOTO NOLABEL: the file has no label :NOLABEL"]),
    Case("runs_on", crlf(b"@ECHO OFF", b"PICK alpha", b"GOTO END", b"REM alpha", b"CALL MARK alpha",
                         b"REM beta", b"CALL MARK beta", b":END"),
         ["alpha 0"], ['4: warning: the commands of "alpha" run on into the entry "beta"']),
    Case("above_pick", crlf(b"@ECHO OFF", b"REM Main menu", b"{keys Enter Esc}", b"PICK",
                            b"CALL MARK after", b"GOTO END", b"REM alpha", b"CALL MARK alpha",
                            b":END"),
         ["alpha 0"], ['2: error: the title "Main menu" stands above the line that runs pick (line 4)']),
    # STOP.BAT, beside them, ends these batch files at any COMMAND.COM.
    Case("last_line_pick", crlf(b"@ECHO OFF", b"GOTO MENU", b"REM beta", b"CALL MARK beta", b"STOP",
                                b":MENU") + b"PICK beta",
         ["beta 0"], ["7: error: this last line runs pick but does not end in CR LF"],
         beside={"STOP.BAT": crlf(b"@ECHO OFF")}),
    Case("last_line_goto", crlf(b"@ECHO OFF", b"GOTO START", b":DONE", b"CALL MARK done", b"STOP",
                                b":START", b"PICK beta", b"STOP", b"REM beta", b"CALL MARK beta")
         + b"GOTO DONE",
         ["beta 0", "done 0"], ["11: error: this last line does not end in CR LF"],
         beside={"STOP.BAT": crlf(b"@ECHO OFF")}),
    Case("lf_alone", b"\n".join([b"@ECHO OFF", b"PICK beta", *MENU_END]) + b"\n",
         ["beta 0"], ["1: error: the line ends in LF alone (9 lines of the file do)"]),
    Case("cr_alone", b"\r".join([b"@ECHO OFF", b"PICK beta", *MENU_END]) + b"\r",
         ["beta 0"], ["error: no line begins with the entry marker", "1: error: the line ends in CR "
                      "without LF"]),
    Case("ctrl_z", crlf(b"@ECHO OFF", b"{keys Esc}", b"PICK gamma", b"CALL MARK after", *MENU_END[:-1])
         + b"\x1a" + crlf(b"REM gamma", b"CALL MARK gamma", b":END"),
         ["gamma 0"], ["5: error: GOTO END: the file has no label :END",
                       "8: error: GOTO END: the file has no label :END",
                       "11: error: Ctrl-Z inside the file"]),
    Case("option_line_without_equals", crlf(b"@ECHO OFF", b":PICK -o", b"{keys Esc}", b"PICK",
                                            b"CALL MARK after", *MENU_END),
         [], ['2: warning: pick takes no options from this line: an option line has "=" after :PICK']),
    Case("option_slash", crlf(b"@ECHO OFF", b":PICK = /o", b"{keys Esc}", b"PICK", b"CALL MARK after",
                              *MENU_END),
         [], ['2: warning: pick ignores "/o"']),
    Case("option_line_beyond_255", crlf(b"@ECHO OFF", b":PICK = -Q" + b" " * 250 + b"-o",
                                        b"{keys Esc}", b"PICK", b"CALL MARK after", *MENU_END),
         [], ['2: warning: the option line is 262 bytes long and pick keeps its first 255, so it '
              'loses "-o"']),
    # At the DOS prompt: EXIT ends only a COMMAND.COM of /C. The runner
    # waits for DONE.TXT.
    Case("exit_at_the_prompt", crlf(b"@ECHO OFF", b"PATH A:\\", b"PICK alpha", b"GOTO END",
                                    b"REM alpha", b"CALL MARK alpha", b"EXIT", b"REM beta",
                                    b"CALL MARK beta", b":END", b"ECHO done>DONE.TXT"),
         ["alpha 0"], ['5: warning: the commands of "alpha" end with EXIT (line 7)'],
         machine="boot330"),
]
MACHINES = ["dosbox", "boot330"]


def expanded(data):
    """The bytes with each {keys SCRIPT} made the RIG K line of its keys."""
    while b"{keys " in data:
        start = data.index(b"{keys ")
        end = data.index(b"}", start)
        words = sc.key_words(data[start + 6:end].decode("latin-1"))
        data = data[:start] + ("RIG K " + " ".join("%04X" % w for w in words)).encode() + data[end + 1:]
    return data


def lay_out(case, folder):
    os.makedirs(folder, exist_ok=True)
    for name, data in case.files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(expanded(data))


def cases_of(machine):
    return [c for c in CASES if c.machine == machine]


def run(args):
    return (run_dosbox if args.machine == "dosbox" else run_boot)(args)


def run_boot(args):
    """One boot for each case: its X.BAT as AUTOEXEC.BAT, till it writes
    DONE.TXT; the floppy's LOG.TXT copied out to OUT/CASE."""
    out = os.path.abspath(args.out)
    shutil.rmtree(out, ignore_errors=True)
    failed = 0
    for case in cases_of(args.machine):
        stage = os.path.join(out, case.name, "floppy")
        lay_out(case, stage)
        os.rename(os.path.join(stage, "X.BAT"), os.path.join(stage, "AUTOEXEC.BAT"))
        shutil.copy(args.pick, os.path.join(stage, "PICK.EXE"))
        with open(os.path.join(stage, "MARK.BAT"), "wb") as f:
            f.write(rc.mark_batch())
        image = os.path.join(out, case.name, "floppy.img")
        done = rc.boot_floppy(args, os.path.join(out, case.name),
                              os.path.join(args.msdos, "bin", "v" + args.machine[4:]), stage, image)
        log = rc.image_file(image, "LOG.TXT")
        if log is not None:
            with open(os.path.join(out, case.name, "LOG.TXT"), "wb") as f:
                f.write(log)
        if not done:
            print("FAIL %s: AUTOEXEC.BAT wrote no DONE.TXT within %d s" % (case.name, rc.BOOT_SECONDS))
            failed = 1
    return failed


def run_dosbox(args):
    return rc.run_dosbox(args, os.path.abspath(args.out), cases_of("dosbox"), lay_out)


def findings_of(case, pick_sim):
    """pick-sim --check's findings of the case's files, without the closing
    line, each without "X.BAT:"."""
    with tempfile.TemporaryDirectory(prefix="pick-check-real-") as folder:
        lay_out(case, folder)
        done = subprocess.run([os.path.abspath(pick_sim), "--check", "X.BAT"], cwd=folder,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60, env={})
    lines = done.stdout.decode("utf-8").splitlines()
    return done.returncode, [line[len("X.BAT:"):] for line in lines[:-1]]


def check(args):
    case = next(c for c in CASES if c.name == args.case)
    failures = []
    log = rc.read(os.path.join(args.out, case.name), "LOG.TXT")
    ran = [] if log is None else log.decode("latin-1").split("\r\n")[:-1]
    status, findings = findings_of(case, args.sim)
    as_meant = ran == case.meant
    # Which findings say the batch file will not run as written.
    says_wrong = bool(findings) and not case.screen_only
    if as_meant and says_wrong:
        failures.append("a false finding: COMMAND.COM ran %r as meant, but the check says %r"
                        % (ran, findings))
    if not as_meant and not says_wrong:
        failures.append("a missed fault: COMMAND.COM ran %r, not %r as meant, but the check says %s"
                        % (ran, case.meant, findings or "nothing"))
    unmatched = list(findings)
    for want in case.findings:
        hit = next((f for f in unmatched if f.lstrip().startswith(want)), None)
        if hit is None:
            failures.append("no finding %r" % want)
        else:
            unmatched.remove(hit)
    for extra in unmatched:
        failures.append("a finding the case does not name: %r" % extra)
    if status != (0 if not findings else 2 if any(" error: " in f for f in findings) else 1):
        failures.append("pick-sim --check ended with status %d" % status)
    return report("check against COMMAND.COM 4.00: %s" % case.name, failures)


def main():
    args = rc.arguments(__doc__, ["run", "check", "list", "files"], MACHINES)
    if args.mode == "list":
        print(";".join(c.name for c in cases_of(args.machine)))
        return 0
    sc.use_pick_sim(args.sim)
    sc.use_pick_scenario(args.pick_scenario)
    if args.mode == "files":
        for case in CASES:
            lay_out(case, os.path.join(args.out, case.name))
        return 0
    return run(args) if args.mode == "run" else check(args)


if __name__ == "__main__":
    sys.exit(main())
