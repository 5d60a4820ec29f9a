#!/usr/bin/env python3
"""Writes an LHA archive as LHA for MS-DOS reads it: header level 0, plain
names, each member packed with -lh5- (an 8 KiB sliding window, matches of 3
to 256 bytes, Huffman codes sent per block), or stored as -lh0- when packing
would not make it smaller. Python alone: the one archiver in Debian that
writes LZH needs a Java run-time.

    write_archive(path, [(name, data, mtime), ...])   # name: "PICK.EXE", "386/PICK.EXE"
"""

import heapq
import struct
import time

WINDOW = 8192            # -lh5-: a 13-bit dictionary
MAX_MATCH = 256
THRESHOLD = 3            # the shortest match
NC = 255 + MAX_MATCH + 2 - THRESHOLD   # literals and match lengths: 510 codes
CBIT = 9
NP = 14                  # position classes: the bit length of distance - 1
PBIT = 4
NT = 19                  # the codes that send the code lengths
TBIT = 5
MAX_BITS = 16
BLOCK_CODES = 16384      # codes per block, at most 65535
CHAIN = 128              # match candidates looked at, at most, for one place


def crc16_step(crc):
    """One byte's worth of shifts of the CRC-16 of LHA (reflected
    polynomial 0xA001)."""
    for _ in range(8):
        crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


CRC16_TABLE = [crc16_step(b) for b in range(256)]


def crc16(data):
    """CRC-16 of LHA, starting at 0, a byte at a time through the table."""
    crc = 0
    for b in data:
        crc = (crc >> 8) ^ CRC16_TABLE[(crc ^ b) & 0xFF]
    return crc


class Bits:
    """Bits written from the most significant one of each value."""

    def __init__(self):
        self.out = bytearray()
        self.value = 0
        self.count = 0

    def put(self, n, value):
        self.value = (self.value << n) | (value & ((1 << n) - 1))
        self.count += n
        while self.count >= 8:
            self.count -= 8
            self.out.append((self.value >> self.count) & 0xFF)
        self.value &= (1 << self.count) - 1

    def finish(self):
        if self.count:
            self.out.append((self.value << (8 - self.count)) & 0xFF)
        self.value = self.count = 0
        return bytes(self.out)


def code_lengths(freq):
    """Huffman code lengths of at most MAX_BITS for the symbols of freq that
    occur; a complete code, as the decoder's tables need. None when fewer
    than two symbols occur."""
    used = [s for s, f in enumerate(freq) if f]
    if len(used) < 2:
        return None
    heap = [(freq[s], s, (s,)) for s in used]
    heapq.heapify(heap)
    depth = [0] * len(freq)
    serial = len(freq)
    while len(heap) > 1:
        f1, _, a = heapq.heappop(heap)
        f2, _, b = heapq.heappop(heap)
        for s in a + b:
            depth[s] += 1
        heapq.heappush(heap, (f1 + f2, serial, a + b))
        serial += 1
    # Too long codes: the count of each length moved up until the code is
    # complete again, then the lengths handed out, the rarest symbols the
    # longest.
    counts = [0] * (MAX_BITS + 1)
    for s in used:
        counts[min(depth[s], MAX_BITS)] += 1
    total = sum(counts[i] << (MAX_BITS - i) for i in range(1, MAX_BITS + 1))
    while total != 1 << MAX_BITS:
        counts[MAX_BITS] -= 1
        for i in range(MAX_BITS - 1, 0, -1):
            if counts[i]:
                counts[i] -= 1
                counts[i + 1] += 2
                break
        total -= 1
    lengths = [0] * len(freq)
    rarest_first = sorted(used, key=lambda s: (freq[s], -depth[s], s))
    at = 0
    for length in range(MAX_BITS, 0, -1):
        for _ in range(counts[length]):
            lengths[rarest_first[at]] = length
            at += 1
    return lengths


def canonical_codes(lengths):
    """The codes of LHA's tables: by length, then by symbol."""
    start = [0] * (MAX_BITS + 2)
    for length in range(1, MAX_BITS + 1):
        start[length + 1] = (start[length] + lengths.count(length)) << 1
    codes = [0] * len(lengths)
    for s, length in enumerate(lengths):
        if length:
            codes[s] = start[length]
            start[length] += 1
    return codes


def matches(data):
    """LZSS: literals (byte, None) and matches (length, distance)."""
    heads = {}
    previous = [-1] * len(data)
    i, n = 0, len(data)
    out = []

    def insert(at):
        if at + THRESHOLD <= n:
            key = data[at:at + THRESHOLD]
            previous[at] = heads.get(key, -1)
            heads[key] = at

    while i < n:
        best, best_at = 0, 0
        if i + THRESHOLD <= n:
            candidate = heads.get(data[i:i + THRESHOLD], -1)
            limit = min(MAX_MATCH, n - i)
            tries = CHAIN
            while candidate >= 0 and i - candidate <= WINDOW and tries:
                tries -= 1
                # Only a candidate that matches one byte further can be longer.
                if data[candidate + best] == data[i + best]:
                    length = 0
                    while length < limit and data[candidate + length] == data[i + length]:
                        length += 1
                    if length > best:
                        best, best_at = length, candidate
                        if length == limit:
                            break
                candidate = previous[candidate]
        if best >= THRESHOLD:
            out.append((best, i - best_at))
            for at in range(i, i + best):
                insert(at)
            i += best
        else:
            out.append((data[i], None))
            insert(i)
            i += 1
    return out


def send_pt_lengths(bits, lengths, nbit, special):
    n = len(lengths)
    while n and lengths[n - 1] == 0:
        n -= 1
    bits.put(nbit, n)
    i = 0
    while i < n:
        k = lengths[i]
        i += 1
        if k <= 6:
            bits.put(3, k)
        else:
            bits.put(k - 3, (1 << (k - 3)) - 2)
        if i == special:
            while i < 6 and lengths[i] == 0:
                i += 1
            bits.put(2, (i - 3) & 3)


def runs_of_c_lengths(c_len):
    """The code-length codes that send c_len: 0 one blank, 1 three to 18
    blanks (4 more bits), 2 twenty or more (9 more bits), k + 2 length k."""
    n = len(c_len)
    while n and c_len[n - 1] == 0:
        n -= 1
    out, i = [], 0
    while i < n:
        k = c_len[i]
        i += 1
        if k:
            out.append((k + 2, None))
            continue
        count = 1
        while i < n and c_len[i] == 0:
            i += 1
            count += 1
        if count <= 2:
            out += [(0, None)] * count
        elif count <= 18:
            out.append((1, (4, count - 3)))
        elif count == 19:
            out += [(0, None), (1, (4, 15))]
        else:
            out.append((2, (CBIT, count - 20)))
    return n, out


def send_block(bits, codes):
    c_freq = [0] * NC
    p_freq = [0] * NP
    for value, distance in codes:
        if distance is None:
            c_freq[value] += 1
        else:
            c_freq[value - THRESHOLD + 256] += 1
            p_freq[(distance - 1).bit_length()] += 1
    bits.put(16, len(codes))

    c_len = code_lengths(c_freq)
    if c_len is None:  # one code only: sent as itself, with no bits a use
        only = next(s for s, f in enumerate(c_freq) if f)
        bits.put(TBIT, 0)
        bits.put(TBIT, 0)
        bits.put(CBIT, 0)
        bits.put(CBIT, only)
        c_len, c_code = [0] * NC, [0] * NC
    else:
        c_code = canonical_codes(c_len)
        n, runs = runs_of_c_lengths(c_len)
        t_freq = [0] * NT
        for t, _ in runs:
            t_freq[t] += 1
        t_len = code_lengths(t_freq)
        if t_len is None:
            only = next(s for s, f in enumerate(t_freq) if f)
            bits.put(TBIT, 0)
            bits.put(TBIT, only)
            t_len, t_code = [0] * NT, [0] * NT
        else:
            t_code = canonical_codes(t_len)
            send_pt_lengths(bits, t_len, TBIT, 3)
        bits.put(CBIT, n)
        for t, extra in runs:
            bits.put(t_len[t], t_code[t])
            if extra:
                bits.put(*extra)

    p_len = code_lengths(p_freq)
    if p_len is None:
        only = next((s for s, f in enumerate(p_freq) if f), 0)
        bits.put(PBIT, 0)
        bits.put(PBIT, only)
        p_len, p_code = [0] * NP, [0] * NP
    else:
        p_code = canonical_codes(p_len)
        send_pt_lengths(bits, p_len, PBIT, -1)

    for value, distance in codes:
        if distance is None:
            bits.put(c_len[value], c_code[value])
            continue
        c = value - THRESHOLD + 256
        bits.put(c_len[c], c_code[c])
        p = distance - 1
        klass = p.bit_length()
        bits.put(p_len[klass], p_code[klass])
        if klass > 1:
            bits.put(klass - 1, p)


def lh5(data):
    codes = matches(data)
    bits = Bits()
    for at in range(0, len(codes), BLOCK_CODES):
        send_block(bits, codes[at:at + BLOCK_CODES])
    # A stream that ends on a byte's edge gets a byte of padding: a decoder
    # that reads ahead (jlha's does) loses the last code without it.
    if bits.count == 0:
        bits.put(8, 0)
    return bits.finish()


def dos_stamp(mtime):
    """The DOS time and date of a moment, in local time as DOS keeps it."""
    t = time.localtime(mtime)
    year = min(max(t.tm_year, 1980), 2107)
    return (t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec // 2,
            (year - 1980) << 9 | t.tm_mon << 5 | t.tm_mday)


def member(name, data, mtime):
    """One member: its level-0 header and its packed bytes."""
    packed, method = lh5(data) if data else b"", b"-lh5-"
    if not data or len(packed) >= len(data):
        packed, method = data, b"-lh0-"
    raw_name = name.replace("/", "\\").encode("ascii")  # a folder as DOS writes it
    clock, date = dos_stamp(mtime)
    body = (method + struct.pack("<IIHHBBB", len(packed), len(data), clock, date, 0x20, 0,
                                 len(raw_name))
            + raw_name + struct.pack("<H", crc16(data)))
    return bytes([len(body), sum(body) & 0xFF]) + body + packed


def write_archive(path, members):
    with open(path, "wb") as f:
        for name, data, mtime in members:
            f.write(member(name, data, mtime))
        f.write(b"\0")
