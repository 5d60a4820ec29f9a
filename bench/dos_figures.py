#!/usr/bin/env python3
"""The DOS figures of docs/performance.md: PICK.EXE in DOSBox, through the
DOS test host and the scenario runner of tests/dos (reused, not copied).

  dos_figures.py --build BUILD_DIR --out dos.json [--sim pick-sim]

PICK.EXE is the 8086 build; where PICK386.EXE is there too, the figures that
follow the memory layout (size, largest menu) are measured for it as well.
Under the Unicorn emulator (tests/dos/emulate.py, when python3-unicorn is
there) both give the instructions of the first frame of examples/menu.bat
and of each key, and the deepest stack of the scenarios' runs; with the
map file of each link, the same counts per function, as a table.

Measures the size of PICK.EXE; the first frame of menus of 10 to 600
entries on both programs (their instructions, the growth per entry between
100 and 400, a profile of the 100-entry menu); the INT 21h calls (all, and the AH=3Fh reads)
of scan-only runs over batch files of 1 KiB, 16 KiB and 60 KiB; the INT 29h
bytes of the first frame and of one cursor move, on the same 100-line file
as the host key benchmarks (and, given pick-sim, checks that they are the very
bytes pick-sim writes); and the largest batch file, in entries, whose menu
still fits in the 64 KiB segment, and the same for a scan-only run (-Z),
searched by size until "out of memory" (exit 254).
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.dont_write_bytecode = True  # the modules it imports leave no __pycache__ in the tree
sys.path.insert(0, os.path.join(ROOT, "tests", "dos"))
import scenario as sc  # noqa: E402

OUT_OF_MEMORY = 254


# --- batch files, as bench/batch_maker.h makes them -------------------------

def make_lines(lines, option_line=":PICK = -c 2 -P ::", per_group=30, commands=2):
    """The host benchmarks' generated file of exactly `lines` lines."""
    out = []

    def line(text):
        if len(out) < lines:
            out.append(text + "\r\n")
    for text in ("ECHO OFF", option_line, "PICK", "GOTO END"):
        line(text)
    entry, group = 0, 0
    while len(out) < lines:
        group += 1
        line("::Group %d" % group)
        for _ in range(per_group):
            if len(out) >= lines:
                break
            entry += 1
            line("REM Entry %d of group %d" % (entry, group))
            for c in range(commands):
                line("ECHO %d" % entry if c == 0 else "GOTO END")
    return "".join(out)


def make_entries(entries):
    """A menu of `entries` entries in the host benchmarks' shape: two
    columns (pages of 20), a page title every 30 entries, each entry
    followed by an ECHO and a GOTO back to the menu."""
    out = "ECHO OFF\r\n:PICK = -c 2 -P ::\r\n:MENU\r\nPICK\r\nGOTO END\r\n"
    for n in range(1, entries + 1):
        if (n - 1) % 30 == 0:
            out += "::Group %d\r\n" % ((n - 1) // 30 + 1)
        out += "REM Entry %d of group %d\r\nECHO %d\r\nGOTO MENU\r\n" % (n, (n - 1) // 30 + 1, n)
    return out + ":END\r\n"


def make_bytes(size):
    """A batch file of exactly `size` bytes, mostly commands: one entry line
    in 30, so that even 60 KiB of it fits in memory."""
    text = "ECHO OFF\r\nPICK -Z\r\nGOTO END\r\n"
    n = 0
    while len(text) < size:
        n += 1
        text += "REM Entry %d\r\n" % n
        text += "".join("ECHO line %d of entry %d\r\n" % (i, n) for i in range(29))
    return text[:size]


# --- running scenarios --------------------------------------------------------

class Runs:
    """Scenario files written to a folder, run in one DOSBox boot."""

    def __init__(self, folder):
        self.folder = folder
        self.names = []

    def add(self, name, batch_text, tail="", keys=""):
        data = {"description": "benchmark run " + name, "batch_text": batch_text,
                "tail": tail, "keys": keys}
        path = os.path.join(self.folder, name + ".json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(data, f)
        self.names.append(name)
        return name

    def scenarios(self):
        return [s for s in sc.load_all(self.folder) if s.name in self.names]

    def run(self, args):
        scenarios = self.scenarios()
        results = sc.run_dosbox(sc.expand_runs(scenarios, ["plain"]), args.pick, args.host,
                                dosbox=args.dosbox)
        missing = [s.name for s in scenarios if s.name not in results]
        if missing:
            raise SystemExit("dos_figures: no result from DOSBox for " + ", ".join(missing))
        for name, r in results.items():
            if r.extra["exec_failed"] or r.extra["termination"] != 0:
                raise SystemExit("dos_figures: %s did not run or end normally" % name)
        return results


def fits(result, name):
    if result.exit_code == 0:
        return True
    if result.exit_code == OUT_OF_MEMORY:
        return False
    raise SystemExit("dos_figures: %s ended with exit code %d: %r"
                     % (name, result.exit_code, result.stderr))


def search_fit(args, folder, kinds, low, high):
    """The largest entry count of each kind (tail) that still runs, found
    on grids of ever finer steps between low (fits) and high (does not)."""
    bounds = {kind: [low, high] for kind in kinds}
    step = 1
    while step * 10 < high - low:
        step *= 10
    while True:
        runs = Runs(tempfile.mkdtemp(dir=folder))
        grid = {}
        for kind, tail in kinds.items():
            lo, hi = bounds[kind]
            for n in range(lo + step, hi, step):
                grid[runs.add("%s%05d" % (kind, n), make_entries(n), tail=tail, keys="Esc")] = (kind, n)
        if grid:
            results = runs.run(args)
            for name, (kind, n) in sorted(grid.items(), key=lambda x: x[1][1]):
                if fits(results[name], name):
                    bounds[kind][0] = max(bounds[kind][0], n)
                else:
                    bounds[kind][1] = min(bounds[kind][1], n)
        if step == 1:
            return {kind: b[0] for kind, b in bounds.items()}
        step //= 10


def measure(args):
    figures = {}
    figures["exe_bytes"] = os.path.getsize(args.pick)
    folder = tempfile.mkdtemp(prefix="pick-dos-figures-")

    runs = Runs(tempfile.mkdtemp(dir=folder))
    for label, size in (("1k", 1024), ("16k", 16 * 1024), ("60k", 60 * 1024)):
        runs.add("read" + label, make_bytes(size), tail=" -Z")
    menu = make_lines(100)
    runs.add("frame", menu, keys="Esc")
    runs.add("move", menu, keys="^X Esc")
    results = runs.run(args)

    for label in ("1k", "16k", "60k"):
        r = results["read" + label]
        if r.exit_code != 0:
            raise SystemExit("dos_figures: read%s ended with %d" % (label, r.exit_code))
        figures["reads_" + label] = r.extra["reads"]
        figures["calls_" + label] = r.extra["int21"]

    frame, move = results["frame"], results["move"]
    # Both runs end the same way: the finish (the address of the bottom entry
    # of the first column, then "\r\n\r\n") and the screen exit sequence.
    # The first frame is everything before; the cursor move is what the
    # second run has more, between the two.
    tail = frame.console.rfind(b"\x1b[", 0, frame.console.rfind(b"\r\n\r\n"))
    head, end = frame.console[:tail], frame.console[tail:]
    if tail <= 0 or not (move.console.startswith(head) and move.console.endswith(end)):
        raise SystemExit("dos_figures: the cursor move run does not frame the first one")
    figures["first_frame_bytes"] = len(head)
    figures["move_bytes"] = len(move.console) - len(frame.console)
    notes = []
    if args.sim:
        for name in ("frame", "move"):
            s = [x for x in runs.scenarios() if x.name == name][0]
            sim = sc.run_sim(s, args.sim)
            if sim.console != results[name].console:
                raise SystemExit("dos_figures: %s: PICK.EXE and pick-sim wrote different "
                                 "console bytes" % name)
        notes.append("The console bytes of the first frame and of the cursor move are "
                     "byte for byte those of pick-sim.")

    fit = search_fit(args, folder, {"M": "", "Z": " -Z"}, 1, 4000)
    figures["max_entries"] = fit["M"]
    figures["max_entries_scan"] = fit["Z"]
    figures["max_entries_file_bytes"] = len(make_entries(fit["M"]))
    figures["notes"] = " ".join(notes)
    return figures


# The keys of the instruction counts, on examples/menu.bat (two columns of
# pages of four): a move down, right, up, left, a page forward and back,
# and Escape, which ends the run.
COUNT_KEYS = ["Down", "Right", "Up", "Left", "PgDn", "PgUp", "Esc"]


def unicorn_python():
    for candidate in (sys.executable, "/usr/bin/python3"):
        if subprocess.run([candidate, "-c", "import unicorn"], capture_output=True).returncode == 0:
            return candidate
    return None


def emulated(python, mode, exe, *extra):
    out = subprocess.run([python, os.path.join(ROOT, "tests", "dos", "emulate.py"), mode,
                          "--pick", exe, *extra], capture_output=True, text=True, check=True)
    return json.loads(out.stdout.strip().splitlines()[-1])


# Rows of a profile table: the functions that cost most in the first frame,
# and any that is among the costliest of a key.
PROFILE_ROWS = 14
PROFILE_KEY_ROWS = 3


def profile_table(c):
    """The instructions per function of the first frame and of each key, as
    a Markdown table; the rest of each column summed in one row."""
    columns = [dict(c["profile"]["first_frame"])] + [dict(k) for k in c["profile"]["keys"]]
    rows = [name for name, _ in c["profile"]["first_frame"][:PROFILE_ROWS]]
    for key in c["profile"]["keys"]:
        rows += [name for name, _ in key[:PROFILE_KEY_ROWS] if name not in rows]
    head = "| function | first frame | " + " | ".join(COUNT_KEYS) + " |"
    lines = [head, "|---|" + "---:|" * len(columns)]
    for name in rows:
        lines.append("| `%s` | " % name + " | ".join(
            "%d" % col[name] if name in col else "" for col in columns) + " |")
    lines.append("| everything else | " + " | ".join(
        "%d" % sum(n for f, n in col.items() if f not in rows) for col in columns) + " |")
    lines.append("| **all** | " + " | ".join(
        "**%d**" % n for n in [c["first_frame"]] + c["keys"]) + " |")
    return "\n".join(lines)


def write_audit(python, exe, link_map):
    """The write audit's summary of every run of exe (it must pass)."""
    done = subprocess.run([python, os.path.join(ROOT, "tests", "dos", "emulate.py"), "audit",
                           "--pick", exe, "--map", link_map], capture_output=True, text=True)
    last = done.stdout.strip().splitlines()[-1]
    if done.returncode != 0:
        raise SystemExit("dos_figures: the write audit of %s failed: %s" % (exe, last))
    m = re.match(r"(\d+) runs, (\d+) writes checked \((.*)\), 0 failed", last)
    kinds = dict((k, int(n)) for k, n in (x.rsplit(" ", 1) for x in m.group(3).split(", ")))
    return "%s runs, %s writes checked: %s on the stack, %s elsewhere in its own memory, %s " \
        "at the batch position, %s stored by DOS for it; none elsewhere" % (
            m.group(1), "{:,}".format(int(m.group(2))), "{:,}".format(kinds["stack"]),
            "{:,}".format(kinds["own memory"]), kinds["position"], kinds["DOS for pick"])


# The menus of the growth table, in entries; the instructions per entry are
# the growth between the two marked ones, and the profile is that of
# PROFILE_ENTRIES.
GROWTH_ENTRIES = [10, 30, 100, 200, 400, 600]
PER_ENTRY_FROM, PER_ENTRY_TO = 100, 400
PROFILE_ENTRIES = 100
GROWTH_PROFILE_ROWS = 12


def first_frames(python, exes, folder):
    """The first frame of a menu of each size of GROWTH_ENTRIES (Esc the
    only key), on each program: {suffix: {entries: instructions or None
    (out of memory)}}, and the per-function counts of PROFILE_ENTRIES."""
    frames, profiles = {}, {}
    for suffix, exe in exes:
        link_map = os.path.splitext(exe)[0] + ".map"
        frames[suffix] = {}
        for n in GROWTH_ENTRIES:
            path = os.path.join(folder, "GROW%04d.BAT" % n)
            with open(path, "w", newline="", encoding="latin-1") as f:
                f.write(make_entries(n))
            extra = ["--map", link_map] if n == PROFILE_ENTRIES else []
            c = emulated(python, "count", exe, "--batch", path, "--keys", "Esc", *extra)
            if c["exit_code"] == OUT_OF_MEMORY:
                frames[suffix][n] = None
                continue
            if c["exit_code"] != 0:
                raise SystemExit("dos_figures: %s on %d entries ended with %d"
                                 % (exe, n, c["exit_code"]))
            frames[suffix][n] = c["first_frame"]
            if extra:
                profiles[suffix] = c["profile"]["first_frame"]
    return frames, profiles


def growth_figures(figures, frames, profiles, exes):
    names = [os.path.basename(exe) for _, exe in exes]
    lines = ["| entries | " + " | ".join(names) + " |", "|---:|" + "---:|" * len(exes)]
    for n in GROWTH_ENTRIES:
        cells = []
        for suffix, _ in exes:
            v = frames[suffix][n]
            cells.append("out of memory" if v is None else "{:,}".format(v))
        lines.append("| %d | " % n + " | ".join(cells) + " |")
    figures["growth_table"] = "\n".join(lines)
    figures["per_entry_from"], figures["per_entry_to"] = PER_ENTRY_FROM, PER_ENTRY_TO
    figures["profile_entries"] = PROFILE_ENTRIES
    for suffix, _ in exes:
        a, b = frames[suffix][PER_ENTRY_FROM], frames[suffix][PER_ENTRY_TO]
        figures["per_entry" + suffix] = "{:,}".format(round((b - a) / (PER_ENTRY_TO - PER_ENTRY_FROM)))
        rows = ["| function | instructions | per entry |", "|---|---:|---:|"]
        top = profiles[suffix][:GROWTH_PROFILE_ROWS]
        for name, count in top:
            rows.append("| `%s` | %d | %.0f |" % (name, count, count / PROFILE_ENTRIES))
        rest = sum(count for _, count in profiles[suffix][GROWTH_PROFILE_ROWS:])
        rows.append("| everything else | %d | %.0f |" % (rest, rest / PROFILE_ENTRIES))
        rows.append("| **all** | **%d** | |" % frames[suffix][PROFILE_ENTRIES])
        figures["growth_profile" + suffix] = "\n".join(rows)


def measure_emulated(figures, exes):
    python = unicorn_python()
    if python is None:
        figures["emulated_notes"] = "Not measured in this run: python3-unicorn was missing."
        return
    frames, profiles = first_frames(python, exes, tempfile.mkdtemp(prefix="pick-growth-"))
    growth_figures(figures, frames, profiles, exes)
    for suffix, exe in exes:
        link_map = os.path.splitext(exe)[0] + ".map"
        c = emulated(python, "count", exe, "--batch", os.path.join(ROOT, "examples", "menu.bat"),
                     "--keys", " ".join(COUNT_KEYS), "--map", link_map)
        if c["exit_code"] != 0 or len(c["keys"]) != len(COUNT_KEYS):
            raise SystemExit("dos_figures: the counted run of %s went wrong: %r" % (exe, c))
        figures["profile_table" + suffix] = profile_table(c)
        figures["first_frame_instructions" + suffix] = c["first_frame"]
        for key, n in zip(COUNT_KEYS, c["keys"]):
            figures["%s_instructions%s" % (key.lower(), suffix)] = n
        figures["audit" + suffix] = write_audit(python, exe, link_map)
        st = emulated(python, "stack", exe)
        figures["stack_bytes" + suffix] = st["deepest_bytes"]
        figures["stack_scenario" + suffix] = st["scenario"]
    figures["emulated_notes"] = ""


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--build", required=True, help="the build directory (dos/PICK.EXE, dos/HOST.COM)")
    p.add_argument("--out", required=True)
    p.add_argument("--dosbox", default="dosbox")
    p.add_argument("--sim", help="pick-sim, to read the key scripts and compare the console "
                   "bytes with (default: BUILD_DIR/pick-sim)")
    args = p.parse_args()
    args.pick = os.path.join(args.build, "dos", "PICK.EXE")
    args.host = os.path.join(args.build, "dos", "HOST.COM")
    if args.sim is None and os.path.exists(os.path.join(args.build, "pick-sim")):
        args.sim = os.path.join(args.build, "pick-sim")
    sc.use_pick_sim(args.sim)
    sc.use_pick_scenario(os.path.join(args.build, "pick-scenario"))  # it reads the scenarios
    figures = measure(args)
    figures["status"] = "Measured with PICK.EXE in DOSBox through the DOS test host."
    exes = [("", args.pick)]
    pick386 = os.path.join(args.build, "dos", "PICK386.EXE")
    if os.path.exists(pick386):
        exes.append(("_386", pick386))
        args.pick = pick386
        folder = tempfile.mkdtemp(prefix="pick-dos-figures-")
        fit = search_fit(args, folder, {"M": "", "Z": " -Z"}, 1, 4000)
        figures["exe_bytes_386"] = os.path.getsize(pick386)
        figures["max_entries_386"] = fit["M"]
        figures["max_entries_scan_386"] = fit["Z"]
        figures["max_entries_file_bytes_386"] = len(make_entries(fit["M"]))
    measure_emulated(figures, exes)
    with open(args.out, "w") as f:
        json.dump(figures, f, indent=1)
    print(json.dumps(figures, indent=1))


if __name__ == "__main__":
    main()
