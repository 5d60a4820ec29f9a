#!/usr/bin/env python3
"""Makes the distribution again, as a release is made:

- twice from the same commit, seconds apart: the LZH, the ZIP and the
  floppy image must be the same bytes (every time stamp is the commit's);
- from a build without the 8086 PICK.EXE: it must refuse, saying why and
  where Open Watcom comes from, and make nothing;
- the same, asked for a disk for the 386 and later: its PICK.EXE is the
  386 build, and tests/dist/dist_test.py must pass on it.

    runs_test.py --out DIR --dos DIR --version V -- MAKE_DIST_COMMAND...

Exit status 0, 1 with the failures listed, 77 when make_dist.py skips.
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SKIP = 77


def make(command, out, *extra):
    env = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
    return subprocess.run(command + ["--out", out, "--skip-missing", *extra],
                          capture_output=True, text=True, env=env)


def main(argv):
    if "--" not in argv:
        print(__doc__, file=sys.stderr)
        return 2
    k = argv.index("--")
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True)
    p.add_argument("--dos", required=True)
    p.add_argument("--version", required=True)
    a = p.parse_args(argv[1:k])
    command = argv[k + 1:]
    base = "PICK" + a.version.replace(".", "")
    shutil.rmtree(a.out, ignore_errors=True)
    os.makedirs(a.out)
    problems = []
    kind = [] if os.path.exists(os.path.join(a.dos, "PICK.EXE")) else ["--only-386"]

    # Twice, two seconds apart (a DOS time's step).
    runs = []
    for n in ("first", "second"):
        r = make(command, os.path.join(a.out, n), *kind)
        if r.returncode == SKIP:
            print(r.stdout.strip())
            return SKIP
        if r.returncode != 0:
            problems.append(f"the {n} run failed: {r.stderr.strip()}")
        runs.append(os.path.join(a.out, n))
        time.sleep(2.1)
    if not problems:
        for ext in (".LZH", ".ZIP", ".HDM"):
            one, two = (open(os.path.join(d, base + ext), "rb").read() for d in runs)
            if one != two:
                at = next(i for i in range(min(len(one), len(two))) if one[i] != two[i]) \
                    if len(one) == len(two) else "the size"
                problems.append(f"{base}{ext} differs between two runs (at byte {at})")

    # A build without the 8086 PICK.EXE.
    only = os.path.join(a.out, "dos386")
    os.makedirs(only)
    shutil.copy(os.path.join(a.dos, "PICK386.EXE"), only)
    refused = os.path.join(a.out, "refused")
    r = make(command, refused, "--dos", only)
    if r.returncode != 1:
        problems.append(f"without the 8086 build: exit status {r.returncode}, expected 1")
    for words in ("the 8086 build", "Open Watcom", "--386-only"):
        if words not in r.stderr:
            problems.append(f"without the 8086 build the message does not say {words!r}: {r.stderr.strip()!r}")
    if os.path.exists(os.path.join(refused, base + ".HDM")):
        problems.append("without the 8086 build a floppy image was made all the same")

    # Asked for: a disk for the 386 and later.
    disk386 = os.path.join(a.out, "only386")
    r = make(command, disk386, "--dos", only, "--only-386")
    if r.returncode != 0:
        problems.append(f"--only-386: exit status {r.returncode}: {r.stderr.strip()}")
    else:
        check = subprocess.run([sys.executable, os.path.join(HERE, "dist_test.py"), "--out", disk386,
                                "--dos", only, "--source", os.path.join(HERE, "..", ".."),
                                "--version", a.version, "--only-386"], capture_output=True, text=True)
        if check.returncode != 0:
            problems.append("--only-386: the disk fails its checks:\n" + check.stdout.rstrip())

    for line in problems:
        print(f"  {line}")
    print(f"{'FAIL' if problems else 'ok  '} {base}: the same bytes twice, the refusal without the "
          "8086 build, the disk for the 386 and later")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
