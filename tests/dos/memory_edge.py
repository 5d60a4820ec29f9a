#!/usr/bin/env python3
"""pick-sim --check's memory figure against a real DOS program at the edge.

  memory_edge.py --pick PICK.EXE --name PICK.EXE --host HOST.COM --sim pick-sim
                 [--dosbox dosbox]

For a menu of N numbered entries, pick-sim --check says whether the program
named by --name holds it. The largest N it holds is found by bisection; then
the program itself runs in DOSBox with menus of a few entries around that N
(the menu laid out, Esc to leave it) and must end with 0 up to its own edge
and with "out of memory" (254) after it. The check passes when the two edges
are the same entry: with the menu on the screen, with -O (only the titles
read and listed), and with a page for each entry and long labels (the
layout runs out first). pick-sim's model takes the program's figures
from the build (check/dos_builds.py), so none is compared here.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # the modules it imports leave no __pycache__ in the tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenario as sc  # noqa: E402

HEAD = "@ECHO OFF\r\nPICK\r\n"
LINE = "REM A title that takes room, number %d, to fill the heap\r\n"
AROUND = 2  # menus tried on either side of the check's edge
# The menu laid out (Esc leaves it); the titles only read and listed; a page
# for each entry with long labels, which the layout runs out on first.
CASES = (("menu", "", "Esc"), ("list", " -O", ""),
         ("labels", " -r 1 -U %9d%9d%9d%9d%9d%9d%9d%9d", "Esc"))


def batch(count):
    return HEAD + "".join(LINE % n for n in range(1, count + 1))


def check_holds(sim, name, count, tail, folder):
    path = os.path.join(folder, "EDGE.BAT")
    with open(path, "w", newline="", encoding="latin-1") as f:
        f.write(batch(count))
    done = subprocess.run([sim, "--check", "--tail", tail, path], capture_output=True, text=True,
                          env={"PATH": os.environ.get("PATH", "")})
    return re.search(r": error: " + re.escape(name) + r" [^\n]*runs out of memory", done.stdout) is None


def check_edge(sim, name, tail, folder):
    low, high = 1, 4000  # low holds, high does not
    assert check_holds(sim, name, low, tail, folder)
    assert not check_holds(sim, name, high, tail, folder), "%s holds %d entries?" % (name, high)
    while high - low > 1:
        mid = (low + high) // 2
        if check_holds(sim, name, mid, tail, folder):
            low = mid
        else:
            high = mid
    return low


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pick", required=True)
    parser.add_argument("--name", required=True)
    parser.add_argument("--host", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--pick-scenario", required=True)
    parser.add_argument("--dosbox", default="dosbox")
    args = parser.parse_args()
    sc.use_pick_sim(args.sim)
    sc.use_pick_scenario(args.pick_scenario)
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        cases = {}
        scenarios = os.path.join(folder, "scenarios")
        os.mkdir(scenarios)
        for label, tail, keys in CASES:
            edge = check_edge(args.sim, args.name, tail, folder)
            counts = range(edge - AROUND - 1, edge + AROUND + 2)
            cases[label] = (edge, counts)
            for n in counts:
                with open(os.path.join(scenarios, "%s_%05d.json" % (label, n)), "w") as f:
                    json.dump({"batch_text": batch(n), "tail": tail, "keys": keys}, f)
        runs = sc.expand_runs(sc.load_all(scenarios), ["plain"])
        results = sc.run_dosbox(runs, args.pick, args.host, args.dosbox)
        for label, (edge, counts) in cases.items():
            codes = {n: results["%s_%05d" % (label, n)].exit_code
                     if "%s_%05d" % (label, n) in results else None for n in counts}
            held = [n for n in counts if codes[n] == 0]
            real = max(held) if held else None
            print("%s, %s: pick-sim --check holds %d entries, the program %s (exit codes %s)"
                  % (args.name, label, edge, real, codes))
            if any(c not in (0, 254) for c in codes.values()):
                failures.append("%s: unexpected exit codes %s" % (label, codes))
            elif real is None or real == max(counts) or real != edge:
                failures.append("%s: the check's edge is %d entries, the program's %s"
                                % (label, edge, real))
            elif any(codes[n] != 0 for n in counts if n <= real):
                failures.append("%s: not every menu below the edge was held: %s" % (label, codes))
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
