"""The functions of a DOS build of pick, from the map file its link wrote:
Open Watcom's wlink map (PICK.map) or GNU ld's (PICK386.map).

  functions = LinkMap.load(map_path)
  functions.name(image_offset)   # the function holding that byte of code

An image offset counts from the first byte of the load image (what follows
the MZ header), where DOS puts the program: the paragraph after the PSP.
The Open Watcom map lists static functions too when the link asks for
them (option statics). Code before the first symbol is the start-up.
"""

import bisect
import re
import shutil
import subprocess

PSP_BYTES = 0x100


def short_name(signature):
    """The bare function name of a demangled signature: no return type,
    parameter list, template arguments or anonymous namespace."""
    text = signature.replace("(anonymous namespace)::", "").replace("<unique>::", "")
    previous = None
    while previous != text:
        previous = text
        text = re.sub(r"<[^<>]*>", "", text)
    text = text.split("(")[0].strip()
    return text.split()[-1] if text else signature


def demangle(names):
    tool = shutil.which("c++filt")
    if not tool or not names:
        return list(names)
    done = subprocess.run([tool], input="\n".join(names), capture_output=True, text=True)
    out = done.stdout.splitlines()
    return out if len(out) == len(names) else list(names)


class LinkMap:
    def __init__(self, starts):
        starts = sorted(set(starts))
        self.starts = [s for s, _ in starts]
        self.names = [n for _, n in starts]
        self.end = None

    @classmethod
    def load(cls, path):
        with open(path, encoding="latin-1") as f:
            text = f.read()
        if "Open Watcom Linker" in text:
            return cls._watcom(text)
        return cls._gnu(text)

    @classmethod
    def _watcom(cls, text):
        # Code symbols are those of the code segment (_TEXT, at 0000:0000).
        m = re.search(r"^_TEXT\s+CODE\s+\S+\s+([0-9a-f]{4}):([0-9a-f]{4})\s+([0-9a-f]{8})",
                      text, re.M)
        segment, base, size = (int(m.group(i), 16) for i in (1, 2, 3))
        low = segment * 16 + base
        starts = []
        for line in text.split("Memory Map", 1)[1].splitlines():
            s = re.match(r"([0-9a-f]{4}):([0-9a-f]{4})[+*s ]\s+(.+)$", line)
            if not s:
                continue
            at = int(s.group(1), 16) * 16 + int(s.group(2), 16)
            if low <= at < low + size:
                starts.append((at, short_name(s.group(3))))
        if not any(at == low for at, _ in starts):
            starts.append((low, "start-up"))
        result = cls(starts)
        result.end = low + size
        return result

    @classmethod
    def _gnu(cls, text):
        # Input sections of the output .text (one per function, mangled
        # names), and the symbols the assembler files define there.
        body = text.split("\n.text ", 1)[1]
        body = re.split(r"\n\.\w", body, 1)[0]
        sections, symbols = [], []
        for m in re.finditer(r"^ \.text\.(\S+)\s+0x([0-9a-f]+)\s+0x[0-9a-f]+", body, re.M):
            sections.append((int(m.group(2), 16), m.group(1)))
        for m in re.finditer(r"^\s+0x([0-9a-f]+)\s+([A-Za-z_]\w*)\s*$", body, re.M):
            symbols.append((int(m.group(1), 16), m.group(2)))
        names = demangle([n for _, n in sections])
        starts = [(a - PSP_BYTES, short_name(n)) for (a, _), n in zip(sections, names)]
        starts += [(a - PSP_BYTES, n) for a, n in symbols]
        end = re.search(r"^\.text\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)", text, re.M)
        result = cls(starts)
        result.end = int(end.group(1), 16) + int(end.group(2), 16) - PSP_BYTES
        return result

    def name(self, offset):
        """The function at image offset, or None outside the code."""
        i = bisect.bisect_right(self.starts, offset) - 1
        if i < 0 or (self.end is not None and offset >= self.end):
            return None
        return self.names[i]
