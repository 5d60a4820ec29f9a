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
program_main alone, nor another platform, nor the pick-sim program built on
the fake. The rooms and their order are the build's: PICK_ROOMS in the top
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
ROOM_LIST = re.compile(r'^\s*set\(\s*PICK_ROOMS\s+([^)]*)\)', re.MULTILINE)


def rooms_of(root):
    """The core's rooms, lowest first, as the build lists them."""
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        m = ROOM_LIST.search(f.read())
    if not m:
        sys.exit("CMakeLists.txt: no set(PICK_ROOMS ...) to read the rooms from")
    return m.group(1).split()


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
    rooms = rooms_of(root)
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
            with open(os.path.join(root, path), encoding="latin-1") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m or m.group(1) != '"':
                        continue
                    target = m.group(2)
                    shared = target.startswith("platform/") and target.count("/") == 1
                    if not shared and not target.startswith(platform + "/"):
                        faults.append("%s:%d: %s (%s/ includes only its own files and"
                                      " platform/*.h)" % (path, number, line.strip(), platform))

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
        print("%d include fault(s); the rooms, lowest first: %s"
              % (len(faults), " ".join(rooms)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
