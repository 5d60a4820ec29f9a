// Exit status 0 when node_modules holds exactly what package-lock.json
// locks (each package's version and integrity in npm's own record of the
// install, and its package.json there), 1 otherwise. tools/test.sh runs
// `npm ci` only when this says 1, so a second run needs no network.
"use strict";

const fs = require("fs");
const path = require("path");

function readJson(file) {
  try {
    return JSON.parse(fs.readFileSync(file, "utf8"));
  } catch (e) {
    return null;
  }
}

function installedMatchesLock(dir) {
  const lock = readJson(path.join(dir, "package-lock.json"));
  const record = readJson(path.join(dir, "node_modules", ".package-lock.json"));
  if (!lock || !record || !lock.packages || !record.packages) return false;
  const locked = Object.keys(lock.packages).filter((key) => key !== "");
  if (locked.length !== Object.keys(record.packages).length) return false;
  return locked.every((key) => {
    const want = lock.packages[key];
    const got = record.packages[key];
    const manifest = readJson(path.join(dir, key, "package.json"));
    return got && got.version === want.version && got.integrity === want.integrity &&
        manifest && manifest.version === want.version;
  });
}

process.exit(installedMatchesLock(__dirname) ? 0 : 1);
