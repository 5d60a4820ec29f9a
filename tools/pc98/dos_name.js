// The DOS name (8.3, in upper case) made of a file's name: its folders
// dropped, every character DOS takes badly removed, the stem cut to 8 and
// the extension to 3 (pc98-nihongo.bat becomes PC98NIHO.BAT). The runners
// and the playground's page (which tools/playground_page.js gives this
// file) both name files so.
"use strict";

function dosName(file) {
  const base = String(file).replace(/^.*[\\/]/, "").toUpperCase();
  const dot = base.lastIndexOf(".");
  const clean = (t, n) => t.replace(/[^A-Z0-9_]/g, "").slice(0, n);
  const stem = clean(dot < 0 ? base : base.slice(0, dot), 8);
  const ext = dot < 0 ? "" : clean(base.slice(dot + 1), 3);
  if (!stem) throw new Error(`${file}: no DOS name can be made of it`);
  return ext ? `${stem}.${ext}` : stem;
}

if (typeof window === "undefined") module.exports = { dosName };
