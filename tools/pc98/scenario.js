// One pick scenario (a batch file, a command tail, the keys pressed) run
// three ways: the real PICK.EXE on the emulated PC-9800, started by the DOS
// test host that stands in for COMMAND.COM; pick-sim on Linux with the same
// keys as the PC-98 delivers them; and pick-sim's console bytes replayed on
// the PC-98, which shows how the PC-98 console draws exactly what pick-sim
// drew. Each gives the 80x25 screen as text; the PC-98 runs also give the
// reverse-video runs of every row and PNG pictures.
"use strict";

const childProcess = require("child_process");
const crypto = require("crypto");
const fs = require("fs");
const os = require("os");
const path = require("path");

const { KEY, Pc98Error } = require("./pc98");
const { decodeDump } = require("./screen");
const { encodePng } = require("./png");
const host = require("./host");

const HERE = __dirname;
const ROOT = path.resolve(HERE, "..", "..");

// The PC-98's cursor keys reach INT 21h 06h as the Ctrl+K/J/H/L codes;
// pick-sim is told those codes, not its PC/AT extended keys.
const KEYS = {
  up: { js: KEY.up, sim: "^K" },
  down: { js: KEY.down, sim: "^J" },
  left: { js: KEY.left, sim: "^H" },
  right: { js: KEY.right, sim: "^L" },
  enter: { js: KEY.enter, sim: "Enter" },
  escape: { js: KEY.escape, sim: "Esc" },
  space: { js: KEY.space, sim: "Space" },
};

function keyCodes(keys, side) {
  return keys.map((k) => {
    if (!KEYS[k]) throw new Error(`unknown key "${k}" (known: ${Object.keys(KEYS).join(", ")})`);
    return KEYS[k][side];
  });
}

// Assembles the DOS helpers once per process, into a cache folder of its own.
let helpers = null;
function dosHelpers() {
  if (helpers) return helpers;
  helpers = { "VRAMDUMP.COM": assemble("vramdump.asm"), "REPLAY.COM": assemble("replay.asm") };
  return helpers;
}

// The .COM that nasm makes of tools/pc98/source, cached by the source's hash.
function assemble(source) {
  const text = fs.readFileSync(path.join(HERE, source));
  const digest = crypto.createHash("sha1").update(text).digest("hex").slice(0, 12);
  const dir = path.join(os.tmpdir(), `pick-pc98-${process.getuid ? process.getuid() : 0}`);
  const out = path.join(dir, `${path.basename(source, ".asm")}-${digest}.com`);
  if (!fs.existsSync(out)) {
    fs.mkdirSync(dir, { recursive: true });
    const tmp = `${out}.${process.pid}`;
    try {
      childProcess.execFileSync("nasm", ["-f", "bin", "-o", tmp, path.join(HERE, source)],
                                { stdio: ["ignore", "ignore", "pipe"], timeout: 30000 });
    } catch (e) {
      throw new Pc98Error(`assembling ${source} with nasm failed: ${e.stderr || e.message}`);
    }
    fs.renameSync(tmp, out);
  }
  return fs.readFileSync(out);
}

// The DOS name of a host file: its base name in capitals, which must be 8.3.
function dosName(file) {
  const name = path.basename(file).toUpperCase();
  if (!/^[A-Z0-9_\-]{1,8}(\.[A-Z0-9_\-]{1,3})?$/.test(name))
    throw new Error(`${file}: the name does not fit DOS (8.3)`);
  return name;
}

// Runs the scenario on the PC-9800.
//   scenario: { batch: host path, tail: pick's command tail, keys: [names],
//               still: true to keep a picture of the menu before the keys }
//   where:    { pickExe, host } host paths of PICK.EXE and the test host
// Resolves with { exitCode, batchPosition, screen (decodeDump's result),
// png, stillPng, seconds }.
async function runOnPc98(pc98, scenario, where) {
  const batchName = dosName(scenario.batch);
  const job = host.job({
    batchName,
    tail: scenario.tail || "",
    hostExe: where.host,
    pickExe: where.pickExe,
  });
  const files = {
    ...dosHelpers(),
    ...job.files,
    [batchName]: fs.readFileSync(scenario.batch),
  };
  const keys = keyCodes(scenario.keys || [], "js");
  const result = await pc98.run({
    files,
    // CLS gives the screen that pick-sim starts from: blank, cursor home.
    autoexec: ["cls", "VRAMDUMP READY.VRM", ...job.commands, "VRAMDUMP SCREEN.VRM"],
    ready: "READY.VRM",
    still: scenario.still ? { minMs: 1200, stillMs: 600 } : null,
    keys,
    done: "SCREEN.VRM",
    collect: ["SCREEN.VRM", ...job.reports],
    timeoutMs: scenario.timeoutMs || 60000,
  });
  const report = job.read(result.files);
  const png = (fr) => fr && encodePng(fr.width, fr.height, fr.rgb);
  return {
    exitCode: report.exitCode,
    batchPosition: report.batchPosition,
    screen: decodeDump(result.files["SCREEN.VRM"]),
    png: png(result.frame),
    stillPng: png(result.stillFrame),
    seconds: result.seconds,
  };
}

// Replays console bytes on the PC-9800, from the screen that CLS leaves.
// Resolves with { screen, png, seconds }.
async function replayOnPc98(pc98, consoleBytes, timeoutMs) {
  const result = await pc98.run({
    files: { ...dosHelpers(), "CONSOLE.BIN": consoleBytes },
    autoexec: ["cls", "REPLAY CONSOLE.BIN", "VRAMDUMP SCREEN.VRM"],
    done: "SCREEN.VRM",
    timeoutMs: timeoutMs || 40000,
  });
  return {
    screen: decodeDump(result.files["SCREEN.VRM"]),
    png: result.frame && encodePng(result.frame.width, result.frame.height, result.frame.rgb),
    seconds: result.seconds,
  };
}

// Runs the scenario through pick-sim. Resolves with { exitCode,
// batchPosition, rows, console } where rows are the 25 rows of --screen and
// console the raw console bytes.
function runOnSim(scenario, pickSim) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "pick-pc98-sim-"));
  try {
    const report = path.join(dir, "report.json");
    const screenFile = path.join(dir, "screen.txt");
    const consoleFile = path.join(dir, "console.bin");
    const args = ["--keys", keyCodes(scenario.keys || [], "sim").join(" "),
                  "--report", report, "--screen", screenFile, "--console", consoleFile,
                  "--program", "C:\\PICK.EXE", scenario.batch];
    if (scenario.tail) args.push(...scenario.tail.split(" ").filter(Boolean));
    const run = childProcess.spawnSync(pickSim, args, { timeout: 30000, encoding: "latin1" });
    if (run.error) throw new Error(`pick-sim: ${run.error.message}`);
    if (!fs.existsSync(report))
      throw new Error(`pick-sim wrote no report (status ${run.status}): ${run.stderr}`);
    const json = JSON.parse(fs.readFileSync(report, "utf8"));
    const rows = fs.readFileSync(screenFile, "utf8").split("\n").slice(0, 25);
    return { exitCode: json.exit_code, batchPosition: json.batch_position, rows,
             console: fs.readFileSync(consoleFile) };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

module.exports = { KEYS, runOnPc98, runOnSim, replayOnPc98, dosName, assemble, ROOT };
