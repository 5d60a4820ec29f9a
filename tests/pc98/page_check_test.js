// The check in the browser against the check on the host: the release's
// page (PICKnnn.HTM), opened from a file:// address in headless Chromium
// with the network cut, runs its pick-sim (built for WebAssembly) on every
// example, every fixture and every case of tests/dos/check_real.py, each in
// a folder of its own files, and the host's pick-sim runs on the same
// folders. --check in English and Japanese, with a tail, --to-dos with its
// report and with the check of what it wrote: the status, both streams and
// every file written must be the same bytes.
//
//   node page_check_test.js --page PICK13.HTM --pick-sim PICK-SIM
//                           --pick-scenario PICK-SCENARIO
//
// Exit code 0 passed, 1 failed, 77 skipped (a piece missing).
"use strict";

const childProcess = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

const ROOT = path.resolve(__dirname, "..", "..");
const { missingPieces, withTimeout } = require(path.join(ROOT, "tools", "pc98", "pc98"));
const { openPage } = require(path.join(__dirname, "page_browser"));

// The environment COMMAND.COM gives pick, as the page gives its check.
const ENV = { COMSPEC: "C:\\COMMAND.COM" };

// A few files of the characters where two C libraries differ: NEC's row 13
// and the IBM extensions read back from Shift-JIS, the wave dash, UTF-8 with
// a byte order mark, and one that --to-dos refuses.
const MADE = {
  // The first entry runs on into the second: the finding quotes both titles.
  "sjis-marks": { "M.BAT": Buffer.from("PICK\r\nGOTO E\r\nREM \x87\x40\x87\x54 \x81\x60\x81\x7c \xfa\x40\xed\x40\r\n" +
                                       "ECHO A\r\nREM \x81\x5f\x81\x61\x81\x91\x81\x92\x81\xca\r\nGOTO E\r\n:E\r\n", "latin1") },
  "utf8-bom": { "U.BAT": Buffer.from("\ufeffPICK\nGOTO E\nREM \u2460 \uff5e \u00a5\nECHO A\nREM \u301c\nGOTO E\n:E\n") },
  "refused": { "R.BAT": Buffer.from("PICK\nREM \u2170\n") },
};

function args() {
  const o = {};
  for (let i = 2; i < process.argv.length; i += 2) o[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
  return o;
}

// name -> { file name -> bytes }: a folder for each example, fixture and case.
function folders(pickScenario) {
  const out = {};
  for (const dir of ["examples", path.join("tests", "fixtures")])
    for (const name of fs.readdirSync(path.join(ROOT, dir)).filter((n) => /\.bat$/i.test(n)).sort())
      out[`${dir}/${name}`] = { [name]: fs.readFileSync(path.join(ROOT, dir, name)) };
  const cases = fs.mkdtempSync(path.join(os.tmpdir(), "pick-page-check-"));
  try {
    const made = childProcess.spawnSync("python3", [path.join(ROOT, "tests", "dos", "check_real.py"), "files",
                                                    "--out", cases, "--pick-scenario", pickScenario],
                                        { encoding: "utf8", timeout: 60000 });
    if (made.status !== 0) throw new Error(`check_real.py files: ${made.stderr}`);
    for (const name of fs.readdirSync(cases).sort()) {
      const files = {};
      for (const f of fs.readdirSync(path.join(cases, name))) files[f] = fs.readFileSync(path.join(cases, name, f));
      out[`check_real/${name}`] = files;
    }
  } finally {
    fs.rmSync(cases, { recursive: true, force: true });
  }
  return { ...out, ...MADE };
}

// The batch file of a folder: the one named in check_real's way, or the only one.
function batchOf(files) {
  return files["X.BAT"] ? "X.BAT" : Object.keys(files)[0];
}

// pick-sim on the host, in a folder holding exactly these files.
function nativeRun(pickSim, argv, files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "pick-page-native-"));
  try {
    for (const [n, b] of Object.entries(files)) fs.writeFileSync(path.join(dir, n), b);
    const run = childProcess.spawnSync(pickSim, argv, { cwd: dir, env: ENV, timeout: 60000 });
    const written = {};
    for (const n of fs.readdirSync(dir)) written[n] = fs.readFileSync(path.join(dir, n)).toString("base64");
    return { status: run.status, stdout: run.stdout.toString("utf8"), stderr: run.stderr.toString("utf8"),
             files: written };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

function differences(what, browser, host) {
  const out = [];
  for (const key of ["status", "stdout", "stderr"])
    if (browser[key] !== host[key])
      out.push(`${what}: ${key}: browser ${JSON.stringify(browser[key])}, host ${JSON.stringify(host[key])}`);
  const names = new Set([...Object.keys(browser.files), ...Object.keys(host.files)]);
  for (const n of names)
    if (browser.files[n] !== host.files[n]) out.push(`${what}: the file ${n} differs (or one run has none)`);
  return out;
}

async function main() {
  const o = args();
  const missing = missingPieces() || [];
  for (const [name, file] of [["the page", o.page], ["pick-sim", o["pick-sim"]], ["pick-scenario", o["pick-scenario"]]])
    if (!file || !fs.existsSync(file)) missing.push(`${name} (${file})`);
  if (missing.length) {
    console.log(`SKIPPED: missing ${missing.join(", ")}`);
    return 77;
  }
  const pickSim = path.resolve(o["pick-sim"]);
  const all = folders(path.resolve(o["pick-scenario"]));
  const { browser, page, outside, errors } = await openPage(o.page);
  const failures = [];
  let runs = 0;
  try {
    for (const [name, files] of Object.entries(all)) {
      const batch = batchOf(files);
      const given = Object.fromEntries(Object.entries(files).map(([n, b]) => [n, b.toString("base64")]));
      for (const argv of [["--check", batch], ["--check", "--ja", batch],
                          ["--check", "--program", "C:\\PICK.EXE", "--tail", " -O -c 2", batch],
                          ["--to-dos", "OUT.BAT", "--report", "changes.json", batch],
                          ["--to-dos", "OUT.BAT", "--check", "--ja", batch]]) {
        const inBrowser = await withTimeout(page.evaluate(({ argv, given, env }) =>
            window.playground.pickSim(argv, given, env), { argv, given, env: ENV }), 30000, `${name}: ${argv.join(" ")}`);
        failures.push(...differences(`${name}: ${argv.join(" ")}`, inBrowser, nativeRun(pickSim, argv, files)));
        runs++;
      }
    }
    if (outside.length) failures.push(`requests beyond the file: ${outside.join(", ")}`);
    if (errors.length) failures.push(`page errors: ${errors.join("; ")}`);
  } finally {
    await browser.close().catch(() => {});
  }
  for (const f of failures) console.log("FAIL " + f);
  if (!failures.length)
    console.log(`page check: the browser's pick-sim and the host's agree on ${runs} runs over ` +
                `${Object.keys(all).length} folders`);
  return failures.length ? 1 : 0;
}

main().then((code) => process.exit(code), (e) => {
  console.log("FAIL " + (e.stack || e));
  process.exit(1);
});
