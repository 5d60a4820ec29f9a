// What several PC-9800 tests share: the Shift-JIS encoding of their
// fixtures' few characters, and the check for the pieces a run under
// MS-DOS 4.00's own COMMAND.COM needs.
"use strict";

const fs = require("fs");
const path = require("path");

// Shift-JIS by decoding every double-byte code once (Node has a Shift-JIS
// decoder, no encoder).
class TextEncoderSjis {
  constructor() {
    if (!TextEncoderSjis.table) {
      const table = new Map();
      const dec = new TextDecoder("shift_jis");
      for (let lead = 0x81; lead <= 0xfc; lead++) {
        if (lead > 0x9f && lead < 0xe0) continue;
        for (let second = 0x40; second <= 0xfc; second++) {
          if (second === 0x7f) continue;
          const ch = dec.decode(Buffer.from([lead, second]));
          if (ch.length === 1 && ch !== "\ufffd" && !table.has(ch)) table.set(ch, [lead, second]);
        }
      }
      for (let b = 0xa1; b <= 0xdf; b++) table.set(dec.decode(Buffer.from([b])), [b]);
      TextEncoderSjis.table = table;
    }
  }

  // The Shift-JIS bytes of text, as a Buffer; ASCII stays as it is.
  encode(text) {
    const out = [];
    for (const ch of text) {
      if (ch.charCodeAt(0) < 0x80) out.push(ch.charCodeAt(0));
      else if (TextEncoderSjis.table.has(ch)) out.push(...TextEncoderSjis.table.get(ch));
      else throw new Error(`no Shift-JIS code for "${ch}"`);
    }
    return Buffer.from(out);
  }
}

// What is missing for a run under COMMAND.COM 4.00: the emulator's pieces,
// DIR/bin/COMMAND.COM of args.msdos, and the files args names under keys;
// each as the words of a "SKIPPED: missing ..." line.
function missingForRealCommand(args, keys) {
  const { missingPieces } = require(path.join(__dirname, "..", "..", "tools", "pc98", "pc98"));
  const missing = missingPieces() || [];
  const command = args.msdos && path.join(args.msdos, "bin", "COMMAND.COM");
  if (!command || !fs.existsSync(command)) missing.push(`MS-DOS 4.00's COMMAND.COM (${command})`);
  for (const key of keys)
    if (!args[key] || !fs.existsSync(args[key])) missing.push(`--${key} ${args[key] || "(not given)"}`);
  return missing;
}

module.exports = { TextEncoderSjis, missingForRealCommand };
