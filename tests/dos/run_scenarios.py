#!/usr/bin/env python3
"""Runs pick's scenarios (tests/scenarios/*.json) on PICK.EXE in DOSBox and on
pick-sim.

  run_scenarios.py dos --pick PICK.EXE --host HOST.COM --results FILE
      runs every scenario in one DOSBox boot and stores what each run left
  run_scenarios.py expect --results FILE
      checks the DOSBox runs against the scenarios' expectations
  run_scenarios.py diff --results FILE --sim pick-sim
      runs every scenario on pick-sim too and requires the same exit code,
      batch position, console bytes, standard output and standard error
  run_scenarios.py same --results FILE --other FILE
      requires two DOS programs' runs (PICK.EXE and PICK386.EXE) to agree in
      exit code, batch position, console bytes, standard output, standard
      error and key interrupt calls; figures that follow the memory layout
      (out of memory, the stack floor) are each program's own
  run_scenarios.py all ...
      dos, expect and diff in one go

--modes plain,spoil,dos330 (the default: all) chooses the modes every
scenario runs in (see tests/scenarios/README.md); --only NAME (repeatable)
limits the run to some scenarios; --keep DIR keeps DOSBox's drive for a look
afterwards. Every mode reads the scenarios through pick-scenario
(--pick-scenario, or PICK_SCENARIO in the environment).
"""

import argparse
import base64
import json
import os
import sys

sys.dont_write_bytecode = True  # the modules it imports leave no __pycache__ in the tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenario as sc  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SCENARIOS = os.path.join(HERE, "..", "scenarios")
RAN_OUT_LINE = b"pick-sim: keys ran out\n"


def store(results, path):
    out = {}
    for name, r in results.items():
        out[name] = {"exit_code": r.exit_code, "batch_position": r.batch_position,
                     "console": base64.b64encode(r.console).decode(),
                     "stdout": base64.b64encode(r.stdout).decode(),
                     "stderr": base64.b64encode(r.stderr).decode(), "extra": r.extra}
    with open(path, "w") as f:
        json.dump(out, f, indent=1)


def load(path):
    with open(path) as f:
        data = json.load(f)
    return {name: sc.Result(d["exit_code"], d["batch_position"],
                            base64.b64decode(d["console"]), base64.b64decode(d["stdout"]),
                            base64.b64decode(d["stderr"]), d["extra"])
            for name, d in data.items()}


def show(data, limit=400):
    text = repr(data)
    return text if len(text) <= limit else text[:limit] + "... (%d bytes)" % len(data)


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def compare(dos, sim, names=("DOS", "pick-sim")):
    failures = []
    for field in ("exit_code", "batch_position"):
        if getattr(dos, field) != getattr(sim, field):
            failures.append("%s: %s %r, %s %r" % (field, names[0], getattr(dos, field),
                                                  names[1], getattr(sim, field)))
    for field in ("console", "stdout", "stderr"):
        a, b = getattr(dos, field), getattr(sim, field)
        # When pick waited for keys that never came, both machines stopped
        # it; only pick-sim says so.
        if (field == "stderr" and names[1] == "pick-sim"
                and dos.exit_code == sim.exit_code == sc.KEYS_RAN_OUT):
            b = b[:-len(RAN_OUT_LINE)] if b.endswith(RAN_OUT_LINE) else b + b"(no ran-out line)"
        if a != b:
            at = first_difference(a, b)
            failures.append("%s differs at byte %d (%s %d bytes, %s %d):\n"
                            "      %-8s %s\n      %-8s %s"
                            % (field, at, names[0], len(a), names[1], len(b),
                               names[0], show(a[max(0, at - 40):at + 80]),
                               names[1], show(b[max(0, at - 40):at + 80])))
    # pick-sim records every call; the host logs the first LOG_LIMIT.
    dos_calls = dos.extra.get("interrupt_calls", [])
    if names[1] != "pick-sim":
        if (dos_calls != sim.extra.get("interrupt_calls", [])
                or dos.extra.get("keyint_calls") != sim.extra.get("keyint_calls")):
            failures.append("key interrupt calls: %s %s %s, %s %s %s"
                            % (names[0], dos.extra.get("keyint_calls"), show(dos_calls[:8]),
                               names[1], sim.extra.get("keyint_calls"),
                               show(sim.extra.get("interrupt_calls", [])[:8])))
        return failures
    sim_calls = [[c["ax"], c["bx"], c["cx"], c["dx"]] for c in sim.extra.get("interrupt_calls", [])]
    if dos_calls != sim_calls[:len(dos_calls)] or dos.extra.get("keyint_calls") != len(sim_calls):
        failures.append("key interrupt calls: DOS %d %s, pick-sim %d %s"
                        % (dos.extra.get("keyint_calls"), show(dos_calls[:8]), len(sim_calls),
                           show(sim_calls[:8])))
    return failures


def report(title, failures):
    """Prints one check's line and its failures; 1 when it failed."""
    print("%s %s" % ("FAIL" if failures else "ok  ", title))
    for line in failures:
        print("    " + line)
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=["dos", "expect", "diff", "same", "all"])
    parser.add_argument("--other", help="same: the other program's results")
    parser.add_argument("--pick")
    parser.add_argument("--host")
    parser.add_argument("--sim", help="pick-sim: runs diff")
    parser.add_argument("--pick-scenario", help="reads the scenarios and judges the runs")
    parser.add_argument("--results")
    parser.add_argument("--scenarios", default=SCENARIOS)
    parser.add_argument("--only", action="append")
    parser.add_argument("--keep")
    parser.add_argument("--dosbox", default="dosbox")
    parser.add_argument("--modes", default=",".join(sc.MODES))
    args = parser.parse_args()
    sc.use_pick_sim(args.sim)
    sc.use_pick_scenario(args.pick_scenario)

    scenarios = sc.load_all(args.scenarios)
    if args.only:
        scenarios = [s for s in scenarios if s.name in args.only]
    modes = [m for m in args.modes.split(",") if m]
    unknown = [m for m in modes if m not in sc.MODES]
    if unknown:
        parser.error("unknown mode %s (known: %s)" % (", ".join(unknown), ", ".join(sc.MODES)))
    runs = sc.expand_runs(scenarios, modes)
    failed = 0

    if args.mode in ("dos", "all"):
        # One boot per mode: a run that brings DOSBox down costs only its mode.
        results = {}
        for mode in modes:
            keep = os.path.join(args.keep, mode) if args.keep else None
            results.update(sc.run_dosbox([r for r in runs if r.mode == mode], args.pick,
                                         args.host, args.dosbox, keep))
        if args.results:
            store(results, args.results)
        missing = [r.name for r in runs if r.name not in results]
        for name in missing:
            print("FAIL %s: DOSBox left no results (host failed, or the boot timed out)" % name)
        failed += len(missing)
    else:
        results = load(args.results)

    if args.mode == "same":
        other = load(args.other)
        for s in scenarios:
            if s.name not in results or s.name not in other:
                print("FAIL %s: no results of one of the programs" % s.name)
                failed += 1
                continue
            failures = compare(results[s.name], other[s.name], ("PICK.EXE", "PICK386"))
            failed += report("%s (PICK.EXE = PICK386.EXE)" % s.name, failures)

    if args.mode in ("expect", "all"):
        for r in runs:
            s = r.scenario
            if r.name not in results:
                if args.mode == "expect":
                    print("FAIL %s: no DOSBox results" % r.name)
                    failed += 1
                continue
            failures = sc.check_expectations(s, results[r.name], dos=True)
            failed += report("%s: %s" % (r.name, s.description), failures)

    if args.mode in ("diff", "all"):
        for r in runs:
            s = r.scenario
            if r.name not in results:
                if args.mode == "diff":
                    print("FAIL %s: no DOSBox results" % r.name)
                    failed += 1
                continue
            sim = sc.run_sim(s, args.sim, r.mode)
            failures = compare(results[r.name], sim)
            failures += ["pick-sim " + f for f in sc.check_expectations(s, sim, dos=False)]
            failed += report("%s (DOS = pick-sim)" % r.name, failures)

    print("%d scenario%s in %d run%s, %d failed"
          % (len(scenarios), "" if len(scenarios) == 1 else "s", len(runs),
             "" if len(runs) == 1 else "s", failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
