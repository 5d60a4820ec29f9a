// pick on the emulated PC-9800 under MS-DOS 4.00's own COMMAND.COM instead
// of the DOS test host: DOSBox-X reports DOS 3.30, COMMAND.COM /C runs a
// menu batch file, the PC-98's cursor keys choose an entry, and the batch
// file goes on at the chosen line. RIG.COM (tools/dos/rig.asm) keeps
// the interpreter's standard output, standard error and pick's console
// output; the text memory is dumped when the interpreter has ended. The run
// must agree with pick-sim on the DOS 3.30 block: the line the batch file
// went on with, the exit code, the console bytes and the screen.
//
//   node tests/pc98/real_command_test.js --pick-exe F --pick-sim F --msdos DIR
//                                        [--cpu 8086] [--out DIR]
//
// Exit status 0 when the run passed, 1 when it failed, 77 when the
// emulator's pieces or the MS-DOS 4.00 files (DIR/bin/COMMAND.COM) are
// missing.
"use strict";

const childProcess = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

const ROOT = path.resolve(__dirname, "..", "..");
const TOOLS = path.join(ROOT, "tools", "pc98");
const SKIP = 77;
const { missingForRealCommand } = require("./fixtures");

// "CALL MARK tag" appends "tag N" to LOG.TXT, N the exit code that IF
// ERRORLEVEL sees (20 numbers a line: a command line holds 127 bytes).
function markBatch() {
  const lines = ["@ECHO OFF", "SET EL="];
  for (let first = 0; first < 256; first += 20) {
    const numbers = [];
    for (let n = first; n < Math.min(first + 20, 256); n++) numbers.push(n);
    lines.push(`FOR %%E IN (${numbers.join(" ")}) DO IF ERRORLEVEL %%E SET EL=%%E`);
  }
  lines.push("ECHO %1 %EL%>>LOG.TXT", "SET EL=");
  return dosText(lines);
}

function dosText(lines) {
  return Buffer.from(lines.map((l) => l + "\r\n").join(""), "latin1");
}

// The PC-98's cursor key Down delivers 0Ah (^J), not a PC/AT extended key.
const KEYS = "^J Enter";
const MENU = dosText([
  "@ECHO OFF",
  "VRAMDUMP READY.VRM",
  "PICK",
  "CALL MARK after",
  "GOTO END",
  "REM alpha",
  "CALL MARK alpha",
  "GOTO END",
  "REM beta",
  "CALL MARK beta",
  "GOTO END",
  "REM gamma",
  "CALL MARK gamma",
  ":END",
]);
const LOG = "beta 0\r\n";

function parseArgs(argv) {
  const args = {};
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (["--pick-exe", "--pick-sim", "--msdos", "--out"].includes(a)) args[a.slice(2)] = path.resolve(argv[++i]);
    else if (a === "--cpu") args.cpu = argv[++i];
    else throw new Error(`unknown argument ${a}`);
  }
  return args;
}

// pick-sim with the same batch file and keys, on the DOS 3.30 block.
function runOnSim(pickSim) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "pick-real98-"));
  try {
    fs.writeFileSync(path.join(dir, "X.BAT"), MENU);
    const run = childProcess.spawnSync(pickSim, [
      "--dos", "3", "--dos330-block", "--keys", KEYS, "--report", "report.json",
      "--screen", "screen.txt", "--console", "console.bin", "--", "X.BAT"],
    { cwd: dir, timeout: 30000, env: {} });
    if (run.error) throw new Error(`pick-sim: ${run.error.message}`);
    const report = JSON.parse(fs.readFileSync(path.join(dir, "report.json"), "utf8"));
    return { report, stdout: run.stdout, stderr: run.stderr,
             rows: fs.readFileSync(path.join(dir, "screen.txt"), "utf8").split("\n").slice(0, 25),
             console: fs.readFileSync(path.join(dir, "console.bin")) };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  const missing = missingForRealCommand(args, ["pick-exe", "pick-sim"]);
  if (missing.length) {
    console.log(`SKIPPED: missing ${missing.join(", ")}`);
    return SKIP;
  }
  const { Pc98 } = require(path.join(TOOLS, "pc98"));
  const { assemble } = require(path.join(TOOLS, "host"));
  const { pc98Keys } = require("./scenario");
  const { decodeDump } = require(path.join(TOOLS, "screen"));
  const sim = runOnSim(args["pick-sim"]);
  const pc98 = await Pc98.launch();
  const problems = [];
  let r;
  try {
    r = await pc98.run({
      files: {
        "COMMAND.COM": fs.readFileSync(path.join(args.msdos, "bin", "COMMAND.COM")),
        "PICK.EXE": fs.readFileSync(args["pick-exe"]),
        "RIG.COM": assemble(path.join(ROOT, "tools", "dos", "rig.asm")),
        "VRAMDUMP.COM": assemble("vramdump.asm"), "MARK.BAT": markBatch(), "X.BAT": MENU,
      },
      // COMMAND.COM inherits the environment only when no directory for
      // COMSPEC is named on its command line: COMSPEC names it here.
      autoexec: ["ver set 3 30", "SET COMSPEC=C:\\COMMAND.COM", "cls",
                 "RIG R C:\\COMMAND.COM /E:2048 /C X.BAT", "VRAMDUMP SCREEN.VRM"],
      ready: "READY.VRM",
      keys: pc98Keys(KEYS, args["pick-sim"]),
      done: "SCREEN.VRM",
      doneAbout: "COMMAND.COM to end",
      collect: ["SCREEN.VRM", "LOG.TXT", "STDOUT.TXT", "STDERR.TXT", "CONSOLE.BIN"],
      timeoutMs: 60000,
      extraConf: args.cpu ? `[cpu]\ncputype=${args.cpu}\n` : "",
    });
  } finally {
    await pc98.close();
  }
  const f = r.files;
  const text = (b) => JSON.stringify(b ? b.toString("latin1") : null);
  if (!f["LOG.TXT"] || f["LOG.TXT"].toString("latin1") !== LOG)
    problems.push(`the batch file ran ${text(f["LOG.TXT"])} after PICK, expected ${JSON.stringify(LOG)}`);
  if (sim.report.exit_code !== 0 || sim.report.continues_with !== "CALL MARK beta")
    problems.push(`pick-sim ends with ${sim.report.exit_code} and goes on with ` +
                  `${JSON.stringify(sim.report.continues_with)}`);
  for (const [name, want] of [["STDOUT.TXT", sim.stdout], ["STDERR.TXT", sim.stderr],
                              ["CONSOLE.BIN", sim.console]])
    if (!f[name] || !f[name].equals(want)) problems.push(`${name} ${text(f[name])}, pick-sim ${text(want)}`);
  const screen = decodeDump(f["SCREEN.VRM"]);
  for (let row = 0; row < 25; row++) {
    const got = screen.rows[row].trimEnd();
    const want = (sim.rows[row] || "").trimEnd();
    // Row 25 holds the function-key labels while they are shown.
    if (row === 24 && want === "" && /C1\s.*CU\s.*\^Z/.test(got)) continue;
    if (got !== want) problems.push(`row ${row + 1}: PC-98 ${JSON.stringify(got)}, pick-sim ${JSON.stringify(want)}`);
  }
  if (args.out) {
    const { encodePng } = require(path.join(TOOLS, "png"));
    const label = `real-command-${path.basename(args["pick-exe"], ".EXE").toLowerCase()}`;
    fs.mkdirSync(args.out, { recursive: true });
    fs.writeFileSync(path.join(args.out, `${label}.png`), encodePng(r.frame.width, r.frame.height, r.frame.rgb));
  }
  const name = path.basename(args["pick-exe"]);
  console.log(`${problems.length ? "FAIL" : "ok  "} ${name} under COMMAND.COM 4.00 on the PC-98 ` +
              `(${r.seconds.toFixed(1)} s)`);
  for (const p of problems) console.log(`  ${p}`);
  return problems.length ? 1 : 0;
}

main().then((code) => process.exit(code), (e) => {
  console.log(`FAIL: ${e.message}`);
  process.exit(1);
});
