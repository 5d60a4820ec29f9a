#!/usr/bin/env python3
"""The 8086 PICK.EXE's own 32-bit multiply (__U4M/__I4M in
platform/dos/interrupts_8086.asm), which wpp calls on its own for every 32-bit
product: assembled alone and run under Unicorn on edge values and random
factors. DX:AX * CX:BX must give the low 32 bits of the product in DX:AX and
leave BX, CX, SI and the stack as they were.

    multiply_check.py INTERRUPTS_8086.ASM NASM

Exit code 77 (skipped) when unicorn cannot be imported, with the reason."""

import random
import subprocess
import sys
import tempfile

try:
    from unicorn import Uc, UC_ARCH_X86, UC_MODE_16
    from unicorn import x86_const as r
except ImportError as e:  # as it is: the package may be there, and its import fail
    print(f"SKIPPED: {sys.executable} cannot import unicorn: {e} (tools/setup.sh dos installs it)")
    sys.exit(77)

ORIGIN, RETURN, STACK = 0x100, 0x1000, 0x8000
EDGES = [0, 1, 2, 0xFFFF, 0x10000, 0x7FFF, 0x8000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF]


def assemble(source, nasm):
    text = open(source).read()
    body = text[text.index("__I4M:"):]
    with tempfile.TemporaryDirectory() as tmp:
        with open(f"{tmp}/m.asm", "w") as f:
            f.write(f"cpu 8086\nbits 16\norg {ORIGIN}\n{body}")
        subprocess.check_call([nasm, "-f", "bin", "-o", f"{tmp}/m.bin", f"{tmp}/m.asm"])
        return open(f"{tmp}/m.bin", "rb").read()


def main():
    code = assemble(sys.argv[1], sys.argv[2])
    mu = Uc(UC_ARCH_X86, UC_MODE_16)
    mu.mem_map(0, 0x10000)
    mu.mem_write(ORIGIN, code)
    rng = random.Random(1)
    cases = [(a, b) for a in EDGES for b in EDGES]
    cases += [(rng.getrandbits(32), rng.getrandbits(rng.choice([8, 16, 32]))) for _ in range(2000)]
    failures = []
    for a, b in cases:
        mu.reg_write(r.UC_X86_REG_SP, STACK)
        mu.mem_write(STACK, RETURN.to_bytes(2, "little"))
        for reg, value in ((r.UC_X86_REG_AX, a & 0xFFFF), (r.UC_X86_REG_DX, a >> 16),
                           (r.UC_X86_REG_BX, b & 0xFFFF), (r.UC_X86_REG_CX, b >> 16),
                           (r.UC_X86_REG_SI, 0x1234)):
            mu.reg_write(reg, value)
        mu.emu_start(ORIGIN, RETURN, count=100)
        got = mu.reg_read(r.UC_X86_REG_AX) | mu.reg_read(r.UC_X86_REG_DX) << 16
        kept = (mu.reg_read(r.UC_X86_REG_BX), mu.reg_read(r.UC_X86_REG_CX),
                mu.reg_read(r.UC_X86_REG_SI), mu.reg_read(r.UC_X86_REG_SP))
        if got != (a * b) & 0xFFFFFFFF or kept != (b & 0xFFFF, b >> 16, 0x1234, STACK + 2):
            failures.append(f"{a:#x} * {b:#x}: got {got:#x}, BX CX SI SP {kept}")
    for line in failures[:10]:
        print(line)
    print(f"{len(cases)} products, {len(failures)} wrong")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
