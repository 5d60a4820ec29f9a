#!/usr/bin/env python3
"""Runs a DOS build of pick under the Unicorn emulator (python3-unicorn) with
a small DOS of its own, and counts and classifies every instruction the run
executes: an 8086 instruction, or one of a later processor (80186/80286
forms such as PUSH imm, shifts by an immediate, ENTER/LEAVE, PUSHA, 0Fh
opcodes; 386 operand and address prefixes, FS and GS).

The small DOS starts from the memory image that pick-sim's simulated
machine starts the same run from (pick-sim --memory-image: the interpreter
with its signature, the batch block, the program that started pick, pick's
PSP), adds what DOSBox's machine has besides (pick's environment, a PC/AT
BIOS date), and answers the services pick uses: INT 21h 06h, 25h, 30h,
33h, 3Dh-40h, 44h, 46h, 4Ch, INT 29h, and the scenario's key interrupt.

  emulate.py check --pick PICK.EXE [--only NAME ...]
      every scenario of tests/scenarios on the program: it must execute no
      instruction beyond the 8086, and end with the exit code, batch
      position, standard output and standard error the scenario expects
  emulate.py count --pick EXE --batch FILE [--keys SCRIPT] [--tail TAIL] [--map MAP]
      the instructions of the run before its first key poll (the first
      frame), then of each key, as JSON; with the link's map, each of them
      per function too
  emulate.py audit --pick EXE [--map MAP] [--only NAME ...] [--plant KIND]
      every scenario, and every fault on a run that would write a position,
      with every memory write checked (see Audit); with --plant, a stray
      write is planted in each run, and the audit must catch it and only it
  emulate.py stack --pick EXE
      the lowest stack pointer of every scenario's run, and the deepest
      stack (from the top of the segment), as JSON; any processor's program

The program gets the memory DOS gives an EXE: the largest block, cut to
what its header asks for at most, and its PSP's word at 02h names the end.

A REP-prefixed string instruction counts once per iteration it makes (the
emulator meets it again for every iteration, and once more where the count
register has run out; that last meeting is not counted). One that repeats
nothing counts once.

Audit: every memory write of an instruction must fall into pick's own memory
(the blocks of the memory control block chain that its PSP owns, as the
chain stands after its last DOS call), its stack (SS:F000h up to the end of
the segment), or the four position bytes of the batch block, these only in
a run that ends with exit code 0 or whose scenario expects the position to
move. The bytes the small DOS stores for pick (a read's data) must fall into
its own memory too. Interrupt vectors change only through INT 21h AH=25h.

pick-sim (--sim, or PICK_SIM in the environment) writes the memory images;
pick-scenario (--pick-scenario, or PICK_SCENARIO) reads the scenarios and
judges the runs.
"""

import argparse
import json
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # the modules it imports leave no __pycache__ in the tree
sys.path.insert(0, HERE)
import scenario as sc  # noqa: E402
from link_map import LinkMap  # noqa: E402

try:
    import unicorn
    from unicorn import x86_const as X
except ImportError as e:  # reported by main(), as it is: the package may be there
    unicorn = None
    UNICORN_ERROR = f"{sys.executable} cannot import unicorn: {e}"

SKIP = 77
KEYS_RAN_OUT = sc.KEYS_RAN_OUT
IDLE_POLLS = 2000           # empty key polls in a row: the keys ran out
INSTRUCTION_LIMIT = 50_000_000

# What this DOS adds to pick-sim's image, below the arena the image lays out:
# the environment, and the code of a planted write.
ENVIRONMENT_SEGMENT = 0x0600
PLANT_SEGMENT = 0x0500      # the planted code (nobody's memory)
VECTOR_TABLE = 0x400

SUPPORTED_FAULTS = {None, "no-interpreter", "no-signature", "no-batch", "foreign-owner",
                    "z-block"}
SUPPORTED_FIELDS = {"description", "batch", "batch_text", "batch_repeat", "batch_absent",
                    "batch_name", "at", "tail", "dos", "keys", "interrupt", "stdin", "env",
                    "bare_env", "fault", "sim_heap", "dos_break_before", "expect",
                    "expect_dos", "read_fault", "reads_before_fault", "pc98"}

# The first byte of an instruction (after 8086 prefixes) that no 8086 has.
PREFIXES_8086 = {0x26, 0x2E, 0x36, 0x3E, 0xF0, 0xF2, 0xF3}
LATER = {0x0F: "286", 0x60: "186", 0x61: "186", 0x62: "186", 0x63: "286",
         0x64: "386", 0x65: "386", 0x66: "386", 0x67: "386", 0x68: "186", 0x69: "186",
         0x6A: "186", 0x6B: "186", 0x6C: "186", 0x6D: "186", 0x6E: "186", 0x6F: "186",
         0xC0: "186", 0xC1: "186", 0xC8: "186", 0xC9: "186", 0xD6: "undocumented",
         0xF1: "undocumented"}


# String instructions that a REP prefix repeats.
STRING_OPS = {0x6C, 0x6D, 0x6E, 0x6F, 0xA4, 0xA5, 0xA6, 0xA7, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF}
PREFIXES = PREFIXES_8086 | {0x64, 0x65, 0x66, 0x67}


def repeated(code):
    """For a REP-prefixed string instruction, the register that counts its
    iterations (CX, or ECX under an address-size prefix); else None."""
    i, rep, wide = 0, False, False
    while i < len(code) and code[i] in PREFIXES:
        rep = rep or code[i] in (0xF2, 0xF3)
        wide = wide or code[i] == 0x67
        i += 1
    if rep and i < len(code) and code[i] in STRING_OPS:
        return X.UC_X86_REG_ECX if wide else X.UC_X86_REG_CX
    return None


def classify(code):
    """None for an 8086 instruction, else the processor it needs."""
    i = 0
    while i < len(code) and code[i] in PREFIXES_8086:
        i += 1
    if i >= len(code):
        return None
    op = code[i]
    if op in LATER:
        return LATER[op]
    # MOV to or from a segment register: FS and GS (4, 5) are the 386's.
    if op in (0x8C, 0x8E) and i + 1 < len(code) and (code[i + 1] >> 3) & 7 > 3:
        return "386"
    return None


def memory_image(s):
    """pick-sim's memory image of the machine a run of scenario s starts
    from (--memory-image), as its JSON: the map and the pages laid out."""
    with tempfile.TemporaryDirectory(prefix="emulate-") as folder:
        s.lay_out(folder)
        path = os.path.join(folder, "image.json")
        args = [os.fsencode(sc.pick_sim("a memory image")), b"--memory-image",
                os.fsencode(path)] + s.pick_sim_options()
        done = subprocess.run(args, cwd=folder, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=60)
        if done.returncode != 0:
            raise RuntimeError(done.stderr.decode("latin-1").strip())
        with open(path, encoding="utf-8") as f:
            return json.load(f)


class Stop(Exception):
    pass


class Audit:
    """The places a run may write, and the writes that fell elsewhere."""

    def __init__(self, functions):
        self.functions = functions
        self.base = 0             # linear address of the load image (set by the run)
        self.checked = 0
        self.kinds = {"own memory": 0, "stack": 0, "position": 0, "DOS for pick": 0}
        self.stray = []           # (linear address, size, instruction address or None)
        self.position_writes = 0

    def where(self, address):
        if address is None:
            return "the small DOS"
        name = self.functions.name(address - self.base) if self.functions else None
        return "%05X (%s)" % (address, name or "outside pick's code")

    def report(self, limit=8):
        lines = ["stray write of %d byte%s at %05X by %s" % (n, "" if n == 1 else "s", at,
                                                             self.where(pc))
                 for at, n, pc in self.stray[:limit]]
        if len(self.stray) > limit:
            lines.append("and %d stray writes more" % (len(self.stray) - limit))
        return lines


class Dos:
    """One run of one program on one scenario."""

    def __init__(self, exe, s, audit=None):
        self.s = s
        self.uc = unicorn.Uc(unicorn.UC_ARCH_X86, unicorn.UC_MODE_16)
        self.uc.mem_map(0, 0x110000)
        self.load_image(memory_image(s))
        # DOSBox's machine: a PC/AT (its BIOS date at F000:FFF5), on which
        # something holds INT DCh as on the PC-9800 of pick-sim's image: pick
        # must take it for no PC-9800 and never call it.
        self.uc.mem_write(0xFFFF5, b"12/25/90")
        self.console = bytearray()
        self.stdout = bytearray()
        self.stderr = bytearray()
        self.exit_code = None
        self.keys = s.polls()  # None: a poll that finds nothing
        self.idle = 0
        self.answers = list(s.interrupt[1]) if s.interrupt else []
        self.key_interrupt = s.interrupt[0] if s.interrupt else None
        self.break_state = s.break_before
        self.files = {}
        self.next_handle = 5
        self.stdin_console = s.stdin is None
        self.stdin_data = s.stdin or b""
        self.stdin_at = 0
        self.read_fault = s.read_fault
        self.reads_before_fault = s.reads_before_fault
        self.reads = {}           # successful reads per stream
        self.count = 0
        self.later = {}
        self.classes = {}
        self.phases = []          # instructions at each key poll that found a key
        self.poll_marks = []      # instruction count at every key poll
        self.lowest_sp = 0xFFFF
        self.started = False
        self.repeats = {}         # address: the count register of a REP string instruction
        self.last_pc = None
        self.hits = {}            # instructions per address since the last key
        self.profiles = []        # hits of each stretch between keys
        self.audit = audit
        self.owned = []
        self.vectors_set = set()
        self.lay_out_environment()
        self.load(exe)
        self.vectors = self.get(0, 0, VECTOR_TABLE)
        if audit is not None:
            audit.base = self.base
            self.own_memory()
            self.uc.hook_add(unicorn.UC_HOOK_MEM_WRITE, self.on_write)

    # --- memory ----------------------------------------------------------

    def put(self, segment, offset, data):
        self.uc.mem_write(segment * 16 + offset, bytes(data))

    def word(self, segment, offset, value):
        self.put(segment, offset, struct.pack("<H", value & 0xFFFF))

    def get(self, segment, offset, n):
        return bytes(self.uc.mem_read(segment * 16 + offset, n))

    def mcb(self, segment, kind, owner, paragraphs):
        self.put(segment - 1, 0, kind.encode())
        self.word(segment - 1, 1, owner)
        self.word(segment - 1, 3, paragraphs)

    def load_image(self, image):
        """pick-sim's image of the machine: the interpreter with its
        signature, the batch block, the program that started pick, pick's
        PSP with its command tail; and where they lie."""
        self.first_mcb = image["first_block"]
        self.psp_segment = image["program_psp"]
        self.batch_segment = image["batch_block"]
        self.position_offset = image["position_offset"]
        for region in image["regions"]:
            self.uc.mem_write(region["at"], bytes.fromhex(region["bytes"]))
        self.regions = [(r["at"], r["at"] + len(r["bytes"]) // 2) for r in image["regions"]]
        # pick's block reaches to the end of the memory DOS manages.
        paragraphs = struct.unpack("<H", self.get(self.psp_segment - 1, 3, 2))[0]
        self.memory_top = self.psp_segment + paragraphs
        self.base = (self.psp_segment + 0x10) * 16
        position = struct.unpack("<I", self.get(self.batch_segment, self.position_offset, 4))[0]
        if position != self.s.position:
            raise RuntimeError("pick-sim put the batch position at %d, the scenario at %d"
                               % (position, self.s.position))

    def put_beside_image(self, segment, data, what):
        """data at segment:0, where pick-sim's image holds nothing."""
        low = segment * 16
        if any(low < end and start < low + len(data) for start, end in self.regions):
            raise RuntimeError("%s would lie in pick-sim's image" % what)
        self.put(segment, 0, data)

    def lay_out_environment(self):
        """The environment DOS gives pick (pick-sim's own is the host's)."""
        env = self.s.environment + struct.pack("<H", 1) + b"C:\\PICK.EXE\0"
        self.put_beside_image(ENVIRONMENT_SEGMENT, env, "the environment")
        self.word(self.psp_segment, 0x2C, ENVIRONMENT_SEGMENT)

    def load(self, exe):
        data = open(exe, "rb").read()
        (magic, last, pages, relocations, header, least, most, ss, sp, _sum, ip, cs,
         table, _overlay) = struct.unpack("<2s13H", data[:28])
        size = (pages - 1) * 512 + (last or 512)
        image = data[header * 16:size]
        # As DOS loads an EXE: the largest block (all that is left here), cut
        # to the image and the most it asks for beyond it; the rest stays free.
        psp = self.psp_segment
        free = self.memory_top - psp
        need = 0x10 + (len(image) + 15) // 16
        if need + least > free:
            raise RuntimeError("the program needs %d paragraphs, %d are free"
                               % (need + least, free))
        paragraphs = min(free, need + most)
        self.mcb(psp, "Z" if paragraphs == free else "M", psp, paragraphs)
        if paragraphs < free:
            self.mcb(psp + paragraphs + 1, "Z", 0, free - paragraphs - 1)
        self.word(psp, 2, psp + paragraphs)
        base = psp + 0x10
        self.put(base, 0, image)
        for i in range(relocations):
            off, seg = struct.unpack_from("<HH", data, table + 4 * i)
            at = (base + seg) * 16 + off
            value = struct.unpack("<H", self.uc.mem_read(at, 2))[0]
            self.uc.mem_write(at, struct.pack("<H", (value + base) & 0xFFFF))
        uc = self.uc
        for reg in (X.UC_X86_REG_DS, X.UC_X86_REG_ES):
            uc.reg_write(reg, psp)
        uc.reg_write(X.UC_X86_REG_SS, (base + ss) & 0xFFFF)
        uc.reg_write(X.UC_X86_REG_SP, sp)
        uc.reg_write(X.UC_X86_REG_CS, (base + cs) & 0xFFFF)
        uc.reg_write(X.UC_X86_REG_IP, ip)
        self.entry = (((base + cs) & 0xFFFF) * 16 + ip)

    # --- the run -----------------------------------------------------------

    def run(self):
        uc = self.uc
        uc.hook_add(unicorn.UC_HOOK_CODE, self.on_code)
        uc.hook_add(unicorn.UC_HOOK_INTR, self.on_interrupt)
        try:
            uc.emu_start(self.entry, 0x10FFFF, count=INSTRUCTION_LIMIT)
        except unicorn.UcError as e:
            if self.exit_code is None:
                raise RuntimeError("the emulator stopped: %s at %04X:%04X"
                                   % (e, self.reg("CS"), self.reg("IP")))
        if self.exit_code is None:
            raise RuntimeError("no exit after %d instructions" % self.count)
        self.profiles.append(self.hits)
        self.vectors_changed = sorted(
            n for n in range(256) if n not in self.vectors_set and
            self.get(0, n * 4, 4) != self.vectors[n * 4:n * 4 + 4])
        position = struct.unpack("<I", self.get(self.batch_segment, self.position_offset, 4))[0]
        return sc.Result(self.exit_code, position, bytes(self.console), bytes(self.stdout),
                         bytes(self.stderr))

    def reg(self, name):
        return self.uc.reg_read(getattr(X, "UC_X86_REG_" + name))

    def set(self, name, value):
        self.uc.reg_write(getattr(X, "UC_X86_REG_" + name), value)

    def on_code(self, uc, address, size, _):
        kind = self.classes.get(address, 0)
        if kind == 0:
            code = bytes(uc.mem_read(address, size))
            kind = classify(code)
            self.classes[address] = kind
            self.repeats[address] = repeated(code)
        counter = self.repeats[address]
        previous, self.last_pc = self.last_pc, address
        if counter is not None and previous == address and uc.reg_read(counter) == 0:
            return  # the count has run out: no iteration
        self.count += 1
        self.hits[address] = self.hits.get(address, 0) + 1
        if kind is not None:
            self.later[kind] = self.later.get(kind, 0) + 1
            self.later.setdefault("first", "%05X" % address)
        # The stack once the start-up has set it up (before its first call
        # of DOS).
        if self.started:
            sp = uc.reg_read(X.UC_X86_REG_SP)
            if sp < self.lowest_sp:
                self.lowest_sp = sp

    def flags(self, carry=None, zero=None):
        f = self.reg("EFLAGS")
        if carry is not None:
            f = (f | 1) if carry else (f & ~1)
        if zero is not None:
            f = (f | 0x40) if zero else (f & ~0x40)
        self.set("EFLAGS", f)

    def stop(self, code):
        self.exit_code = code
        self.uc.emu_stop()

    def on_interrupt(self, uc, number, _):
        if number == 0x29:
            self.console.append(self.reg("AX") & 0xFF)
        elif number == 0x21:
            self.dos()
        elif number == self.key_interrupt:
            if not self.answers:
                self.stop(KEYS_RAN_OUT)
                return
            self.set("DX", self.answers.pop(0) & 0xFFFF)
        else:
            raise RuntimeError("INT %02Xh, which this DOS does not answer" % number)

    def dos(self):
        self.started = True
        if self.audit is not None:
            self.own_memory()
        ax = self.reg("AX")
        ah, al = ax >> 8, ax & 0xFF
        if ah == 0x06:
            self.poll_marks.append(self.count)
            if self.keys and self.keys[0] is None:
                self.keys.pop(0)
                self.set("AX", ax & 0xFF00)
                self.flags(zero=True)
            elif self.keys:
                self.phases.append(self.count)
                self.profiles.append(self.hits)
                self.hits = {}
                self.idle = 0
                self.set("AX", (ax & 0xFF00) | self.keys.pop(0))
                self.flags(zero=False)
            else:
                self.idle += 1
                if self.idle >= IDLE_POLLS:
                    self.stop(KEYS_RAN_OUT)
                self.set("AX", ax & 0xFF00)
                self.flags(zero=True)
        elif ah == 0x30:
            self.set("AX", self.s.minor << 8 | self.s.major)
        elif ah == 0x33:
            if al == 0:
                self.set("DX", (self.reg("DX") & 0xFF00) | self.break_state)
            else:
                self.break_state = self.reg("DX") & 0xFF
        elif ah == 0x25:
            self.put(0, al * 4, struct.pack("<HH", self.reg("DX"), self.reg("DS")))
            self.vectors_set.add(al)
        elif ah == 0x4C:
            self.stop(al)
        elif ah == 0x3D:
            name = self.get(self.reg("DS"), self.reg("DX"), 128).split(b"\0")[0]
            base = name.replace(b"/", b"\\").split(b"\\")[-1].split(b":")[-1].upper()
            if base == b"CON":
                handle = self.new_handle(None)
            elif not self.s.batch_absent and base == self.s.batch_name.encode("latin-1").upper():
                handle = self.new_handle([self.s.batch, 0])
            else:
                self.set("AX", 2)
                self.flags(carry=True)
                return
            self.set("AX", handle)
            self.flags(carry=False)
        elif ah == 0x3E:
            self.files.pop(self.reg("BX"), None)
            self.flags(carry=False)
        elif ah == 0x3F:
            self.read()
        elif ah == 0x40:
            data = self.get(self.reg("DS"), self.reg("DX"), self.reg("CX"))
            handle = self.reg("BX")
            if handle == 1:
                self.stdout += data
            elif handle == 2:
                self.stderr += data
            self.set("AX", len(data))
            self.flags(carry=False)
        elif ax == 0x4400:
            handle = self.reg("BX")
            device = handle != 0 or self.stdin_console
            self.set("DX", 0x80D3 if device else 0x0002)
            self.flags(carry=False)
        elif ah == 0x46:
            source, target = self.reg("BX"), self.reg("CX")
            if target == 0 and self.files.get(source, 0) is None:
                self.stdin_console = True
            self.flags(carry=False)
        else:
            raise RuntimeError("INT 21h AX=%04Xh, which this DOS does not answer" % ax)

    # --- the write audit -------------------------------------------------

    def own_memory(self):
        """pick's blocks, from the memory control block chain as it stands.
        The walk goes on past a last block (Z) that has another block after
        it, as the z-block fault lays one out."""
        owned, segment = [], self.first_mcb
        while segment < self.memory_top:
            kind, owner, paragraphs = struct.unpack("<cHH", self.get(segment, 0, 5))
            if kind not in (b"M", b"Z"):
                break
            if owner == self.psp_segment:
                owned.append(((segment + 1) * 16, (segment + 1 + paragraphs) * 16))
            segment += paragraphs + 1
        self.owned = owned

    def position_bytes(self):
        at = self.batch_segment * 16 + self.position_offset
        return at, at + 4

    def place(self, address, size, stack_segment=None):
        end = address + size
        if stack_segment is not None:
            low = stack_segment * 16 + sc.STACK_FLOOR
            if low <= address and end <= stack_segment * 16 + 0x10000:
                return "stack"
        if any(low <= address and end <= high for low, high in self.owned):
            return "own memory"
        low, high = self.position_bytes()
        if low <= address and end <= high:
            return "position"
        return None

    def on_write(self, uc, _access, address, size, _value, _):
        a = self.audit
        a.checked += 1
        kind = self.place(address, size, uc.reg_read(X.UC_X86_REG_SS))
        if kind is None:
            a.stray.append((address, size, self.last_pc))
            return
        a.kinds[kind] += 1
        if kind == "position":
            a.position_writes += 1

    def for_pick(self, segment, offset, data):
        """Bytes the small DOS stores for pick: they must be its own."""
        if self.audit is not None and data:
            self.audit.checked += 1
            address = segment * 16 + offset
            if self.place(address, len(data)) != "own memory":
                self.audit.stray.append((address, len(data), None))
            else:
                self.audit.kinds["DOS for pick"] += 1
        self.put(segment, offset, data)

    def plant(self, segment, offset):
        """Code run before the program's entry that writes one byte at
        segment:offset, then goes on to the entry."""
        cs, ip = self.reg("CS"), self.reg("IP")
        code = bytes([0x1E, 0x50, 0xB8]) + struct.pack("<H", segment) + bytes([0x8E, 0xD8])
        code += bytes([0xC6, 0x06]) + struct.pack("<H", offset) + bytes([0xCC])
        code += bytes([0x58, 0x1F, 0xEA]) + struct.pack("<HH", ip, cs)
        self.put_beside_image(PLANT_SEGMENT, code, "the planted code")
        self.set("CS", PLANT_SEGMENT)
        self.set("IP", 0)
        self.entry = PLANT_SEGMENT * 16

    def new_handle(self, file):
        handle = self.next_handle
        self.next_handle += 1
        self.files[handle] = file
        return handle

    def read(self):
        handle, count = self.reg("BX"), self.reg("CX")
        # A read fault: the reads of a file pick opened (read-error, or a
        # critical error that pick's handler answered with Fail) or of
        # redirected standard input fail once their good reads are done.
        stdin_file = handle == 0 and not self.stdin_console
        file = handle in self.files and self.files[handle] is not None
        faulty = ((self.read_fault in ("read-error", "critical-error") and file)
                  or (self.read_fault == "stdin-read-error" and stdin_file))
        if faulty:
            done = self.reads.get(handle, 0)
            if done >= self.reads_before_fault:
                self.set("AX", 0x53 if self.read_fault == "critical-error" else 0x1E)
                self.flags(carry=True)
                return
            self.reads[handle] = done + 1
        if stdin_file:
            data = self.stdin_data[self.stdin_at:self.stdin_at + count]
            self.stdin_at += len(data)
        elif handle in self.files and self.files[handle] is not None:
            f = self.files[handle]
            data = f[0][f[1]:f[1] + count]
            f[1] += len(data)
        else:
            data = b""
        self.for_pick(self.reg("DS"), self.reg("DX"), data)
        self.set("AX", len(data))
        self.flags(carry=False)


def supported(s):
    unknown = set(s.fields) - SUPPORTED_FIELDS
    if unknown:
        return "fields this DOS does not model: " + ", ".join(sorted(unknown))
    if s.fault not in SUPPORTED_FAULTS:
        return "fault %s" % s.fault
    return None


def check(args):
    scenarios = sc.load_all(os.path.join(HERE, "..", "scenarios"))
    if args.only:
        scenarios = [s for s in scenarios if s.name in args.only]
    failed = ran = 0
    for s in scenarios:
        why = supported(s)
        if why:
            print("skip %s: %s" % (s.name, why))
            continue
        run = Dos(args.pick, s)
        try:
            result = run.run()
        except RuntimeError as e:
            print("FAIL %s: %s" % (s.name, e))
            failed += 1
            continue
        ran += 1
        problems = sc.check_expectations(s, result, dos=False)
        if run.exit_code == KEYS_RAN_OUT:
            problems = [p for p in problems if not p.startswith("stderr")]
        if run.later:
            problems.append("instructions beyond the 8086: %s" % json.dumps(run.later))
        print("%s %s: %d instructions, lowest SP %04X" % ("FAIL" if problems else "ok  ", s.name,
                                                      run.count, run.lowest_sp))
        for p in problems:
            print("    " + p)
        failed += bool(problems)
    print("%d scenarios run, %d failed" % (ran, failed))
    return 1 if failed or not ran else 0


def stack(args):
    scenarios = sc.load_all(os.path.join(HERE, "..", "scenarios"))
    lowest, deepest_in = 0xFFFF, None
    for s in scenarios:
        if supported(s):
            continue
        run = Dos(args.pick, s)
        run.run()
        if run.lowest_sp < lowest:
            lowest, deepest_in = run.lowest_sp, s.name
    print(json.dumps({"lowest_sp": lowest, "deepest_bytes": 0x10000 - lowest,
                      "scenario": deepest_in}))
    return 0


def count(args):
    """Instruction counts of one run: the first frame, then each key."""
    s = sc.made({"count": {"batch": os.path.abspath(args.batch), "tail": args.tail or "",
                           "keys": args.keys or ""}})[0]
    run = Dos(args.pick, s)
    result = run.run()
    # An extended key is two codes (0, then its scan code): its count runs
    # from its first code to the code of the next key.
    marks = run.phases + [run.count]
    keys, spans, at = [], [], 0
    for token in (args.keys or "").replace(",", " ").split():
        n = len(sc.key_bytes(token))
        if at + n < len(marks):
            keys.append(marks[at + n] - marks[at])
            spans.append(run.profiles[at + 1:at + n + 1])
        at += n
    out = {"first_frame": run.poll_marks[0] if run.poll_marks else run.count,
           "keys": keys, "total": run.count, "exit_code": result.exit_code,
           "beyond_8086": run.later, "lowest_sp": run.lowest_sp}
    if args.map:
        functions = LinkMap.load(args.map)
        base = run.base
        out["profile"] = {"first_frame": per_function(run.profiles[:1], functions, base),
                          "keys": [per_function(p, functions, base) for p in spans]}
    print(json.dumps(out))
    return 0


def per_function(profiles, functions, base):
    """Instructions per function, most first, of the summed address counts."""
    totals = {}
    for hits in profiles:
        for address, n in hits.items():
            name = functions.name(address - base) or "outside pick's code"
            totals[name] = totals.get(name, 0) + n
    return sorted(totals.items(), key=lambda x: (-x[1], x[0]))


# --- the write audit ----------------------------------------------------------

# A run that writes a position (the title Puzzle chosen by name, with and
# without -o), spoilt by each fault; every one of them ends with an error but
# z-block, and no run that ends with an error may write the position.
FAULT_BASE = "fault_z_block"
TITLES_TO_FILL = 2000
FAULT_MATRIX = [
    # fault, read fault, reads before it, memory filled, standard input, exit code
    (None, None, 0, False, None, 0),
    ("z-block", None, 0, False, None, 0),
    ("foreign-owner", None, 0, False, None, 11),
    ("no-signature", None, 0, False, None, 11),
    ("no-batch", None, 0, False, None, 12),
    ("no-interpreter", None, 0, False, None, 13),
    (None, "read-error", 0, False, None, 253),
    (None, "read-error", 1, True, None, 253),
    (None, "critical-error", 0, False, None, 253),
    (None, None, 0, True, None, 254),
    (None, "stdin-read-error", 0, False, "puzzle\r\n", 253),
]


def fault_runs(folder):
    base = [x for x in sc.load_all(folder) if x.name == FAULT_BASE][0]
    made = {}
    for dos in ("5.00", "3.30"):
        for tail in (" Puzzle", " -o Puzzle"):
            for fault, read_fault, good_reads, fill, stdin, code in FAULT_MATRIX:
                # The version changes the interpreter's layout, not reading.
                if dos != "5.00" and fault is None:
                    continue
                fields = {"batch_text": base.batch.decode("latin-1"), "at": base.at,
                          "batch_name": base.batch_name, "dos": dos,
                          "tail": tail if stdin is None else tail.replace("Puzzle", "").rstrip(),
                          "reads_before_fault": good_reads,
                          "expect": {"exit_code": code, "batch_position":
                                     base.expect["batch_position"] if code == 0
                                     else base.position}}
                if fault:
                    fields["fault"] = fault
                if read_fault:
                    fields["read_fault"] = read_fault
                if stdin is not None:
                    fields["stdin"] = stdin
                if fill:
                    fields["batch_text"] += "".join(
                        "REM A title that takes room, number %d, to fill the heap\r\n" % n
                        for n in range(TITLES_TO_FILL))
                name = "%s[%s%s%s, DOS %s, tail '%s'%s]" % (
                    FAULT_BASE, fault or read_fault or ("full memory" if fill else "none"),
                    " after %d read%s" % (good_reads, "s" * (good_reads > 1)) if good_reads else "",
                    ", full memory" if fill and (fault or read_fault) else "", dos,
                    fields["tail"].strip(), ", names on standard input" if stdin else "")
                made[name] = fields
    return sc.made(made)


def plant_target(kind, run):
    """segment:offset of the byte a planted fault writes."""
    if kind == "past-block":
        low, high = max(run.owned, key=lambda r: r[1])
        return high // 16, 0
    if kind == "interpreter":
        return run.first_mcb + 1, 0x0100  # the interpreter's block comes first
    if kind == "vector":
        return 0, UNUSED_VECTOR * 4
    if kind == "position":
        return run.batch_segment, run.position_offset
    raise ValueError(kind)


PLANTS = ("past-block", "interpreter", "vector", "position")
UNUSED_VECTOR = 0x28  # one that pick never sets


def caught(kind, at, problems):
    """The problems that a planted write of kind at linear address at must
    cause, and whether all of them are there."""
    if kind == "position":
        wanted = ["the position was written in a run"]
    else:
        wanted = ["stray write of 1 byte at %05X " % at]
    if kind == "vector":
        wanted.append("interrupt vectors changed without INT 21h AH=25h: %02Xh" % UNUSED_VECTOR)
    found = [p for p in problems if any(p.startswith(w) for w in wanted)]
    return found, len(found) == len(wanted)


def audit_run(args, s, functions):
    """One audited run: the lines that describe what went wrong."""
    audit = Audit(functions)
    run = Dos(args.pick, s, audit)
    planted = None
    if args.plant:
        run.own_memory()
        planted = plant_target(args.plant, run)
        run.plant(*planted)
    result = run.run()
    problems = sc.check_expectations(s, result, dos=False)
    if run.exit_code == KEYS_RAN_OUT:
        problems = [p for p in problems if not p.startswith("stderr")]
    moves = "batch_position" in s.expect and s.expect["batch_position"] != s.position
    if audit.position_writes and result.exit_code != 0 and not moves:
        problems.append("the position was written in a run that ended with exit code %d"
                        % result.exit_code)
    if run.vectors_changed:
        problems.append("interrupt vectors changed without INT 21h AH=25h: %s"
                        % ", ".join("%02Xh" % n for n in run.vectors_changed))
    problems += audit.report()
    return problems, audit, run, planted


def audit(args):
    folder = os.path.join(HERE, "..", "scenarios")
    scenarios = [s for s in sc.load_all(folder) if not supported(s)]
    scenarios += fault_runs(folder)
    if args.only:
        scenarios = [s for s in scenarios if s.name in args.only or
                     s.name.split("[")[0] in args.only]
    functions = LinkMap.load(args.map) if args.map else None
    failed = checked = 0
    kinds = {}
    for s in scenarios:
        try:
            problems, audit, run, planted = audit_run(args, s, functions)
        except RuntimeError as e:
            problems, audit, planted = ["%s" % e], None, None
        if audit is not None:
            checked += audit.checked
            for k, n in audit.kinds.items():
                kinds[k] = kinds.get(k, 0) + n
        if args.plant and planted is not None:
            # The plant must be caught, and be all that is caught (the byte
            # planted at the position moves it, as the run's check says).
            at = planted[0] * 16 + planted[1]
            found, complete = caught(args.plant, at, problems)
            rest = [p for p in problems if p not in found and
                    not (args.plant == "position" and p.startswith("batch_position"))]
            problems = [] if complete else ["the planted write at %05X was not caught" % at]
            problems += rest
            for p in found:
                print("    caught: " + p)
        print("%s %s: %d writes checked" % ("FAIL" if problems else "ok  ", s.name,
                                           audit.checked if audit else 0))
        for p in problems:
            print("    " + p)
        failed += bool(problems)
    print("%d runs, %d writes checked (%s), %d failed" % (
        len(scenarios), checked, ", ".join("%s %d" % kv for kv in sorted(kinds.items())),
        failed))
    return 1 if failed or not scenarios else 0


def main():
    p = argparse.ArgumentParser(description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("mode", choices=["check", "count", "stack", "audit"])
    p.add_argument("--pick", required=True)
    p.add_argument("--only", action="append")
    p.add_argument("--batch")
    p.add_argument("--keys")
    p.add_argument("--tail")
    p.add_argument("--map", help="the link's map file: functions by name")
    p.add_argument("--plant", choices=PLANTS, help="plant a stray write the audit must catch")
    p.add_argument("--sim", help="pick-sim, which writes the memory images (default: PICK_SIM)")
    p.add_argument("--pick-scenario", help="reads the scenarios, judges the runs "
                   "(default: PICK_SCENARIO)")
    args = p.parse_args()
    sc.use_pick_sim(args.sim)
    sc.use_pick_scenario(args.pick_scenario)
    if unicorn is None:
        print(f"SKIPPED: {UNICORN_ERROR} (tools/setup.sh dos installs it)")
        return SKIP
    return {"check": check, "count": count, "stack": stack, "audit": audit}[args.mode](args)


if __name__ == "__main__":
    sys.exit(main())
