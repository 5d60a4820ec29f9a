#!/usr/bin/env python3
"""tools/test_summary.py on small ctest reports: the counts, each skip with
its reason, which skips pass, and the one verdict line at the end."""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def case(name, status, output, skipped=None):
    skip = f'<skipped message="{skipped}"/>' if skipped else ""
    fail = '<failure message=""/>' if status == "fail" else ""
    return (f'<testcase name="{name}" classname="{name}" time="0" status="{status}">'
            f"{skip}{fail}<system-out>{output}</system-out></testcase>")


PASS = case("unit", "run", "ok")
GTEST_SKIP = case("LiveTmux.X", "notrun", "[ RUN ] LiveTmux.X\nlive.cc:9: Skipped\n"
                  "tmux is not installed\n[  SKIPPED ] LiveTmux.X", "SKIP_REGULAR_EXPRESSION_MATCHED")
MSDOS4_SKIP = case("real_command.dir", "notrun",
                   "SKIPPED: ../shared/msdos4 is not there", "SKIP_RETURN_CODE=77")
WATCOM_SKIP = case("pc98.menu", "notrun", "SKIPPED: needs what is absent: Open Watcom",
                   "SKIP_REGULAR_EXPRESSION_MATCHED")
BOTH_SKIP = case("real_command.x.8086", "notrun",
                 "SKIPPED: needs what is absent: Open Watcom and ../shared/msdos4",
                 "SKIP_REGULAR_EXPRESSION_MATCHED")
# A harness that names the program it lacks names no fixture.
EXE_SKIP = case("pc98.other", "notrun", "SKIPPED: missing --pick-exe build/dos/PICK.EXE",
                "SKIP_RETURN_CODE=77")
UNICORN_SKIP = case("dos_8086_multiply", "notrun",
                    "SKIPPED: python3 cannot import unicorn: No module named 'distutils'",
                    "SKIP_RETURN_CODE=77")
FAIL = case("dos_boot_386", "fail", "line 1\nthe reason")
NOT_RUN = case("dos_expectations_386", "notrun", "", "Fixture dependency failed")

MSDOS4 = ["--absent", "../shared/msdos4=msdos4"]
WATCOM = ["--absent", "Open Watcom=Watcom"]

# (cases, ctest status, extra arguments, lines the output must hold, verdict's start)
CASES = [
    ([PASS], 0, [], ["ctest:      1 tests: 1 passed, 0 failed, 0 skipped"], "verdict:    PASS"),
    ([PASS, MSDOS4_SKIP], 0, MSDOS4,
     ["absent:     ../shared/msdos4: 1 test skipped", "              real_command.dir"],
     "verdict:    PASS (1 skipped for absent fixtures)"),
    # A fixture that is there allows no skip in its name.
    ([PASS, MSDOS4_SKIP], 0, [], ["skipped:    real_command.dir: ../shared/msdos4 is not there "
                                  "(NOT ALLOWED"], "verdict:    FAIL: 1 test skipped"),
    # Each absent fixture counts and names its tests (one that needs both
    # under both), with the build's line on what it left out.
    ([WATCOM_SKIP, MSDOS4_SKIP, BOTH_SKIP], 0, MSDOS4 + WATCOM + ["--build-log", "BUILD_LOG"],
     ["absent:     ../shared/msdos4: 2 tests skipped",
      "              real_command.dir real_command.x.8086",
      "absent:     Open Watcom: 2 tests skipped",
      "              the build: Open Watcom not found (set WATCOM): PICK.EXE is left",
      "                         out",
      "              pc98.menu real_command.x.8086"],
     "verdict:    PASS (3 skipped for absent fixtures)"),
    ([PASS, EXE_SKIP], 0, WATCOM,
     ["skipped:    pc98.other: missing --pick-exe build/dos/PICK.EXE (NOT ALLOWED",
      "absent:     Open Watcom: 0 tests skipped"], "verdict:    FAIL: 1 test skipped"),
    # A skip for a package, even with a fixture absent, fails the run.
    ([PASS, UNICORN_SKIP], 0, MSDOS4,
     ["skipped:    dos_8086_multiply: python3 cannot import unicorn: No module named "
      "'distutils' (NOT ALLOWED"], "verdict:    FAIL: 1 test skipped"),
    ([GTEST_SKIP], 0, [], ["skipped:    LiveTmux.X: tmux is not installed (NOT ALLOWED"],
     "verdict:    FAIL"),
    ([PASS, FAIL, NOT_RUN], 8, [],
     ["---- dos_boot_386: failed; the end of its output:", "the reason",
      "---- dos_expectations_386: not run", "failed:     dos_boot_386 dos_expectations_386"],
     "verdict:    FAIL: 2 tests failed"),
    ([], 0, [], ["ctest:      0 tests"], "verdict:    FAIL: ctest ran no test"),
    ([PASS], 0, ["--sanitizers", "1", "--fuzz", "1"],
     ["sanitizers: pick_tests and pick_cli_tests under ASan and UBSan: FAILED",
      "            fuzz_scanner: FINDING (status 1)"],
     "verdict:    FAIL: the sanitizer run failed; the fuzz run found something"),
]


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        for number, (cases, status, extra, wanted, verdict) in enumerate(CASES, 1):
            junit = os.path.join(tmp, f"{number}.xml")
            with open(junit, "w") as f:
                f.write(f'<?xml version="1.0"?><testsuite>{"".join(cases)}</testsuite>')
            fuzz = os.path.join(tmp, f"{number}.fuzz")
            with open(fuzz, "w") as f:
                if "--fuzz" in extra:
                    f.write("fuzz_scanner: FINDING (status 1); last lines of x.log:\n")
                else:
                    f.write("fuzz_cut: 1000 executions in 20 s, no finding\n")
            args = ["--sanitizers", "0", "--fuzz", "0"] if "--sanitizers" not in extra else []
            build_log = os.path.join(tmp, f"{number}.log")
            with open(build_log, "w") as f:
                f.write("-- The CXX compiler identification is GNU 12.2.0\n"
                        "-- Open Watcom not found (set WATCOM): PICK.EXE is left out\n")
            extra = [build_log if e == "BUILD_LOG" else e for e in extra]
            r = subprocess.run([sys.executable, os.path.join(HERE, "test_summary.py"),
                                "--junit", junit, "--ctest-status", str(status),
                                "--fuzz-summary", fuzz, *args, *extra],
                               capture_output=True, text=True)
            lines = r.stdout.splitlines()
            problems = [f"no line {w!r}" for w in wanted if not any(l.startswith(w) for l in lines)]
            if not lines or not lines[-1].startswith(verdict):
                problems.append(f"the last line is not {verdict!r}")
            if (r.returncode == 0) != verdict.startswith("verdict:    PASS"):
                problems.append(f"status {r.returncode}")
            if problems:
                failures += 1
                print(f"case {number}: " + "; ".join(problems) + "\n" + r.stdout + r.stderr)
    print(f"{len(CASES) - failures} of {len(CASES)} cases right")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
