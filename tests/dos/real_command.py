#!/usr/bin/env python3
"""pick under a real command interpreter: MS-DOS 4.00's own COMMAND.COM,
under DOSBox's DOS and under the real MS-DOS kernel booted from a floppy
image. No test host stands in for the interpreter here: COMMAND.COM reads
the batch file, runs PICK, and goes on where pick left its read position.

  real_command.py run --machine M --pick EXE --rig RIG.COM --msdos DIR
                      --sim pick-sim --out DIR [--dosbox dosbox]
      runs every case of machine M (dosbox: COMMAND /C under DOSBox's DOS,
      after "ver set"; boot330, boot400, boot500: the kernel of that
      version booted from a floppy with the case as AUTOEXEC.BAT) in one
      emulator run, and leaves each case's files in OUT/CASE
  real_command.py check --machine M --case NAME --out DIR --sim pick-sim
      checks one case: the lines the batch file ran after each PICK (the
      markers it wrote, with the exit code as IF ERRORLEVEL saw it) against
      the case's expectation and against pick-sim run on the DOS 3.30 batch
      block (the same exit code, the same line after, so the same position),
      and pick's standard output, standard error and console output against
      pick-sim's
  real_command.py list --machine M
      prints the names of the machine's cases

The MS-DOS files are used where they lie (DIR, see its README): DOSBox
mounts DIR/bin as drive D:, and a boot image is made afresh in OUT.

In a case's batch files, "CALL MARK tag" appends "tag N" to LOG.TXT, N being
the exit code of the last program (found with IF ERRORLEVEL), and
"{keys SCRIPT}" becomes "RIG K ...", which puts the keys of the pick-sim key
script into the BIOS keyboard buffer for the PICK that follows. Under DOSBox
and in a booted case's child interpreter, RIG R runs COMMAND.COM with its
standard output in STDOUT.TXT, its standard error in STDERR.TXT and pick's
console output (INT 29h) in CONSOLE.BIN.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # the modules it imports leave no __pycache__ in the tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenario as sc  # noqa: E402
from run_scenarios import report  # noqa: E402

DOSBOX_SECONDS = 60
BOOT_SECONDS = 40
MENU = """@ECHO OFF
{keys}PICK{tail}
CALL MARK after
GOTO END
REM alpha
CALL MARK alpha
GOTO END
REM beta
CALL MARK beta
GOTO END
REM gamma
CALL MARK gamma
:END
"""


def menu(tail="", keys=""):
    """MENU with PICK's words, after the keys (a pick-sim key script)."""
    return MENU.replace("{keys}", "{keys %s}\n" % keys if keys else "").replace("{tail}", tail)


# Two pages of two entries: the page keys.
PAGES = """@ECHO OFF
{keys PgDn Down Enter}
PICK -P ::
CALL MARK after
GOTO END
::One
REM one-a
CALL MARK one-a
GOTO END
REM one-b
CALL MARK one-b
GOTO END
::Two
REM two-a
CALL MARK two-a
GOTO END
REM two-b
CALL MARK two-b
:END
"""
# To COMMAND.COM the option line is a label; to pick it sets the entry
# marker, so that only the "@REM " lines are entries.
OPTION_LINE = """@ECHO OFF
:PICK = -T "@REM "
PICK beta
CALL MARK after
GOTO END
REM beta
CALL MARK not-an-entry
GOTO END
@REM beta
CALL MARK beta
:END
"""
# A chosen entry that runs its commands and goes back to the menu: the
# second pass finds the first one's file and takes other keys.
LOOP = """@ECHO OFF
:TOP
IF NOT EXIST ONCE.TXT {keys Down Enter}
IF EXIST ONCE.TXT {keys Down Down Enter}
PICK
CALL MARK after
GOTO END
REM first
CALL MARK first
GOTO END
REM second
CALL MARK second
ECHO x>ONCE.TXT
GOTO TOP
REM third
CALL MARK third
:END
"""
OUTER = """@ECHO OFF
CALL MENU.BAT
CALL MARK outer
"""


class Step:
    """One run of PICK: the file and line it runs from (the line's text, the
    first line that holds it), its words and keys, and the line it must make
    the batch file go on with: "CALL MARK tag", or the end of the file
    (tag None)."""

    def __init__(self, line, tag, code=0, keys="", file="X.BAT", dos=("--dos", "3",
                                                                       "--dos330-block"),
                 stdout_file=None, streams=True):
        self.line = line
        self.tag = tag
        self.code = code
        self.keys = keys
        self.file = file
        self.sim_options = list(dos)
        self.stdout_file = stdout_file  # pick's standard output went there
        self.streams = streams          # RIG R kept its streams (not so in AUTOEXEC.BAT)

    def words(self):
        text = self.line.split(">")[0].split()
        return [w.strip('"') for w in text[1:]]


class Case:
    def __init__(self, name, files, steps, log, dos="3.30", arguments="", extra_files=None,
                 stderr=None):
        self.name = name
        self.files = files          # name -> text; X.BAT is run
        self.steps = steps
        self.log = log              # the lines LOG.TXT must hold
        self.dos = dos              # what DOSBox's "ver set" reports
        self.arguments = arguments  # X.BAT's arguments
        self.extra_files = extra_files or {}
        self.stderr = stderr        # what standard error must hold, when given


SIM_DOS5_NO_SIGNATURE = ("--dos", "5", "--fault", "no-signature")
SIM_DOS4 = ("--dos", "4")

# Under DOSBox's DOS: each case runs as C:\Cnn\X.BAT under COMMAND /C.
# many_args: with seven arguments and more, the batch block's word at 25
# is the offset of the seventh; for C:\Cnn\X.BAT these make it 0041h, and a
# file named "A" stands in the folder.
DOSBOX_CASES = [
    Case("by_name", {"X.BAT": menu(" beta")},
         [Step("PICK beta", "beta")], ["beta 0"]),
    Case("down_enter", {"X.BAT": menu(keys="Down Enter")},
         [Step("PICK", "beta", keys="Down Enter")], ["beta 0"]),
    Case("escape", {"X.BAT": menu(keys="Esc")},
         [Step("PICK", "after", keys="Esc")], ["after 0"]),
    Case("page_keys", {"X.BAT": PAGES},
         [Step("PICK -P ::", "two-b", keys="PgDn Down Enter")], ["two-b 0"]),
    Case("end_of_file", {"X.BAT": menu(" -o", keys="Esc")},
         [Step("PICK -o", None, keys="Esc")], []),
    Case("called_menu", {"X.BAT": OUTER, "MENU.BAT": menu(" gamma")},
         [Step("PICK gamma", "gamma", file="MENU.BAT")], ["gamma 0", "outer 0"]),
    Case("many_args", {"X.BAT": menu(" gamma")},
         [Step("PICK gamma", "gamma")], ["gamma 0"],
         arguments="aaaa b c d e f g h i", extra_files={"A": "not a batch file\r\n"}),
    Case("option_line", {"X.BAT": OPTION_LINE}, [Step("PICK beta", "beta")], ["beta 0"]),
    Case("listing", {"X.BAT": menu(" -O >TITLES.TXT")},
         [Step("PICK -O >TITLES.TXT", "after", stdout_file="TITLES.TXT")], ["after 0"]),
    Case("loop", {"X.BAT": LOOP},
         [Step("PICK", "second", keys="Down Enter"), Step("PICK", "third", keys="Down Down Enter")],
         ["second 0", "third 0"]),
    Case("dos310", {"X.BAT": menu(" gamma")}, [Step("PICK gamma", "gamma")],
         ["gamma 0"], dos="3.10"),
    Case("dos500", {"X.BAT": menu(" gamma")},
         [Step("PICK gamma", "after", code=11, dos=SIM_DOS5_NO_SIGNATURE)], ["after 11"],
         dos="5.00"),
    Case("dos400", {"X.BAT": menu(" gamma")},
         [Step("PICK gamma", "after", code=10, dos=SIM_DOS4)], ["after 10"], dos="4.00",
         stderr="pick: require MS-DOS version 3.xx or 5.x "),
]

# Booted: AUTOEXEC.BAT of COMMAND /P is the menu (its block is 3 paragraphs
# below the interpreter's PSP): a choice by name, then keys, then a child
# COMMAND /C whose streams are kept.
AUTOEXEC = """@ECHO OFF
PATH A:\\
PICK gamma
CALL MARK after-name
GOTO END
REM alpha
CALL MARK alpha
GOTO END
REM beta
CALL MARK beta
RIG R A:\\COMMAND.COM /C CHILD.BAT
GOTO END
REM gamma
CALL MARK gamma
{keys Down Enter}
PICK
CALL MARK after-keys
:END
ECHO done>DONE.TXT
"""
CHILD = """@ECHO OFF
{keys PgDn Enter}
PICK -P ::
CALL MARK child-after
GOTO END
::One
REM child-a
CALL MARK child-a
GOTO END
::Two
REM child-b
CALL MARK child-b
:END
"""
# The 4.00 and 5.00 kernels: refused, the batch file goes on after PICK.
REFUSED = """@ECHO OFF
PATH A:\\
PICK beta
CALL MARK after
GOTO END
REM beta
CALL MARK beta
:END
ECHO done>DONE.TXT
"""

BOOT_CASES = {
    "boot330": [
        Case("autoexec", {"AUTOEXEC.BAT": AUTOEXEC, "CHILD.BAT": CHILD},
             [Step("PICK gamma", "gamma", file="AUTOEXEC.BAT", streams=False),
              Step("PICK", "beta", keys="Down Enter", file="AUTOEXEC.BAT", streams=False),
              Step("PICK -P ::", "child-b", keys="PgDn Enter", file="CHILD.BAT")],
             ["gamma 0", "beta 0", "child-b 0"]),
    ],
    "boot400": [Case("autoexec", {"AUTOEXEC.BAT": REFUSED},
                     [Step("PICK beta", "after", code=10, dos=SIM_DOS4, file="AUTOEXEC.BAT",
                           streams=False)],
                     ["after 10"])],
    "boot500": [Case("autoexec", {"AUTOEXEC.BAT": REFUSED},
                     [Step("PICK beta", "after", code=11, dos=SIM_DOS5_NO_SIGNATURE,
                           file="AUTOEXEC.BAT", streams=False)],
                     ["after 11"])],
}
MACHINES = ["dosbox"] + sorted(BOOT_CASES)


def cases_of(machine):
    return DOSBOX_CASES if machine == "dosbox" else BOOT_CASES[machine]


def mark_batch():
    """MARK.BAT: "tag N" into LOG.TXT, N the largest n that IF ERRORLEVEL n
    takes (a command line holds at most 127 bytes: 20 numbers a line)."""
    lines = ["@ECHO OFF", "SET EL="]
    for first in range(0, 256, 20):
        numbers = " ".join(str(n) for n in range(first, min(first + 20, 256)))
        lines.append("FOR %%E IN (" + numbers + ") DO IF ERRORLEVEL %%E SET EL=%%E")
    lines += ["ECHO %1 %EL%>>LOG.TXT", "SET EL="]
    return dos_text("\n".join(lines) + "\n")


def dos_text(text):
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("latin-1")


def expand_keys(text):
    """The {keys SCRIPT} lines as RIG K lines."""
    out = []
    for line in text.split("\n"):
        while "{keys " in line:
            start = line.index("{keys ")
            end = line.index("}", start)
            words = sc.key_words(line[start + 6:end])
            line = line[:start] + "RIG K " + " ".join("%04X" % w for w in words) + line[end + 1:]
        out.append(line)
    return "\n".join(out)


def batch_bytes(text):
    return dos_text(expand_keys(text))


def lay_out(case, folder):
    os.makedirs(folder, exist_ok=True)
    for name, text in case.files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(batch_bytes(text))
    for name, text in case.extra_files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(dos_text(text))


def run_quietly(args, seconds, **kwargs):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    env.update(kwargs.pop("env", {}))
    return subprocess.Popen(["timeout", "-k", "5", str(seconds)] + args, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kwargs)


def dosbox_conf(path, autoexec):
    with open(path, "w") as f:
        f.write("[sdl]\noutput=surface\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
                "[cpu]\ncycles=max\n[dos]\nkeyboardlayout=none\n[autoexec]\n"
                + "\n".join(autoexec) + "\n")


def run_dosbox(args, out, cases=None, lay=None):
    """Every DOSBox case in one run: C: is OUT, D: the MS-DOS files. cases
    (DOSBOX_CASES by default) hold name, dos and arguments; lay (lay_out by
    default) writes a case's files into its folder."""
    cases = DOSBOX_CASES if cases is None else cases
    lay = lay or lay_out
    shutil.rmtree(out, ignore_errors=True)
    home = os.path.join(out, "home")
    os.makedirs(home)
    shutil.copy(args.pick, os.path.join(out, "PICK.EXE"))
    shutil.copy(args.rig, os.path.join(out, "RIG.COM"))
    with open(os.path.join(out, "MARK.BAT"), "wb") as f:
        f.write(mark_batch())
    autoexec = ['mount c "%s"' % out, 'mount d "%s"' % os.path.join(args.msdos, "bin"), "c:",
                "SET PATH=C:\\;", "SET COMSPEC=D:\\COMMAND.COM"]
    for index, case in enumerate(cases, 1):
        folder = "C%02d" % index
        lay(case, os.path.join(out, folder))
        os.symlink(folder, os.path.join(out, case.name))
        major, minor = case.dos.split(".")
        autoexec += ["ver set %d %d" % (int(major), int(minor)), "cd \\" + folder,
                     ("RIG R D:\\COMMAND.COM /E:2048 /C X.BAT " + case.arguments).rstrip(),
                     "cd \\"]
    autoexec.append("exit")
    conf = os.path.join(out, "dosbox.conf")
    dosbox_conf(conf, autoexec)
    if run_quietly([args.dosbox, "-conf", conf, "-noconsole", "-exit"], DOSBOX_SECONDS,
                   env={"HOME": home}).wait() != 0:
        print("FAIL DOSBox did not end within %d s, or failed" % DOSBOX_SECONDS)
        return 1
    return 0


def make_floppy(image, kernel, files):
    """A 1.44 MB floppy that boots the kernel: mformat's BPB in the boot
    sector of the kernel's version, IO.SYS first (it must be contiguous
    from cluster 2), then MSDOS.SYS and COMMAND.COM, then files."""
    subprocess.run(["mformat", "-C", "-f", "1440", "-i", image, "::"], check=True,
                   stdout=subprocess.DEVNULL)
    with open(os.path.join(kernel, "BOOT.BIN"), "rb") as f:
        boot = bytearray(f.read(512))
    with open(image, "r+b") as f:
        formatted = f.read(512)
        boot[0x0B:0x3E] = formatted[0x0B:0x3E]
        f.seek(0)
        f.write(boot)
    bin_dir = os.path.dirname(kernel)
    for path in [os.path.join(kernel, "IO.SYS"), os.path.join(kernel, "MSDOS.SYS"),
                 os.path.join(bin_dir, "COMMAND.COM")] + files:
        subprocess.run(["mcopy", "-i", image, path, "::" + os.path.basename(path)], check=True)
    for name in ("IO.SYS", "MSDOS.SYS"):
        subprocess.run(["mattrib", "-i", image, "+s", "+h", "+r", "::" + name], check=True)


def image_file(image, name):
    done = subprocess.run(["mtype", "-i", image, "::" + name], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL)
    return done.stdout if done.returncode == 0 else None


def boot_floppy(args, out, kernel, stage, image):
    """Makes IMAGE of the kernel and the files of STAGE, boots it in DOSBox
    (HOME in OUT/home) and waits until AUTOEXEC.BAT has written DONE.TXT;
    False when it did not within BOOT_SECONDS."""
    home = os.path.join(out, "home")
    os.makedirs(home, exist_ok=True)
    make_floppy(image, kernel, [os.path.join(stage, n) for n in sorted(os.listdir(stage))])
    conf = os.path.join(out, "dosbox.conf")
    dosbox_conf(conf, ['boot "%s"' % image])
    dosbox = run_quietly([args.dosbox, "-conf", conf, "-noconsole", "-exit"], BOOT_SECONDS,
                         env={"HOME": home})
    deadline = time.time() + BOOT_SECONDS
    done = False
    while time.time() < deadline and dosbox.poll() is None:
        if image_file(image, "DONE.TXT") is not None:
            time.sleep(0.5)  # the writes of the line that wrote it
            done = True
            break
        time.sleep(0.3)
    if dosbox.poll() is None:
        dosbox.terminate()
    dosbox.wait()
    return done


def run_boot(args, out):
    """Every case of the machine on one floppy, booted once; the run ends
    when AUTOEXEC.BAT has written DONE.TXT. Each case's files are copied
    out of the image into OUT/CASE."""
    kernel = os.path.join(args.msdos, "bin", "v" + args.machine[4:])
    shutil.rmtree(out, ignore_errors=True)
    stage = os.path.join(out, "floppy")
    os.makedirs(stage)
    shutil.copy(args.pick, os.path.join(stage, "PICK.EXE"))
    shutil.copy(args.rig, os.path.join(stage, "RIG.COM"))
    with open(os.path.join(stage, "MARK.BAT"), "wb") as f:
        f.write(mark_batch())
    for case in cases_of(args.machine):
        lay_out(case, stage)
    image = os.path.join(out, "floppy.img")
    done = boot_floppy(args, out, kernel, stage, image)
    # Every case shares the floppy's root: the same files for each.
    for case in cases_of(args.machine):
        folder = os.path.join(out, case.name)
        os.makedirs(folder)
        for name in list(case.files) + ["LOG.TXT", "STDOUT.TXT", "STDERR.TXT", "CONSOLE.BIN"]:
            data = image_file(image, name)
            if data is not None:
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(data)
    if not done:
        print("FAIL AUTOEXEC.BAT wrote no DONE.TXT within %d s" % BOOT_SECONDS)
        return 1
    return 0


def read(folder, name):
    try:
        with open(os.path.join(folder, name), "rb") as f:
            return f.read()
    except OSError:
        return None


def run_sim(case, step, pick_sim):
    """pick-sim on the step's file, the interpreter's position the line after
    the step's line; the report, standard output, standard error and
    console bytes."""
    with tempfile.TemporaryDirectory(prefix="pick-real-") as folder:
        lay_out(case, folder)
        text = expand_keys(case.files[step.file]).split("\n")
        at = next(n for n, line in enumerate(text, 1) if line.strip() == step.line)
        report_file = os.path.join(folder, "report.json")
        console = os.path.join(folder, "console.bin")
        command = [os.path.abspath(pick_sim)] + step.sim_options + [
            "--at", str(at), "--report", report_file, "--console", console]
        if step.keys:
            command += ["--keys", step.keys]
        if case.arguments and "--dos330-block" in step.sim_options:
            command += ["--batch-args", case.arguments]
        command += ["--", step.file] + step.words()
        done = subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60, env={})
        with open(report_file) as f:
            data = json.load(f)
        data["stdout"], data["stderr"] = done.stdout, done.stderr
        with open(console, "rb") as f:
            data["console"] = f.read()
        return data


def line_offset(data, line):
    """The offset of the one line of data that is line (without its line
    end), or the end of data for None: the interpreter's position when it
    goes on with that line."""
    if line is None:
        return len(data)
    lines = data.split(b"\r\n")
    at = [i for i, text in enumerate(lines) if text == line.encode("latin-1")]
    if len(at) != 1:
        raise ValueError("%r stands %d times in the batch file" % (line, len(at)))
    return sum(len(text) + 2 for text in lines[:at[0]])


def check(args):
    case = next(c for c in cases_of(args.machine) if c.name == args.case)
    folder = os.path.join(args.out, case.name)
    failures = []
    log = read(folder, "LOG.TXT")
    got = [] if log is None else log.decode("latin-1").split("\r\n")[:-1]
    if case.log and log is None:
        failures.append("no LOG.TXT: the batch file never ran, or the run did not end")
    elif got != case.log:
        failures.append("the batch file ran %r after PICK, expected %r" % (got, case.log))

    # pick-sim on the 3.30 block: each step goes on at the same line, and
    # what pick wrote is the same.
    sims = [run_sim(case, step, args.sim) for step in case.steps]
    for step, sim in zip(case.steps, sims):
        want = None if step.tag is None else "CALL MARK " + step.tag
        position = line_offset(batch_bytes(case.files[step.file]), want)
        got = (sim["exit_code"], sim["batch_position"], sim["continues_with"])
        if got != (step.code, position, want):
            failures.append("pick-sim: %s (%s) ends with %d at %r, going on with %r; "
                            "expected %d at %r, going on with %r"
                            % ((step.line, step.keys or "no keys") + got
                               + (step.code, position, want)))
    kept = [(st, s) for st, s in zip(case.steps, sims) if st.streams]
    streams = [("STDOUT.TXT", b"".join(s["stdout"] for st, s in kept if not st.stdout_file)),
               ("STDERR.TXT", b"".join(s["stderr"] for st, s in kept)),
               ("CONSOLE.BIN", b"".join(s["console"] for st, s in kept))] if kept else []
    streams += [(st.stdout_file, s["stdout"]) for st, s in zip(case.steps, sims) if st.stdout_file]
    for name, want in streams:
        data = read(folder, name)
        if data is None:
            failures.append("no %s" % name)
        elif data != want:
            failures.append("%s: %r, pick-sim %r" % (name, data[:300], want[:300]))
    if case.stderr is not None and read(folder, "STDERR.TXT") != case.stderr.encode("latin-1"):
        failures.append("standard error %r, expected %r"
                        % (read(folder, "STDERR.TXT"), case.stderr.encode("latin-1")))
    return report("%s %s" % (args.machine, case.name), failures)


def arguments(doc, modes, machines):
    """The command line of a runner of cases under the real interpreter."""
    parser = argparse.ArgumentParser(description=doc,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=modes)
    parser.add_argument("--machine", choices=machines, default="dosbox")
    parser.add_argument("--case")
    parser.add_argument("--pick")
    parser.add_argument("--rig")
    parser.add_argument("--msdos")
    parser.add_argument("--sim")
    parser.add_argument("--pick-scenario", help="gives the BIOS words of the key scripts")
    parser.add_argument("--out")
    parser.add_argument("--dosbox", default="dosbox")
    return parser.parse_args()


def main():
    args = arguments(__doc__, ["run", "check", "list"], MACHINES)
    sc.use_pick_sim(args.sim)
    sc.use_pick_scenario(args.pick_scenario)
    if args.mode == "list":
        print(";".join(c.name for c in cases_of(args.machine)))
        return 0
    if args.mode == "run":
        out = os.path.abspath(args.out)
        return (run_dosbox if args.machine == "dosbox" else run_boot)(args, out)
    return check(args)


if __name__ == "__main__":
    sys.exit(main())
