#!/usr/bin/env python3
"""tools/check_rooms.py on small source trees: each kind of arrow it must
refuse, found in every platform folder, and a tree that keeps the order."""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# Two rooms and two platforms that keep the order; each case adds one file
# (path, an include) and says the fault it must be named for, or None.
CLEAN = {
    "CMakeLists.txt": "set(PICK_ROOMS base run)\nset(PICK_PROGRAMS check pick-sim)\n",
    "base/text.h": '#include <stdint.h>\n#include "platform/platform.h"\n',
    "run/run.cc": '#include "base/text.h"\n',
    "platform/platform.h": "#include <stdint.h>\n",
    "platform/dos/dos.h": '#include "platform/compiler.h"\n',
    "platform/dos/process.cc": '#include "platform/dos/dos.h"\n#include "platform/platform.h"\n',
    "platform/sim/machine.cc": '#include <vector>\n#include "platform/sim/sim.h"\n',
    "check/check.cc": '#include <string>\n#include "base/text.h"\n#include "platform/sim/sim.h"\n'
                      '#include "check/check.h"\n#include "table.inc"\n',
    "pick-sim/main.cc": '#include "check/check.h"\n#include "pick-sim/cli.h"\n'
                        '#include "platform/platform.h"\n',
}
CASES = [
    (None, None, None),
    ("platform/dos/start.cc", '#include "run/run.h"', "platform/dos/ includes only its own"),
    ("platform/dos/start.cc", '#include "base/text.h"', "platform/dos/ includes only its own"),
    ("platform/sim/keys.cc", '#include "platform/dos/dos.h"',
     "platform/sim/ includes only its own"),
    ("platform/sim/keys.cc", '#include "pick-sim/cli.h"', "platform/sim/ includes only its own"),
    ("base/cut.cc", '#include "run/run.h"', "(a room above base/)"),
    ("base/cut.cc", '#include "pick-sim/cli.h"', "(outside the core)"),
    ("base/cut.cc", '#include "check/check.h"', "(outside the core)"),
    ("platform/sim/keys.cc", '#include "check/core_trace.h"',
     "platform/sim/ includes only its own"),
    # The programs: the check stands below pick-sim, and neither on DOS.
    ("check/trace.cc", '#include "pick-sim/cli.h"', "(check/ includes the core, platform/sim"),
    ("check/trace.cc", '#include "platform/dos/dos.h"', "(check/ includes the core"),
    ("pick-sim/cli.cc", '#include "platform/dos/dos.h"', "(pick-sim/ includes the core"),
    ("pick-sim/cli.cc", '#include "tests/run_sim.h"', "(pick-sim/ includes the core"),
    ("check/check_test.cc", '#include "tests/run_sim.h"', None),
    ("base/cut.cc", "#include <string.h>", "(not a freestanding header)"),
    ("base/text.cc", '#include "base/cut.h"\n', "include loop"),
    # A test of a platform may include what it tests with.
    ("platform/dos/process_test.cc", '#include "run/run.h"', None),
]


def main():
    failures = 0
    for number, (path, include, fault) in enumerate(CASES, 1):
        with tempfile.TemporaryDirectory() as root:
            files = dict(CLEAN)
            if path:
                files[path] = include + "\n"
            if fault == "include loop":
                files["base/cut.h"] = '#include "base/text.h"\n'
            for name, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
                with open(os.path.join(root, name), "w") as f:
                    f.write(text)
            r = subprocess.run([sys.executable, os.path.join(HERE, "check_rooms.py"), root],
                               capture_output=True, text=True)
        problems = []
        if (r.returncode == 0) != (fault is None):
            problems.append(f"status {r.returncode}")
        if fault and fault not in r.stdout:
            problems.append(f"no fault {fault!r}")
        if problems:
            failures += 1
            print(f"case {number} ({path}: {include}): " + "; ".join(problems) + "\n" + r.stdout)
    print(f"{len(CASES) - failures} of {len(CASES)} cases right")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
