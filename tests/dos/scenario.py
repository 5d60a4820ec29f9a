"""Scenarios of whole pick runs, and the two machines that run them.

A scenario is a JSON file in tests/scenarios/; tests/scenarios/README.md
describes its fields and the modes every scenario runs in. The same file
drives PICK.EXE in DOSBox (through the test host HOST.COM) and pick-sim, so
that both can be checked against its expectations and against each other.

  python3 scenario.py check-pick-sim-options FILE
      FILE, JSON {name: [argument, ...]} of another runner, against the
      pick-sim options made here for every scenario (plain mode): each
      difference printed, exit code 1 when there is one
"""

import functools
import json
import os
import shutil
import struct
import subprocess
import tempfile

FAULTS = {"no-interpreter": 1, "no-signature": 2, "no-batch": 3, "foreign-owner": 4,
          "z-block": 5}
READ_FAULTS = {"read-error": 1, "stdin-read-error": 2, "critical-error": 3}
MODE_SPOIL, MODE_DOS330 = 1, 2
MODES = ("plain", "spoil", "dos330")
INT24_FAIL = 3
REGIONS = ("vector table", "host block", "batch block", "environment")

COMSPEC = b"COMSPEC=C:\\COMMAND.COM"   # DOSBox mis-lays an empty environment
KEYS_RAN_OUT = 125                    # both machines stop a run that waits in vain
HUNG = 124                            # the host's watchdog ended the run
STACK_FLOOR = 0xF000                  # lowest stack pointer PICK.EXE may reach
RESULT_HEADER = 48                    # RESULT.BIN before the call log
DOSBOX_BOOT_SECONDS = 30
DOSBOX_SECONDS_PER_SCENARIO = 5


def latin1(text):
    return text.encode("latin-1")


# The pick-sim that reads key scripts (use_pick_sim, or PICK_SIM in the
# environment).
_pick_sim = os.environ.get("PICK_SIM")


def use_pick_sim(path):
    """Key scripts are read by pick-sim at path, here and in the Python
    runners this process starts (PICK_SIM)."""
    global _pick_sim
    if path:
        _pick_sim = os.path.abspath(path)
        os.environ["PICK_SIM"] = _pick_sim


def pick_sim(what):
    """The pick-sim that use_pick_sim named, for what needs it."""
    if not _pick_sim:
        raise ValueError("%s needs pick-sim (--sim, or PICK_SIM)" % what)
    return _pick_sim


@functools.lru_cache(maxsize=None)
def key_groups(script):
    """The keys of a script, each the tuple of its codes (the bytes that
    arrive together). pick-sim defines the key-script language (--keys);
    --key-codes prints a script's codes, '+' within a key, so no runner reads
    the language itself."""
    if not script.replace(",", " ").split():
        return ()
    done = subprocess.run([pick_sim("key script %r: reading it" % script), "--key-codes", script],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
    if done.returncode != 0:
        raise ValueError(done.stderr.decode("latin-1").strip())
    return tuple(tuple(int(code, 16) for code in key.split(b"+"))
                 for key in done.stdout.split())


def key_bytes(script):
    """The key codes of a script, in order."""
    return tuple(code for key in key_groups(script) for code in key)


# In the test host's key list: the first poll that finds the BIOS buffer
# empty passes without a key being fed (no BIOS word is FFFFh).
PAUSE = 0xFFFF
ESCAPE = 0x1B


def bios_words(codes):
    """The BIOS keyboard words that make DOS function 06h give these codes:
    0 then a code is one extended key (scan code, no character)."""
    words, i = [], 0
    while i < len(codes):
        if codes[i] == 0 and i + 1 < len(codes):
            words.append(codes[i + 1] << 8)
            i += 2
        else:
            words.append(codes[i])
            i += 1
    return words


def host_keys(groups):
    """The test host's key list: each key's BIOS words, fed together. After a
    key that ends with ESC, when another key follows, pick looks at once for
    the rest of that key; a key typed later is not there yet, so the poll
    after the ESC finds nothing (two polls when the ESC is an extended key's
    scan code, which DOS hands out from its own store)."""
    words = []
    for i, key in enumerate(groups):
        own = bios_words(key)
        words += own
        if key and key[-1] == ESCAPE and i + 1 < len(groups):
            words += [PAUSE] * (2 if own[-1] == ESCAPE << 8 else 1)
    return words


def key_polls(groups):
    """The codes that pick's polls of the console get, in order, None for a
    poll that finds nothing: the poll right after a key that ends with ESC
    when another key follows (see host_keys)."""
    polls = []
    for i, key in enumerate(groups):
        polls += key
        if key and key[-1] == ESCAPE and i + 1 < len(groups):
            polls.append(None)
    return polls


def parse_interrupt(text):
    number, _, answers = text.partition("=")
    return int(number, 0), [int(a, 0) for a in answers.split(",") if a.strip()]


class Scenario:
    def __init__(self, path):
        self.path = path
        self.name = os.path.splitext(os.path.basename(path))[0]
        with open(path, encoding="utf-8") as f:
            self.data = json.load(f)
        d = self.data
        if "batch" in d:
            with open(os.path.join(os.path.dirname(path), d["batch"]), "rb") as f:
                self.batch = f.read()
            default_name = os.path.basename(d["batch"]).upper()
        elif "batch_text" in d:
            self.batch = latin1(d["batch_text"])
            default_name = "MENU.BAT"
        else:
            self.batch = b""
            default_name = "MENU.BAT"
        if "batch_repeat" in d:
            r = d["batch_repeat"]
            self.batch += b"".join(latin1(r["line"] % n) for n in range(1, r["count"] + 1))
            self.batch += latin1(r.get("after", ""))
        self.batch_absent = d.get("batch_absent", False)
        self.batch_name = d.get("batch_name", default_name)
        self.tail = d.get("tail", "")
        self.dos = d.get("dos", "5.00")
        self.major, self.minor = (int(p) for p in self.dos.split("."))
        self.key_script = d.get("keys", "")
        self._keys = None
        self.interrupt = parse_interrupt(d["interrupt"]) if "interrupt" in d else None
        self.stdin = latin1(d["stdin"]) if "stdin" in d else None
        self.env = d.get("env", {})
        self.bare_env = d.get("bare_env", False)
        self.fault = d.get("fault")
        self.read_fault = d.get("read_fault")
        self.reads_before_fault = d.get("reads_before_fault", 0)
        self.dos330 = d.get("batch_layout") == "3.30"
        self.break_before = d.get("dos_break_before", 1)
        self.at = d.get("at", 0 if self.batch_absent else self.default_at())
        self.position = self.position_after_line(self.at)
        self.expect = d.get("expect", {})
        self.expect_dos = d.get("expect_dos", {})

    @property
    def keys(self):
        """The key codes of the script (asks pick-sim once per script)."""
        if self._keys is None:
            self._keys = list(key_bytes(self.key_script))
        return self._keys

    @keys.setter
    def keys(self, codes):
        self._keys = list(codes)

    def polls(self):
        """What pick's console polls get (key_polls): None for nothing."""
        return key_polls(key_groups(self.key_script))

    def lines(self):
        return self.batch.split(b"\n")

    def line_at(self, position):
        """The line the interpreter goes on with from position, without its
        line end; None at or after the end of the file, or at a Ctrl-Z."""
        if position is None or position >= len(self.batch) or self.batch[position] == 0x1A:
            return None
        end = position
        while end < len(self.batch) and self.batch[end] not in (0x0A, 0x1A):
            end += 1
        line = self.batch[position:end]
        return line[:-1] if line.endswith(b"\r") else line

    def default_at(self):
        for number, line in enumerate(self.lines(), 1):
            words = line.strip().lstrip(b"@").split()
            if words and words[0].upper() in (b"PICK", b"PICK.EXE"):
                return number
        return 0

    def position_after_line(self, number):
        if number == 0:
            return 0
        lines = self.lines()
        return sum(len(line) + 1 for line in lines[:number]) if number < len(lines) else len(self.batch)

    # --- the files a run starts from -------------------------------------

    def applies(self, mode):
        """True when the scenario runs in mode."""
        if mode == "dos330":
            return self.major == 3 and not self.dos330
        return mode in MODES

    def dos330_block(self, mode):
        return self.major == 3 and (self.dos330 or mode == "dos330")

    def control_file(self, mode="plain"):
        """PICK.CTL for the test host (tools/dostest/host.asm)."""
        words = host_keys(key_groups(self.key_script))
        number, answers = self.interrupt if self.interrupt else (0, [])
        env = b"" if self.bare_env else COMSPEC + b"\0"
        for key, value in self.env.items():
            env += latin1(key) + b"=" + latin1(value) + b"\0"
        env += b"\0"
        tail = latin1(self.tail)
        name = latin1(self.batch_name)
        modes = (MODE_SPOIL if mode == "spoil" else 0) | \
            (MODE_DOS330 if self.dos330_block(mode) else 0)
        header = struct.pack("<4sBBBBIHHHHHBBH6x", b"PKC1", FAULTS.get(self.fault, 0),
                             1 if self.stdin is not None else 0, self.break_before, number,
                             self.position,
                             len(words), len(answers), len(tail), len(env), len(name),
                             modes, READ_FAULTS.get(self.read_fault, 0),
                             self.reads_before_fault)
        body = b"".join(struct.pack("<H", w) for w in words)
        body += b"".join(struct.pack("<H", a & 0xFFFF) for a in answers)
        return header + body + tail + env + name

    def lay_out(self, directory):
        os.makedirs(directory, exist_ok=True)
        if not self.batch_absent:
            with open(os.path.join(directory, self.batch_name), "wb") as f:
                f.write(self.batch)
        if self.stdin is not None:
            with open(os.path.join(directory, "STDIN.TXT"), "wb") as f:
                f.write(self.stdin)


class Result:
    """What a run left: the same fields from either machine."""

    def __init__(self, exit_code, batch_position, console, stdout, stderr, extra=None):
        self.exit_code = exit_code
        self.batch_position = batch_position
        self.console = console
        self.stdout = stdout
        self.stderr = stderr
        self.extra = extra or {}

    def fields(self):
        return {"exit_code": self.exit_code, "batch_position": self.batch_position,
                "console": self.console, "stdout": self.stdout, "stderr": self.stderr}


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Run:
    """One scenario in one mode."""

    def __init__(self, scenario, mode):
        self.scenario = scenario
        self.mode = mode
        self.name = scenario.name if mode == "plain" else "%s@%s" % (scenario.name, mode)


def expand_runs(scenarios, modes=MODES):
    return [Run(s, mode) for s in scenarios for mode in modes if s.applies(mode)]


def run_dosbox(runs, pick_exe, host_com, dosbox="dosbox", keep=None):
    """Runs every run (expand_runs) in one DOSBox boot; a dict run name ->
    Result (a run that left no results is missing)."""
    if not runs:
        return {}
    root = keep or tempfile.mkdtemp(prefix="pick-dos-")
    if keep:
        shutil.rmtree(root, ignore_errors=True)
    drive = os.path.join(root, "c")
    home = os.path.join(root, "home")
    os.makedirs(drive)
    os.makedirs(home)
    shutil.copy(pick_exe, os.path.join(drive, "PICK.EXE"))
    shutil.copy(host_com, os.path.join(drive, "HOST.COM"))
    autoexec = ["mount c \"%s\"" % drive, "c:"]
    folders = {}
    for index, run in enumerate(runs, 1):
        s = run.scenario
        folder = "S%03d" % index
        folders[run.name] = folder
        s.lay_out(os.path.join(drive, folder))
        with open(os.path.join(drive, folder, "PICK.CTL"), "wb") as f:
            f.write(s.control_file(run.mode))
        autoexec += ["ver set %d %d" % (s.major, s.minor), "cd \\" + folder,
                     "C:\\HOST.COM", "cd \\"]
    autoexec.append("exit")
    conf = os.path.join(root, "dosbox.conf")
    with open(conf, "w") as f:
        f.write("[sdl]\noutput=surface\n[mixer]\nnosound=true\n[speaker]\n"
                "pcspeaker=false\n[cpu]\ncycles=max\n[dos]\nkeyboardlayout=none\n"
                "[autoexec]\n" + "\n".join(autoexec) + "\n")
    env = dict(os.environ, HOME=home, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    seconds = DOSBOX_BOOT_SECONDS + DOSBOX_SECONDS_PER_SCENARIO * len(runs)
    try:
        subprocess.run(["timeout", "-k", "5", str(seconds), dosbox, "-conf", conf,
                        "-noconsole", "-exit"], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=seconds + 20)
    except subprocess.TimeoutExpired:
        pass
    results = {}
    for run in runs:
        folder = os.path.join(drive, folders[run.name])
        try:
            raw = read(os.path.join(folder, "RESULT.BIN"))
        except OSError:
            continue
        if len(raw) < RESULT_HEADER or raw[:4] != b"PKR1":
            continue
        (code, kind, break_after, exec_failed, position, int21, reads, console_length,
         changed, keys_left, exec_error, logged, lowest_sp, ctrl_c, reads_failed, keyint_calls,
         int24_raised, int24_answer, changes_logged, ticks, key_table_calls) = struct.unpack(
             "<BBBBIIIIHHHHHBBIBBHHH", raw[4:48])
        calls = [list(struct.unpack_from("<HHHH", raw, RESULT_HEADER + 8 * i))
                 for i in range(logged)]
        at = RESULT_HEADER + 8 * logged
        changes = [list(struct.unpack_from("<BxHBB", raw, at + 6 * i))
                   for i in range(changes_logged) if at + 6 * i + 6 <= len(raw)]

        def optional(name):
            try:
                return read(os.path.join(folder, name))
            except OSError:
                return b""
        results[run.name] = Result(
            code, position, optional("CONSOLE.BIN"), optional("STDOUT.TXT"),
            optional("STDERR.TXT"),
            {"termination": kind, "break_after": break_after, "exec_failed": exec_failed,
             "exec_error": exec_error, "int21": int21, "reads": reads,
             "console_length": console_length, "keyint_calls": keyint_calls,
             "keys_left": keys_left, "interrupt_calls": calls, "lowest_sp": lowest_sp,
             "ctrl_c_handler": ctrl_c, "changed": changed, "changes": changes,
             "reads_failed": reads_failed, "int24_raised": int24_raised,
             "int24_answer": int24_answer, "ticks": ticks, "key_table_calls": key_table_calls,
             "folder": folder})
    if not keep:
        shutil.rmtree(root, ignore_errors=True)
    return results


def pick_sim_args(scenario, mode="plain"):
    """pick-sim's options for the scenario in mode, then "--" and the batch
    file's name (bytes, as the DOS host gets them: Latin-1); pick-sim runs
    where the scenario was laid out."""
    args = ["--tail", scenario.tail, "--dos", str(scenario.major), "--at", str(scenario.at)]
    if scenario.key_script:
        args += ["--keys", scenario.key_script]
    if scenario.interrupt:
        args += ["--interrupt", scenario.data["interrupt"]]  # as written: pick-sim reads it
    if scenario.fault:
        args += ["--fault", scenario.fault]
    if scenario.read_fault:
        args += ["--fault", scenario.read_fault,
                 "--reads-before-fault", str(scenario.reads_before_fault)]
    if scenario.dos330_block(mode):
        args.append("--dos330-block")
    if "sim_heap" in scenario.data:
        args += ["--heap", str(scenario.data["sim_heap"])]
    args += ["--", scenario.batch_name]
    return [latin1(a) for a in args]


def run_sim(scenario, pick_sim, mode="plain"):
    """Runs one scenario on pick-sim in mode; a Result. The spoiling mode
    changes nothing there: pick-sim has no registers to spoil."""
    with tempfile.TemporaryDirectory(prefix="pick-sim-") as folder:
        scenario.lay_out(folder)
        report = os.path.join(folder, "report.json")
        console = os.path.join(folder, "console.bin")
        args = [os.fsencode(os.path.abspath(pick_sim)), b"--report", os.fsencode(report),
                b"--console", os.fsencode(console)] + pick_sim_args(scenario, mode)
        env = {latin1(k): latin1(v) for k, v in scenario.env.items()}
        stdin_path = os.path.join(folder, "STDIN.TXT") if scenario.stdin is not None else os.devnull
        with open(stdin_path, "rb") as stdin:
            done = subprocess.run(args, cwd=folder, env=env, stdin=stdin,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        try:
            with open(report, encoding="utf-8") as f:
                data = json.load(f)
        except (OSError, ValueError):
            data = {"exit_code": done.returncode, "batch_position": None,
                    "interrupt_calls": []}
        try:
            console_bytes = read(console)
        except OSError:
            console_bytes = b""
        return Result(data["exit_code"], data["batch_position"], console_bytes, done.stdout,
                      done.stderr, {"status": done.returncode,
                                    "interrupt_calls": data.get("interrupt_calls", [])})


def load_all(folder):
    return [Scenario(os.path.join(folder, name)) for name in sorted(os.listdir(folder))
            if name.endswith(".json")]


def check_expectations(scenario, result, dos):
    """Failures of the scenario's expectations, as lines of text."""
    failures = []
    e = scenario.expect
    for field in ("exit_code", "batch_position"):
        if field in e and getattr(result, field) != e[field]:
            failures.append("%s: %r, expected %r" % (field, getattr(result, field), e[field]))
    for field in ("stdout", "stderr"):
        if field in e and getattr(result, field) != latin1(e[field]):
            failures.append("%s: %r, expected %r" % (field, getattr(result, field),
                                                     latin1(e[field])))
    for text in e.get("console_has", []):
        if latin1(text) not in result.console:
            failures.append("console lacks %r" % latin1(text))
    if "continues_with" in e:
        want = None if e["continues_with"] is None else latin1(e["continues_with"])
        got = scenario.line_at(result.batch_position)
        if got != want:
            failures.append("continues with %r, expected %r" % (got, want))
    if dos:
        x, d = result.extra, scenario.expect_dos
        if x["exec_failed"]:
            failures.append("EXEC of PICK.EXE failed, DOS error %d" % x["exec_error"])
        if x["termination"] != 0:
            failures.append("pick ended abnormally (termination type %d)" % x["termination"])
        if result.exit_code == HUNG:
            failures.append("pick hung: the host's watchdog ended it after %d timer ticks"
                            % x["ticks"])
        if x["key_table_calls"]:
            failures.append("pick called INT DCh %d times on a PC/AT, where only the host's "
                            "stand-in held it" % x["key_table_calls"])
        if "max_reads" in d and x["reads"] > d["max_reads"]:
            failures.append("%d read calls, at most %d expected" % (x["reads"], d["max_reads"]))
        if "max_int21" in d and x["int21"] > d["max_int21"]:
            failures.append("%d INT 21h calls, at most %d expected" % (x["int21"], d["max_int21"]))
        # A run stopped for want of keys never reached its exit handlers.
        if x["break_after"] != d.get("break_after", scenario.break_before) and \
                result.exit_code != KEYS_RAN_OUT:
            failures.append("Ctrl-Break check %d after the run" % x["break_after"])
        if "interrupt_calls" in d:
            calls = x["interrupt_calls"][:len(d["interrupt_calls"])]
            if calls != d["interrupt_calls"]:
                failures.append("interrupt calls %r, expected %r" % (calls, d["interrupt_calls"]))
        # PICK.EXE keeps 6 KiB for its stack below the top of its segment;
        # its own calls must leave most of that to DOS, the BIOS and the
        # user's key interrupt handler.
        if x["lowest_sp"] < STACK_FLOOR:
            failures.append("pick's stack reached %04X, below %04X" % (x["lowest_sp"], STACK_FLOOR))
        if "ctrl_c_handler" in d and x["ctrl_c_handler"] != d["ctrl_c_handler"]:
            failures.append("own Ctrl-C handler set: %d, expected %d"
                            % (x["ctrl_c_handler"], d["ctrl_c_handler"]))
        if x["keys_left"] and not d.get("keys_left_ok"):
            failures.append("%d scripted keys were never read" % x["keys_left"])
        if x["changed"]:
            failures.append("pick changed %d bytes it must leave alone: %s"
                            % (x["changed"], ", ".join(describe_change(c) for c in x["changes"])))
        if scenario.read_fault and not x["reads_failed"]:
            failures.append("no read failed: the read fault never happened")
        if x["int24_raised"] and x["int24_answer"] != INT24_FAIL:
            failures.append("INT 24h answered %d, not Fail (%d)" % (x["int24_answer"], INT24_FAIL))
    return failures


def describe_change(change):
    region, offset, before, after = change
    if region == 0:
        where = "vector table %03X (INT %02Xh)" % (offset, offset // 4)
    elif offset < 16:
        where = "%s MCB+%d" % (REGIONS[region], offset)
    else:
        where = "%s+%04X" % (REGIONS[region], offset - 16)
    return "%s %02X->%02X" % (where, before, after)


def check_pick_sim_options(path, folder):
    """Differences between the pick-sim options in path (JSON, name ->
    arguments as Latin-1 text) and those made here, as lines of text."""
    with open(path, encoding="utf-8") as f:
        theirs = {name: [latin1(a) for a in args] for name, args in json.load(f).items()}
    ours = {s.name: pick_sim_args(s) for s in load_all(folder)}
    failures = []
    for name in sorted(set(ours) | set(theirs)):
        if name not in theirs or name not in ours:
            failures.append("%s: only %s has it" % (name, "scenario.py" if name in ours else path))
        elif ours[name] != theirs[name]:
            failures.append("%s: %r here, %r there" % (name, ours[name], theirs[name]))
    return failures


if __name__ == "__main__":
    import sys
    if len(sys.argv) != 3 or sys.argv[1] != "check-pick-sim-options":
        sys.exit(__doc__)
    lines = check_pick_sim_options(
        sys.argv[2], os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scenarios"))
    for line in lines:
        print(line)
    sys.exit(1 if lines else 0)
