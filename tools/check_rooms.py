#!/usr/bin/env python3
"""Keeps the core's rooms in one order, from the ground up.

A core file may include the files of its own room, of the rooms below it,
the seam (platform/platform.h, and platform/compiler.h for what the
compilers spell differently) and the compiler's own stdint.h, stddef.h and
stdarg.h; nothing else. Inside a room no two files may include each other,
directly or round a longer loop (a .h and its .cc count as one). Each
platform (every folder of platform/: platform/dos, and the fake machine of
platform/sim) includes only its own files and the headers that stand in
platform/ itself: it knows neither the core, which it reaches through
program_main alone, nor another platform, nor the programs built on the
fake. Those programs (the author's check in check/, the simulator's command
line in pick-sim/) stand on the core and the fake in an order of their own:
each includes the core, the headers in platform/ itself, platform/sim, its
own files, the programs before it and the tables the build generates (a
bare NAME.inc), not platform/dos nor a program after it. The rooms, the programs and their
order are the build's: PICK_ROOMS and PICK_PROGRAMS in the top
CMakeLists.txt.
Usage: check_rooms.py [SOURCE_DIR]; prints every fault and fails on any.
"""
import os
import re
import sys

# The seam, and the few spellings that differ between the compilers.
SEAM = {"platform/platform.h", "platform/compiler.h"}
SYSTEM_HEADERS = {"stdint.h", "stddef.h", "stdarg.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
GENERATED = re.compile(r'^[A-Za-z0-9_]+\.inc$')


def listed(root, name):
    """A list the build sets, lowest first: PICK_ROOMS or PICK_PROGRAMS."""
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        m = re.search(r'^\s*set\(\s*%s\s+([^)]*)\)' % name, f.read(), re.MULTILINE)
    if not m:
        sys.exit("CMakeLists.txt: no set(%s ...) to read from" % name)
    return m.group(1).split()


def quoted_includes(root, path):
    """(line number, line, target) of every #include "..." of a file."""
    with open(os.path.join(root, path), encoding="latin-1") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m and m.group(1) == '"':
                yield number, line.strip(), m.group(2)


def is_test(name):
    stem = os.path.splitext(name)[0]
    return stem.endswith("_test") or stem.startswith("test_")


def core_files(root, rooms):
    for room in rooms:
        folder = os.path.join(root, room)
        for name in sorted(os.listdir(folder)):
            if name.endswith((".h", ".cc")) and not is_test(name):
                yield room, room + "/" + name


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(
        os.path.dirname(os.path.abspath(__file__)))
    rooms = listed(root, "PICK_ROOMS")
    programs = listed(root, "PICK_PROGRAMS")
    rank = {room: i for i, room in enumerate(rooms)}
    faults = []
    links = {}  # module -> modules of the same room it includes
    for room, path in core_files(root, rooms):
        module = os.path.splitext(path)[0]
        links.setdefault(module, set())
        with open(os.path.join(root, path), encoding="latin-1") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                kind, target = m.groups()
                where = "%s:%d: %s" % (path, number, line.strip())
                if kind == "<":
                    if target not in SYSTEM_HEADERS:
                        faults.append(where + " (not a freestanding header)")
                    continue
                if target in SEAM:
                    continue
                other = target.split("/", 1)[0]
                if other not in rank:
                    faults.append(where + " (outside the core)")
                elif rank[other] > rank[room]:
                    faults.append(where + " (a room above %s/)" % room)
                elif other == room:
                    target_module = os.path.splitext(target)[0]
                    if target_module != module:
                        links[module].add(target_module)

    platforms = os.path.join(root, "platform")
    for platform in sorted(os.listdir(platforms)):
        folder = os.path.join(platforms, platform)
        if not os.path.isdir(folder):
            continue
        platform = "platform/" + platform
        for name in sorted(os.listdir(folder)):
            if not name.endswith((".h", ".cc")) or is_test(name):
                continue
            path = platform + "/" + name
            for number, line, target in quoted_includes(root, path):
                shared = target.startswith("platform/") and target.count("/") == 1
                if not shared and not target.startswith(platform + "/"):
                    faults.append("%s:%d: %s (%s/ includes only its own files and"
                                  " platform/*.h)" % (path, number, line, platform))

    for i, program in enumerate(programs):
        folder = os.path.join(root, program)
        if not os.path.isdir(folder):
            continue
        below = set(programs[:i + 1])
        for name in sorted(os.listdir(folder)):
            if not name.endswith((".h", ".cc")) or is_test(name):
                continue
            path = program + "/" + name
            for number, line, target in quoted_includes(root, path):
                top = target.split("/", 1)[0]
                shared = target.startswith("platform/") and target.count("/") == 1
                if (GENERATED.match(target) or shared or top in rank
                        or target.startswith("platform/sim/") or top in below):
                    continue
                faults.append("%s:%d: %s (%s/ includes the core, platform/sim and the programs"
                              " before it: %s)" % (path, number, line, program,
                                                   " ".join(programs[:i + 1])))

    # Loops inside a room, found by a depth-first walk.
    state = {}
    def walk(module, trail):
        state[module] = "open"
        for other in sorted(links.get(module, ())):
            if state.get(other) == "open":
                loop = trail[trail.index(other):] + [other]
                faults.append("include loop: " + " -> ".join(loop))
            elif other not in state:
                walk(other, trail + [other])
        state[module] = "done"
    for module in sorted(links):
        if module not in state:
            walk(module, [module])

    for fault in faults:
        print(fault)
    if faults:
        print("%d include fault(s); the rooms, lowest first: %s; the programs over them: %s"
              % (len(faults), " ".join(rooms), " ".join(programs)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
