// The PC-9800 tests' runner of one pick scenario (a batch file, a command
// tail, the keys pressed), as pick-scenario gives its facts
// (tests/scenario_tool.cc), run three ways: the real PICK.EXE on the
// emulated PC-9800 (tools/pc98), started by the DOS test host that stands in
// for COMMAND.COM; pick-sim on Linux with the same
// keys as the PC-98 delivers them; and pick-sim's console bytes replayed on
// the PC-98, which shows how the PC-98 console draws exactly what pick-sim
// drew. Each gives the 80x25 screen as text; the PC-98 runs also give the
// reverse-video runs of every row and PNG pictures.
"use strict";

const childProcess = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

const PC98 = path.join(__dirname, "..", "..", "tools", "pc98");
const { KEY } = require(path.join(PC98, "pc98"));
const { decodeDump } = require(path.join(PC98, "screen"));
const { encodePng } = require(path.join(PC98, "png"));
const host = require(path.join(PC98, "host"));
const { assemble } = host;

// The PC-98's own keys that the tests press, and the codes each delivers
// to INT 21h 06h (the machine-keys check holds the machine to these but the
// ROLL keys): the cursor keys give the Ctrl+K/J/H/L codes, not a PC/AT's
// extended keys; f1 to f10, INS and DEL send ESC and a letter at once; ROLL
// UP and ROLL DOWN send Ctrl+N and Ctrl+P only while pick's menu runs.
const KEYS = {
  up: { js: KEY.up, codes: [0x0b] },
  down: { js: KEY.down, codes: [0x0a] },
  left: { js: KEY.left, codes: [0x08] },
  right: { js: KEY.right, codes: [0x0c] },
  enter: { js: KEY.enter, codes: [0x0d] },
  escape: { js: KEY.escape, codes: [0x1b] },
  space: { js: KEY.space, codes: [0x20] },
  ...Object.fromEntries([..."STUVWEJPQZ"].map((letter, i) =>
      [`f${i + 1}`, { js: KEY[`f${i + 1}`], codes: [0x1b, letter.charCodeAt(0)] }])),
  insert: { js: KEY.insert, codes: [0x1b, 0x50] },
  delete: { js: KEY.delete, codes: [0x1b, 0x44] },
  rollUp: { js: KEY.rollUp, codes: [0x0e], silentByDefault: true },
  rollDown: { js: KEY.rollDown, codes: [0x10], silentByDefault: true },
};

// The keys of a key script, each the list of its codes (the bytes that
// arrive together). pick-sim defines the key-script language (--keys) and
// prints a script's codes with --key-codes, '+' within a key.
function keyScriptCodes(script, pickSim) {
  if (!script || !script.length || !script.replace(/,/g, " ").trim()) return [];
  if (!pickSim) throw new Error(`key script "${script}": reading it needs pick-sim`);
  const run = childProcess.spawnSync(pickSim, ["--key-codes", script], { timeout: 30000, encoding: "latin1" });
  if (run.error) throw new Error(`pick-sim: ${run.error.message}`);
  if (run.status !== 0) throw new Error(run.stderr.trim());
  return run.stdout.trim().split(/\s+/).filter((k) => k)
      .map((k) => k.split("+").map((h) => parseInt(h, 16)));
}

// The PC-98 keys that deliver the keys of a key script, in order.
function pc98Keys(script, pickSim) {
  return keyScriptCodes(script, pickSim).map((codes) => {
    const name = Object.keys(KEYS).find((k) => KEYS[k].codes.join() === codes.join());
    if (!name) {
      const hex = codes.map((c) => c.toString(16).padStart(2, "0").toUpperCase()).join("+");
      throw new Error(`key script "${script}": no PC-98 key here delivers ${hex}`);
    }
    return KEYS[name].js;
  });
}

// Assembles the DOS helpers once per process, into a cache folder of its own.
let helpers = null;
function dosHelpers() {
  if (helpers) return helpers;
  helpers = { "VRAMDUMP.COM": assemble("vramdump.asm"),
              "REPLAY.COM": assemble(path.join(__dirname, "replay.asm")) };
  return helpers;
}

// The [cpu] section that makes the machine an 8086 or 80286 model.
function cpuConf(cpu) {
  return cpu ? `[cpu]\ncputype=${cpu}\n` : "";
}

// Runs the scenario on the PC-9800.
//   scenario: its facts (scenarioFacts): the batch file and its name, the
//             test host's control file for keys typed on the keyboard, the
//             keys (a key script of keys the PC-98 has); and still: true to
//             keep a picture of the menu before the keys
//   where:    { pickExe, host } host paths of PICK.EXE and of the test host
//             (its .asm source, assembled here, or a built .COM); pickSim:
//             pick-sim, which reads the key script; cpu: the emulated
//             processor (DOSBox-X's cputype: "8086", "286"; the default is
//             the emulator's own, a 386 or later); around: { files, before,
//             after, collect }: more files, commands run before and after
//             pick, and files of theirs to read back
// Resolves with { exitCode, batchPosition, console, stdout, stderr, files
// (the collected ones), screen (decodeDump's result), png, stillPng,
// seconds }.
async function runOnPc98(pc98, scenario, where) {
  const batchName = scenario.batch_name;
  const batch = Buffer.from(scenario.batch, "latin1");
  const job = host.job({
    control: Buffer.from(scenario.keyboard_control, "latin1"),
    hostCom: where.host.endsWith(".asm") ? assemble(where.host) : fs.readFileSync(where.host),
    wrapperCom: assemble("pc98host.asm"),
    pickExe: where.pickExe,
  });
  const around = where.around || {};
  const files = { ...dosHelpers(), ...(around.files || {}), ...job.files, [batchName]: batch };
  const result = await pc98.run({
    files,
    // CLS gives the screen that pick-sim starts from: blank, cursor home.
    autoexec: [...(around.before || []), "cls", "VRAMDUMP READY.VRM", ...job.commands,
               ...(around.after || []), "VRAMDUMP SCREEN.VRM"],
    ready: "READY.VRM",
    still: scenario.still ? { minMs: 1200, stillMs: 600 } : null,
    keys: pc98Keys(scenario.keys, where.pickSim),
    done: "SCREEN.VRM",
    doneAbout: "PICK.EXE and the test host to end",
    collect: ["SCREEN.VRM", ...job.reports, ...(around.collect || [])],
    timeoutMs: scenario.timeoutMs || 60000,
    extraConf: cpuConf(where.cpu),
  });
  const report = job.read(result.files);
  const png = (fr) => fr && encodePng(fr.width, fr.height, fr.rgb);
  return {
    ...report,
    files: result.files,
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

// Runs the scenario (its facts) through pick-sim, with the options its plain
// run has, in a folder that holds the batch file under its name. Resolves
// with { exitCode, batchPosition, rows, console } where rows are the 25 rows
// of --screen and console the raw console bytes.
function runOnSim(scenario, pickSim) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "pick-pc98-sim-"));
  try {
    const report = path.join(dir, "report.json");
    const screenFile = path.join(dir, "screen.txt");
    const consoleFile = path.join(dir, "console.bin");
    fs.writeFileSync(path.join(dir, scenario.batch_name), Buffer.from(scenario.batch, "latin1"));
    const args = ["--report", report, "--screen", screenFile, "--console", consoleFile,
                  ...scenario.modes.plain.pick_sim_options];
    // pick-sim takes the environment from its process: the PC-98 run's.
    const run = childProcess.spawnSync(pickSim, args, { cwd: dir, timeout: 30000, encoding: "latin1",
                                                        env: host.ENVIRONMENT });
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

module.exports = { KEYS, keyScriptCodes, pc98Keys, runOnPc98, runOnSim, replayOnPc98 };
