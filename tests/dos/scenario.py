"""Scenarios of whole pick runs, and the two machines that run them.

A scenario is a JSON file in tests/scenarios/; tests/scenarios/README.md
describes its fields and the modes every scenario runs in. pick-scenario
(tests/scenario_tool.cc) reads it and gives what a run needs: the batch file,
the position before the run, the DOS test host's control file and pick-sim's
options in each mode, the keys as pick's polls get them; and it judges what a
run left against the expectations every machine shares. Here the same facts
drive PICK.EXE in DOSBox (through the test host HOST.COM) and pick-sim, so
that both can be checked against the expectations and against each other;
only what DOSBox alone reports (expect_dos) is judged here.
"""

import functools
import json
import os
import shutil
import struct
import subprocess
import tempfile

MODES = ("plain", "spoil", "dos330")
INT24_FAIL = 3
REGIONS = ("vector table", "host block", "batch block", "environment")

KEYS_RAN_OUT = 125                    # both machines stop a run that waits in vain
HUNG = 124                            # the host's watchdog ended the run
STACK_FLOOR = 0xF000                  # lowest stack pointer PICK.EXE may reach
RESULT_HEADER = 48                    # RESULT.BIN before the call log
DOSBOX_BOOT_SECONDS = 30
DOSBOX_SECONDS_PER_SCENARIO = 5


def latin1(text):
    return text.encode("latin-1")


# The programs that read key scripts (pick-sim) and scenarios
# (pick-scenario): use_pick_sim, use_pick_scenario, or PICK_SIM and
# PICK_SCENARIO in the environment, which the Python runners this process
# starts inherit.
_tools = {"PICK_SIM": os.environ.get("PICK_SIM"),
          "PICK_SCENARIO": os.environ.get("PICK_SCENARIO")}


def _use(variable, path):
    if path:
        _tools[variable] = os.path.abspath(path)
        os.environ[variable] = _tools[variable]


def use_pick_sim(path):
    _use("PICK_SIM", path)


def use_pick_scenario(path):
    _use("PICK_SCENARIO", path)


def _tool(variable, option, what):
    if not _tools[variable]:
        raise ValueError("%s needs %s (%s, or %s)" % (what, option[2:], option, variable))
    return _tools[variable]


def pick_sim(what):
    """The pick-sim that use_pick_sim named, for what needs it."""
    return _tool("PICK_SIM", "--sim", what)


def pick_scenario(args, what, given=None):
    """pick-scenario's answer (JSON) to args; given: scenarios on its
    standard input."""
    tool = _tool("PICK_SCENARIO", "--pick-scenario", what)
    done = subprocess.run([tool] + args, input=json.dumps(given).encode() if given else None,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    if done.returncode != 0:
        raise ValueError(done.stderr.decode("latin-1").strip())
    return json.loads(done.stdout)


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


@functools.lru_cache(maxsize=None)
def key_words(script):
    """The BIOS keyboard words of a key script's codes, in order, as a
    program that fills the buffer before pick puts them there."""
    facts = pick_scenario(["facts", "-"], "key script %r: its BIOS words" % script,
                          {"keys": {"keys": script}})
    return tuple(facts["keys"]["key_words"])


class Scenario:
    """One scenario as pick-scenario gives it (facts): source is its file,
    or, for a scenario made here, its fields (their texts Latin-1)."""

    def __init__(self, name, facts, source):
        self.name = name
        self.source = source
        f = facts
        self.description = f["description"]
        self.fields = f["fields"]
        self.batch = latin1(f["batch"])
        self.batch_absent = f["batch_absent"]
        self.batch_name = f["batch_name"]
        self.at = f["at"]
        self.position = f["position"]
        self.tail = f["tail"]
        self.major, self.minor = f["dos"]
        self.key_script = f["keys"]
        self.key_polls = f["key_polls"]
        self.interrupt = ((f["interrupt"]["number"], f["interrupt"]["answers"])
                          if f["interrupt"] else None)
        self.stdin = None if f["stdin"] is None else latin1(f["stdin"])
        self.env = f["env"]
        self.bare_env = f["bare_env"]
        self.environment = latin1(f["environment"])
        self.fault = f["fault"]
        self.read_fault = f["read_fault"]
        self.reads_before_fault = f["reads_before_fault"]
        self.break_before = f["break_before"]
        self.expect = f["expect"]
        self.expect_dos = f["expect_dos"]
        self.modes = f["modes"]

    def polls(self):
        """What pick's console polls get, in order: None for a poll that
        finds nothing."""
        return list(self.key_polls)

    def applies(self, mode):
        """True when the scenario runs in mode."""
        return mode in self.modes

    def control_file(self, mode="plain"):
        """PICK.CTL for the test host (tools/dos/host.asm)."""
        return latin1(self.modes[mode]["host_control"])

    def pick_sim_options(self, mode="plain"):
        """pick-sim's options in mode, then "--" and the batch file's name
        (bytes, as the DOS host gets them); pick-sim runs where the
        scenario was laid out."""
        return [latin1(a) for a in self.modes[mode]["pick_sim_options"]]

    def lay_out(self, directory):
        os.makedirs(directory, exist_ok=True)
        if not self.batch_absent:
            with open(os.path.join(directory, self.batch_name), "wb") as f:
                f.write(self.batch)
        if self.stdin is not None:
            with open(os.path.join(directory, "STDIN.TXT"), "wb") as f:
                f.write(self.stdin)


def load_all(folder):
    """Every scenario of folder, by name."""
    files = [os.path.join(folder, name) for name in sorted(os.listdir(folder))
             if name.endswith(".json")]
    facts = pick_scenario(["facts"] + files, "reading the scenarios") if files else {}
    by_file = {os.path.splitext(os.path.basename(p))[0]: p for p in files}
    return [Scenario(name, facts[name], by_file[name]) for name in sorted(facts)]


def made(scenarios):
    """Scenarios made here: name -> fields (batch paths absolute), as
    pick-scenario gives them."""
    facts = pick_scenario(["facts", "-"], "reading the scenarios made here", scenarios)
    return [Scenario(name, facts[name], fields) for name, fields in scenarios.items()]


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


def run_sim(scenario, pick_sim, mode="plain"):
    """Runs one scenario on pick-sim in mode; a Result. The spoiling mode
    changes nothing there: pick-sim has no registers to spoil."""
    with tempfile.TemporaryDirectory(prefix="pick-sim-") as folder:
        scenario.lay_out(folder)
        report = os.path.join(folder, "report.json")
        console = os.path.join(folder, "console.bin")
        args = [os.fsencode(os.path.abspath(pick_sim)), b"--report", os.fsencode(report),
                b"--console", os.fsencode(console)] + scenario.pick_sim_options(mode)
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


def shared_failures(scenario, result):
    """The expectations every machine shares that the run does not meet, as
    pick-scenario judges them."""
    run = {"scenario": scenario.name, "exit_code": result.exit_code,
           "batch_position": result.batch_position,
           "stdout": result.stdout.decode("latin-1"), "stderr": result.stderr.decode("latin-1"),
           "console": result.console.decode("latin-1")}
    with tempfile.NamedTemporaryFile("w", suffix=".json", prefix="pick-run-") as f:
        json.dump({"run": run}, f)
        f.flush()
        if isinstance(scenario.source, str):
            verdict = pick_scenario(["check", f.name, scenario.source], "judging a run")
        else:
            verdict = pick_scenario(["check", f.name, "-"], "judging a run",
                                    {scenario.name: scenario.source})
    return verdict["run"]


def check_expectations(scenario, result, dos):
    """Failures of the scenario's expectations, as lines of text: those of
    every machine, and with dos those of DOSBox's own report."""
    failures = shared_failures(scenario, result)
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
