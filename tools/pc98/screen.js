// Turns a dump of the PC-9800's text memory (VRAMDUMP.COM's file: 2000
// character words from A000h, then 2000 attribute words from A200h) into
// rows of text and the reverse-video runs of each row.
//
// How DOSBox-X fills the character words, seen by printing known Shift-JIS
// through INT 29h: a one-byte character is its code in the low byte with 0 in
// the high byte; a double-byte character fills two cells with the same word,
// low byte = first JIS byte - 20h, high byte = second JIS byte (the real
// machine marks the right half with bit 7 of the low byte; both forms are
// read). An attribute's low byte holds bit 0 "shown", bit 1 blink, bit 2
// reverse, bit 3 underline and the colour in bits 5-7 (G, R, B from the top).
"use strict";

const COLUMNS = 80;
const ROWS = 25;
const CELLS = COLUMNS * ROWS;
const DUMP_BYTES = CELLS * 4;

const ATTR_REVERSE = 0x04;
const COLOURS = ["black", "blue", "red", "magenta", "green", "cyan", "yellow", "white"];

const sjis = new TextDecoder("shift_jis");

// JIS X 0208 row and cell bytes (21h-7Eh each) to the Shift-JIS pair.
function jisToSjis(j1, j2) {
  const s1 = ((j1 + 1) >> 1) + (j1 <= 0x5e ? 0x70 : 0xb0);
  const s2 = j2 + (j1 & 1 ? (j2 >= 0x60 ? 0x20 : 0x1f) : 0x7e);
  return [s1, s2];
}

// Decodes one dump. Returns
//   rows:    25 strings of text, each exactly as the cells show it (a blank
//            cell is a space, a double-byte character stands for two cells)
//   sjis:    the same rows as Shift-JIS bytes (Buffers), 80 columns each
//   reverse: per row, the runs of reverse-video cells as [first, last],
//            columns counted from 1
//   attrs:   the 2000 attribute bytes
function decodeDump(dump) {
  if (!dump || dump.length !== DUMP_BYTES)
    throw new Error(`text memory dump: expected ${DUMP_BYTES} bytes, got ${dump ? dump.length : "none"}`);
  const word = (i) => dump[i * 2] | (dump[i * 2 + 1] << 8);
  const attr = (i) => dump[CELLS * 2 + i * 2];
  const rows = [];
  const sjisRows = [];
  const reverse = [];
  const attrs = Buffer.alloc(CELLS);
  for (let i = 0; i < CELLS; i++) attrs[i] = attr(i);
  for (let r = 0; r < ROWS; r++) {
    const bytes = [];
    for (let c = 0; c < COLUMNS; c++) {
      const w = word(r * COLUMNS + c);
      const lo = w & 0xff;
      const hi = w >> 8;
      if (hi === 0) {
        bytes.push(lo === 0 ? 0x20 : lo);
        continue;
      }
      const j1 = (lo & 0x7f) + 0x20;
      const next = c + 1 < COLUMNS ? word(r * COLUMNS + c + 1) : -1;
      const isRightHalf = next === w || next === (w | 0x80);
      if (j1 >= 0x21 && j1 <= 0x7e && hi >= 0x21 && hi <= 0x7e && isRightHalf && !(lo & 0x80)) {
        bytes.push(...jisToSjis(j1, hi));
        c++;
      } else {
        // Half of a double-byte character whose other half was written over.
        bytes.push(0x3f);
      }
    }
    sjisRows.push(Buffer.from(bytes));
    rows.push(sjis.decode(Buffer.from(bytes)));
    const runs = [];
    for (let c = 0; c < COLUMNS; c++) {
      if (!(attrs[r * COLUMNS + c] & ATTR_REVERSE)) continue;
      const first = c;
      while (c + 1 < COLUMNS && attrs[r * COLUMNS + c + 1] & ATTR_REVERSE) c++;
      runs.push([first + 1, c + 1]);
    }
    reverse.push(runs);
  }
  return { rows, sjis: sjisRows, reverse, attrs };
}

// The colour name and flags of the cell at row, column (both from 1).
function cellAttr(screen, row, column) {
  const a = screen.attrs[(row - 1) * COLUMNS + column - 1];
  return {
    colour: COLOURS[((a >> 5) & 1) | (((a >> 6) & 1) << 1) | (((a >> 7) & 1) << 2)],
    reverse: !!(a & ATTR_REVERSE),
    shown: !!(a & 1),
  };
}

module.exports = { decodeDump, cellAttr, jisToSjis, COLUMNS, ROWS, DUMP_BYTES };
