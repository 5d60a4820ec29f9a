#!/usr/bin/env python3
"""Writes the seed corpus of fuzz targets: make_corpus.py FOLDER TARGET...

The seeds are the documented examples of each input: option texts, decoder
arguments, templates, cut texts, batch files, memory images and key
sequences, each laid out in its target's input format (see the top of each
*_fuzz.cc). TARGET's seeds come from TARGET_seeds() below and go to
FOLDER/TARGET/seed-NNN, the same bytes on every run; tools/fuzz.sh writes
them before each run, so they follow the formats as they are.
"""
import os
import random
import shutil
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def b(text):
    return text.encode("latin-1") if isinstance(text, str) else text


def word(v):
    return struct.pack("<H", v & 0xFFFF)


def write(corpus, target, seeds):
    folder = os.path.join(corpus, target)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for i, data in enumerate(seeds):
        with open(os.path.join(folder, "seed-%03d" % i), "wb") as f:
            f.write(data)


def pieces(seed, length):
    """Bytes for a target that writes its input from pieces: any bytes
    make a valid input there, so these only start the search off in many
    directions (the same bytes on every run)."""
    rng = random.Random(seed)
    return bytes(rng.randrange(256) for _ in range(length))


def read(path):
    with open(os.path.join(ROOT, path), "rb") as f:
        return f.read()


BACKSLASH = "\\"

OPTION_TEXTS = [
    "", "-Q  -p 3", "-T 'REM '", "-T'REM '", "'a b'c", "-P ''", "a\\b", "'it\\'s'",
    '"a b"c', '-T "REM "', "-Q name -G", "- x", "-- -Q", "-p", "-Qy", "-Qp3",
    "\x83\x5c\x83\x5c -Q", "-T '\x81\x40a", "-r 0", "-c -2", "-p x", "-p 3abc",
    "-i 0x60", "-i 0140", "-i 256", "-i 0", "-i -5", "-I 96 -i 97", "-x -1", "-x 0xFFFF",
    "-a n", "-a NA", "-z h", "-z v", "-L 30", "-L ,7", "-L 30,1000", "-L 0,5", "-L 0",
    "-L 30;7", "-J 70,2", "-e \\e[32m", "-e \\x1b[32m", "-e \\033[32m", "-e \\27[32m",
    "-e \\256", "-e \\0abc", "-T \\sREM", "-T REM\\s", "-U '(\t%d)'", "-V -Q", "-S -y",
    "-QGSdNFDXWoOZ", "-c 2 -P ::", "-c 2 -P :: -J 20,3 -U \"Page %d  \"",
    "-s 65537 -C 32767 -r 32767 -c 32767 -l 1 -m 1 -p 32767",
    "-j \\e[1m -E \\e[7m -e \\e[m -K x -k y -g \\e[m -B \\e[2J -b \\e[m -u \\e[33m",
    "-H '\x81\x9c ' -h '\x81\x9f ' -U '%2D'",
    " ".join("w%d" % i for i in range(300)),
    "-B " + "\\e" * 200,  # a decoded text beyond 255 bytes (environment only)
]


def options_seeds():
    seeds = []
    for text in OPTION_TEXTS:
        for source in range(3):
            if source == 1 and len(text) > 127:
                continue
            seeds.append(bytes([source]) + b(text))
    return seeds


def letters_seeds():
    seeds = []
    attributes = ["\\e[32m", "\\x1b[32m", "\\X1B[32m", "\\033[32m", "\\27[32m", "\\256",
                  "\\0abc", "\\E\\n\\\\", "\\s\\t", "\\x", "\\0x1b", "x\\", "\x81\x9c\x81",
                  "\\\x81\x9c", "\\255x", "a" * 254 + "\x81\x9c", "\\e" * 300]
    for i, a in enumerate(attributes):
        seeds.append(bytes([0, i % 9]) + b(a))
    for m in ["REM ", "\\sREM", "REM\\s", "\\\\", "\\t", "\x81\x9c\\", "\\\x81\x9c", "\x81\x20"]:
        seeds.append(bytes([1, 0]) + b(m))
    for letter in (0, 1):
        for p in ["30", ",7", "30,1000", "0,5", "0", "30;7", "70,2", "", "+-5,1", "5,"]:
            seeds.append(bytes([2, 0, letter]) + word(20) + word(5) + b(p))
    for n in ["3abc", " \t+4", "65537", "32768", "-32768", "x", "+", "99999999"]:
        seeds.append(bytes([3, 0]) + b(n))
    for n in ["0x60", "0140", "-1", "0xFFFF", "99999999999", "0x", "+12", "4294967296", "08"]:
        seeds.append(bytes([4, 0]) + b(n))
    letters = "scCrlmpiIxaz"
    examples = {"s": ["2", "0"], "c": ["-2", "32767"], "C": ["25"], "r": ["0", "65537"],
                "l": ["256"], "m": ["20"], "p": ["x", "3abc"], "i": ["0x60", "256", "0"],
                "I": ["96"], "x": ["-1", "0xFFFF"], "a": ["n", "NA", ""], "z": ["h", "V", "q"]}
    for i, letter in enumerate(letters):
        for argument in examples[letter]:
            seeds.append(bytes([5, i]) + b(argument))
    # Arguments written from pieces: decoders 6 to 11.
    for decoder in range(6, 12):
        for k in range(4):
            seeds.append(bytes([decoder, k * 5]) + pieces(decoder * 10 + k, 40 + 150 * k))
    return seeds


def template_seeds():
    cases = [("(%d)", 3), ("", 1), ("%D", 12), ("%Z", 1), ("%z", 2), ("%a", 2), ("%-3A", 1),
             ("%03A", 1), ("%+d", 5), ("%05d", 42), ("%+3D", 4), ("%%", 1), ("100%", 1),
             ("%x", 1), ("%-5q", 1), ("%10d", 3), ("%+", 1), ("\\s", 1), ("a\\0b", 1),
             ("x\\", 1), ("\\\\", 1), ("\\%d", 1), ("\\n", 1), ("ab\x81", 1), ("ab\x81\x20c", 1),
             ("\x83\x5c%d", 7), ("\x81\x9c ", 1), ("\x81\x9f ", 1), ("%3D", 7), ("%A", 27),
             ("%a", 27), ("%A", 192), ("%-3a", 160), ("%\x81\x9c", 1), ("%d", -32768),
             ("%9D" * 15, 1), ("a" * 255 + "b", 1), ("Page %d  ", 12)]
    return [word(v) + b(t) for t, v in cases]


def cut_seeds():
    cases = [(5, "ABCDEFGHIJ"), (4, "AAA\x81\x9c"), (10, "A\x81\x20B"), (10, "a\tb"),
             (10, "ab\x1bc"), (10, ""), (256, "x" * 300), (0, "abc"), (-1, "abc"),
             (3, "\x81\x9c\x81\x9c"), (20, "line\nnext"), (20, " \t lead"), (8, "\x7fx")]
    return [word(limit) + b(t) for limit, t in cases]


def scanner_seeds():
    # Preset byte (index into the target's list), flags, memory limit, file.
    files = [read("tests/fixtures/worked.bat"), read("tests/fixtures/worked_end.bat"),
             read("tests/fixtures/japanese.bat")]
    for name in sorted(os.listdir(os.path.join(ROOT, "examples"))):
        files.append(read(os.path.join("examples", name)))
    seeds = [bytes([0, 0, 0]) + f for f in files]
    texts = [
        (4, "REM A\r\nREM B\r\nREM C\r\nREM D\r\nREM E\r\n"),
        (4, ":PICK=-P ::\r\nREM A\r\nREM B\r\nREM C\r\n::X\r\nREM D\r\n"),
        (0, "rem Editor\r\nREM\r\nREM\t\r\nREM \r\n  \tREM  spaced  \r\n"),
        (0, "REM a\tb\x1b[7mc\r\n"),
        (1, "::One\r\n::Two\r\nREM a\r\n::Three\r\n"),
        (2, "\x81\x9c\x81\x9cTools\r\n\x81\x9c" "Editor\r\n"),
        (3, "\r\n:PICK=-r 1\r\nx\r\n"),
        (0, ": pick = -r 5\r\n:PICKX=-r 5\r\n:PICK -r 5\r\nREM a\r\n"),
        (0, "REM a\r\nREM b\r\nREM c\r\n:PICK=-r 1\r\nREM d\r\n"),
        (0, ":PICK=-r 2\r\nREM a\r\nREM b\r\n"),
        (0, "REM a\r\r\nREM b\r\n\x1aREM c\r\n"),
        (0, "REM " + "x" * 300 + "\r\nREM y\r\n"),
        (0, ":PICK=-V -o\r\nREM a\r\nREM b"),
        (0, ":PICK=-q\r\nREM a\r\n"),
        (0, ":PICK=-S -q\r\nREM a\r\n"),
        (10, "::ABCDE\r\nREM AAA\x81\x9c\r\n"),
        (6, "REM a\r\nREM b\r\nREM c\r\n"),
        (13, "REM a\r\nREM b\r\n"),
        (5, ":PICK=-z h\r\nREM a\r\nREM b\r\n"),
        (0, ":PICK=-r 32767 -c 32767\r\nREM a\r\nREM b\r\n"),
        (11, "REM page\r\nREM \r\n"),
        (14, "a\r\nb\r\n"),
    ]
    seeds += [bytes([preset, 0, 0]) + b(t) for preset, t in texts]
    # The faults: a position that cannot be told, memory that runs out.
    seeds.append(bytes([0, 4, 0]) + files[0])
    seeds.append(bytes([0, 8, 40]) + files[0])
    seeds.append(bytes([0, 1, 0]) + b(":MENU=-c 2\r\nREM a\r\n"))
    # Files written line by line (flag 0x10), for each program key.
    for k in range(12):
        seeds.append(bytes([0, 0x10 | k % 3, 0]) + pieces(100 + k, 200 + 120 * k))
    return seeds


def patch(region, offset, data):
    return bytes([region]) + word(offset) + bytes([len(data)]) + data


def batch_block_seeds():
    seeds = []
    # Version selector 0 is DOS 3, 1 DOS 5, 4 to 7 others; fault 0 to 5.
    for version in range(8):
        for fault in range(6):
            seeds.append(bytes([version, fault]) + struct.pack("<I", 0x123))
    head5 = bytes([1, 0]) + struct.pack("<I", 0x123)
    head3 = bytes([0, 0]) + struct.pack("<I", 0x123)
    dos5 = bytes([0xBB, 0x04, 0x00, 0xB4, 0x48, 0xCD, 0x21])
    dos3 = bytes([0xB4, 0x0D, 0xCD, 0x21])
    # The signature twice: the lower one is used (it names another variable).
    seeds.append(head5 + patch(3, 0, dos5 + b"\x90" * 11 + word(0x0470)))
    seeds.append(head3 + patch(3, 20, dos3 + b"\x90" * 3 + word(0x0470)))
    # The batch segment variable pointing elsewhere, or to 0.
    seeds.append(head5 + patch(4, 64, word(0x0910)))
    seeds.append(head5 + patch(4, 64, word(0)))
    # The batch block's MCB: a Z block, another owner, a bad type.
    seeds.append(head5 + patch(5, 64, b"Z"))
    seeds.append(head5 + patch(5, 64, b"M" + word(0x0922)))
    seeds.append(head5 + patch(5, 64, b"X"))
    # Parent chains: a loop between two PSPs, a self-parent at once, at 0.
    seeds.append(head5 + patch(0, 64 + 16 + 0x16, word(0x0922)) +
                 patch(1, 64 + 16 + 0x16, word(0x0933)))
    seeds.append(head5 + patch(0, 64 + 16 + 0x16, word(0x0933)))
    seeds.append(head5 + patch(0, 64 + 16 + 0x16, word(0)))
    # The interpreter's block size: zero, one paragraph, the largest.
    for size in (0, 1, 0xFFFF):
        seeds.append(head5 + patch(2, 64 + 3, word(size)))
    # A name without a NUL, a position at the end of a segment.
    seeds.append(bytes([1, 0]) + struct.pack("<I", 0xFFFFFFFF) + patch(5, 64 + 48, b"N" * 31))
    # DOS 3 with a batch file that exists, in the older and the 3.30 block,
    # with positions after a line feed, inside a line and at the end.
    for flags in (16, 16 | 8, 16 | 8 | 32):
        for position in (0, 15, 16, 23, 24):
            seeds.append(bytes([0, flags]) + struct.pack("<I", position))
    # Images written from pieces (bit 6), on DOS 3, DOS 5 and another.
    for k in range(24):
        seeds.append(bytes([k % 3 if k % 8 else 4, 0x40]) + struct.pack("<I", 0x123) +
                     pieces(200 + k, 24))
    return seeds


def selection_seeds():
    # flags, choice, rows, columns, marks, steps, pages, counts..., keys.
    all_keys = bytes([0x0E, 0x10, 0x01, 0x06, 0x03, 0x12, 0x18, 0x0A, 0x1F, 0x05, 0x0B, 0x1E,
                      0x13, 0x08, 0x1D, 0x04, 0x0C, 0x1C, 0, 0x51, 0, 0x49, 0, 0x50, 0, 0x48,
                      0, 0x4B, 0, 0x4D, 0, 0x73, 0, 0x74, 0x48, 0x68, 0x31, 0x62, 0, 0x41,
                      0x41, 0x20, 0x1B])
    seeds = []
    for fill in range(3):
        seeds.append(bytes([fill, 0, 9, 1, 0, 0, 2, 6, 4]) + all_keys)
        seeds.append(bytes([fill | 0x04, 1, 3, 2, 8, 0, 3, 7, 12, 1]) + all_keys)
        seeds.append(bytes([fill | 0x08, 2, 4, 3, 15, 3, 1, 26]) + b"bbaa1\x0d")
    seeds.append(bytes([0, 4 * 4, 9, 0, 0, 0, 2, 4, 2, 4]) + bytes([0x0E, 0x05, 0x10]))  # start page 5 of 3
    seeds.append(bytes([0x20, 0, 9, 0, 0, 0, 0, 2]) + bytes([0x1B, 0x0D]))  # Escape disabled
    seeds.append(bytes([0x10, 0, 9, 0, 0, 0, 0, 2]) + bytes([0x20, 0x0D]))  # Space disabled
    seeds.append(bytes([0x80, 0, 9, 0, 0, 0, 1, 3, 3]) + bytes([0x0A, 0x0A]))  # keys run out
    codes = b"".join(word(c) for c in [0x100, 0x103, 0x109, 0x200, 0xFFFF, 0, 0x50, 0x0E, 0x1B])
    seeds.append(bytes([0x40, 0, 9, 0, 0, 0, 1, 4, 4]) + codes)
    seeds.append(bytes([0x48, 0, 9, 0, 0, 0, 1, 4, 4]) + codes)
    seeds.append(bytes([0, 0, 0x80, 0x80, 0, 3, 2, 30, 30]) + all_keys)  # huge rows, columns, steps
    return seeds


def author_files():
    """Batch files as authors write them: the examples, the fixtures and
    the files that tests/dos/check_real.py runs under COMMAND.COM 4.00."""
    sys.dont_write_bytecode = True  # check_real and what it imports leave no __pycache__
    sys.path.insert(0, os.path.join(ROOT, "tests", "dos"))
    import check_real
    files = [read(os.path.join("examples", name))
             for name in sorted(os.listdir(os.path.join(ROOT, "examples")))]
    files += [read(os.path.join("tests", "fixtures", name))
              for name in sorted(os.listdir(os.path.join(ROOT, "tests", "fixtures")))]
    for case in check_real.CASES:
        files += [case.files[name] for name in sorted(case.files)]
    return files


def check_seeds():
    # A byte of flags (Japanese, the tail's number), then the file.
    return [bytes([k % 16]) + f for k, f in enumerate(author_files())]


def to_dos_seeds():
    texts = ["\xEF\xBB\xBFREM \xE9\x9B\xBB\nREM \xEF\xBD\xB1\rREM \xE2\x91\xA0 \xC2\xA5",
             "REM \x93\x64\x91\xEC\nGOTO E\x1A", "\r\r\n\n\r", "PICK\nREM \xE2\x85\xB0\n",
             "\xEF\xBB\xBF", "REM \xF0\x9F\x98\x80"]
    return [b(t) for t in texts] + author_files()


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    corpus, targets = sys.argv[1], sys.argv[2:]
    for target in targets:
        make = globals().get(target + "_seeds")
        if make is None:
            sys.exit("make_corpus.py: no seeds for the target %s (%s_seeds)" % (target, target))
        write(corpus, target, make())


if __name__ == "__main__":
    main()
