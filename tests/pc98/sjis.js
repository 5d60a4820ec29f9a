// Shift-JIS encoding for the few characters of the PC-9800 tests' fixtures,
// by decoding every double-byte code once (Node has a Shift-JIS decoder, no
// encoder).
"use strict";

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

module.exports = { TextEncoderSjis };
