#!/usr/bin/env python3
"""The end of tools/test.sh: one block that says how the run went, and one
verdict line at the very end.

It reads ctest's JUnit report for the counts, the failed tests and every
skipped test with its reason. A skip passes only when its reason names a
fixture of ../shared that is not there (--absent NAME=WORD,WORD: a reason
holding one of the words); any other skip is for something tools/setup.sh
installs, and fails the run. The skips for each absent fixture are counted
and named under it, with what the build left out for want of it (the
configure lines of --build-log that say "left out" and name it). The output
of each failed test comes first, above the block."""

import argparse
import re
import sys
import textwrap
import xml.etree.ElementTree as ET

OUTPUT_LINES = 30  # of a failed test's output, the last ones


def skip_reason(output):
    """The line of a skipped test's output that says why."""
    lines = [l.strip() for l in output.splitlines()]
    for i, line in enumerate(lines):
        m = re.match(r"SKIPPED:?\s*(.*)", line)
        if m and m.group(1):
            return m.group(1)
        # GoogleTest: "file:line: Skipped", the message on the next line.
        if line.endswith(": Skipped") and i + 1 < len(lines) and lines[i + 1]:
            return lines[i + 1]
    said = [l for l in lines if l]
    return said[-1] if said else "(no reason given)"


def read_junit(path):
    """[(name, status, output)]: status run, fail, skip or notrun."""
    cases = []
    for case in ET.parse(path).getroot().iter("testcase"):
        status = case.get("status", "run")
        skipped = case.find("skipped")
        if status == "notrun" and skipped is not None and \
                (skipped.get("message") or "").startswith("SKIP_"):
            status = "skip"
        out = case.find("system-out")
        cases.append((case.get("name"), status, (out.text or "") if out is not None else ""))
    return cases


def absent_fixtures(given):
    """[(name, [words])] from NAME=WORD,WORD."""
    out = []
    for item in given:
        name, _, words = item.rpartition("=")
        out.append((name, [w for w in words.split(",") if w]))
    return out


def left_out_lines(path):
    """The lines of the build's log where the configuration says what it
    left out (CMake's "-- ..." status lines)."""
    try:
        with open(path, errors="replace") as f:
            lines = f.read().splitlines()
    except OSError:
        return []
    return [l[3:] for l in lines if l.startswith("-- ") and "left out" in l]


def wrapped(names, indent=14, width=80):
    """Names joined by blanks, in lines of at most width columns."""
    lines, line = [], ""
    for name in names:
        if line and indent + len(line) + 1 + len(name) > width:
            lines.append(line)
            line = name
        else:
            line = f"{line} {name}" if line else name
    if line:
        lines.append(line)
    return [" " * indent + l for l in lines]


def duration(seconds):
    m, s = divmod(int(seconds), 60)
    return f"{m} min {s} s" if m else f"{s} s"


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--junit", required=True)
    p.add_argument("--ctest-status", type=int, required=True)
    p.add_argument("--ctest-seconds", type=int, default=0)
    p.add_argument("--absent", action="append", default=[], metavar="NAME=WORDS")
    p.add_argument("--sanitizers", type=int, required=True, help="the sanitizer run's status")
    p.add_argument("--fuzz", type=int, required=True, help="the fuzz run's status")
    p.add_argument("--fuzz-summary", required=True)
    p.add_argument("--logs", default="build/logs")
    p.add_argument("--build-log", help="the configuration's output")
    p.add_argument("--seconds", type=int, default=0, help="the whole run's time")
    a = p.parse_args()

    problems = []
    block = ["", "== tools/test.sh: summary =="]
    absent = absent_fixtures(a.absent)
    try:
        cases = read_junit(a.junit)
    except (OSError, ET.ParseError) as e:
        cases = None
        problems.append("no ctest report")
        block.append(f"ctest:      no report ({e}); log {a.logs}/ctest.log")

    allowed_skips = 0
    by_fixture = {f: [] for f, _ in absent}
    if cases is not None:
        failed = [c for c in cases if c[1] in ("fail", "notrun")]
        skipped = [c for c in cases if c[1] == "skip"]
        passed = sum(1 for c in cases if c[1] == "run")
        for name, status, output in failed:
            tail = output.rstrip("\n").splitlines()[-OUTPUT_LINES:]
            print(f"---- {name}: {'not run' if status == 'notrun' else 'failed'}; "
                  f"the end of its output:")
            print("\n".join(tail) if tail else "(no output)")
        block.append(f"ctest:      {len(cases)} tests: {passed} passed, {len(failed)} failed, "
                     f"{len(skipped)} skipped ({duration(a.ctest_seconds)})")
        if failed:
            block.append("failed:     " + " ".join(n for n, _, _ in failed))
            problems.append(f"{len(failed)} test{'s' if len(failed) > 1 else ''} failed")
        bad_skips = []
        for name, _, output in skipped:
            reason = skip_reason(output)
            fixtures = [f for f, words in absent if any(w in reason for w in words)]
            for fixture in fixtures:
                by_fixture[fixture].append(name)
            if fixtures:
                allowed_skips += 1
            else:
                bad_skips.append(name)
                block.append(f"skipped:    {name}: {reason} (NOT ALLOWED: not an absent "
                             f"../shared fixture; tools/setup.sh installs everything else)")
        if bad_skips:
            problems.append(f"{len(bad_skips)} test{'s' if len(bad_skips) > 1 else ''} skipped "
                            f"for no absent fixture")
        if not cases:
            problems.append("ctest ran no test")
        if not failed and a.ctest_status != 0:
            problems.append(f"ctest ended with status {a.ctest_status}")
    left_out = left_out_lines(a.build_log) if a.build_log else []
    for name, words in absent:
        names = by_fixture[name]
        count = f"{len(names)} test{'' if len(names) == 1 else 's'}"
        block.extend(textwrap.wrap(f"{name}: {count} skipped", 80,
                                   initial_indent="absent:     ",
                                   subsequent_indent=" " * 12))
        for line in left_out:
            if any(w in line for w in words):
                block.extend(textwrap.wrap(f"the build: {line}", 80,
                                           initial_indent=" " * 14,
                                           subsequent_indent=" " * 25))
        block.extend(wrapped(sorted(names)))

    ok = a.sanitizers == 0
    block.append("sanitizers: pick_tests and pick_cli_tests under ASan and UBSan: "
                 + ("passed" if ok else f"FAILED (log {a.logs}/sanitizers.log)"))
    if not ok:
        problems.append("the sanitizer run failed")

    try:
        fuzz_lines = open(a.fuzz_summary).read().splitlines()
    except OSError:
        fuzz_lines = []
    findings = [l for l in fuzz_lines if "FINDING" in l]
    runs = sum(int(m.group(1)) for l in fuzz_lines for m in [re.search(r": (\d+) executions", l)] if m)
    if a.fuzz == 0 and fuzz_lines and not findings:
        block.append(f"fuzz:       {len(fuzz_lines)} targets, {runs:,} executions: no finding")
    else:
        block.append(f"fuzz:       FAILED (log {a.logs}/fuzz.log)")
        block.extend("            " + l for l in findings)
        problems.append("the fuzz run found something" if findings else "the fuzz run failed")

    # Each line fits an 80-column terminal: the logs are named once.
    block.append(f"logs:       {a.logs}/: ctest.log, sanitizers.log, fuzz.log and each stage's")
    took = f" in {duration(a.seconds)}" if a.seconds else ""
    if problems:
        verdict = f"verdict:    FAIL{took}: " + "; ".join(problems)
    else:
        note = f" ({allowed_skips} skipped for absent fixtures)" if allowed_skips else ""
        verdict = f"verdict:    PASS{took}{note}"
    print("\n".join(block))
    print(verdict)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
