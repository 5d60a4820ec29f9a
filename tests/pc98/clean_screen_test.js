// The examples on the emulated PC-9800 start on a clean screen and leave
// one. Under MS-DOS 4.00's own COMMAND.COM (DOSBox-X reporting 3.30), a
// screen full of old text is on the display when COMMAND.COM /C runs the
// example; the PC-98's own Down and then ESC are pressed. VRAMDUMP /H,
// resident as the handler of the key hook that pick calls before every poll
// (-i 0x60, from the environment variable PICK, which the examples leave
// alone), writes the text memory whenever the cursor has moved, so it holds the
// menu as it waited for ESC; VRAMDUMP writes it again once the interpreter
// has ended. The menu's text memory must be pick-sim's screen of the same
// file at that moment (pick-sim stopped where its keys run out), with the
// cursor's title the only reverse video; after the exit the screen must be
// pick-sim's final one, blank, with no reverse video: nothing of the old
// screen or of the menu may stay. COMMAND.COM 4.00's CLS would not do it
// here: without ANSI.SYS it clears through the PC/AT BIOS (INT 10h); the
// examples clear with pick's own start and exit sequences.
//
//   node tests/pc98/clean_screen_test.js --pick-exe F --pick-sim F --msdos DIR
//                                        [--cpu 8086] [--out DIR] EXAMPLE...
//
// EXAMPLE is a file name of examples/ (menu.bat). Exit status 0 when every
// example passed, 1 when one failed, 77 when the emulator's pieces or the
// MS-DOS 4.00 files (DIR/bin/COMMAND.COM) are missing.
"use strict";

const childProcess = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

const ROOT = path.resolve(__dirname, "..", "..");
const TOOLS = path.join(ROOT, "tools", "pc98");
const SKIP = 77;
const { TextEncoderSjis, missingForRealCommand } = require("./fixtures");

// Each example under its name on the disk, and the title that one Down
// puts the cursor on (in the H layout Down moves a whole row).
const EXAMPLES = {
  "menu.bat": { dos: "MENU.BAT", cursor: "Calculator" },
  "nihongo.bat": { dos: "NIHONGO.BAT", cursor: "電卓" },
  "pc98-basic.bat": { dos: "BASIC.BAT", cursor: "Spreadsheet" },
  "pc98-columns.bat": { dos: "COLUMNS.BAT", cursor: "Spreadsheet" },
  "pc98-horizontal.bat": { dos: "HORIZ.BAT", cursor: "Mail" },
  "pc98-nihongo.bat": { dos: "JMENU.BAT", cursor: "表計算" },
};
// The PC-98's Down delivers 0Ah (^J); ESC, alone, cancels.
const MOVES = "^J";
const LAST = "Esc";
const OLD = "OLD TEXT";

function parseArgs(argv) {
  const args = { names: [] };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (["--pick-exe", "--pick-sim", "--msdos", "--out"].includes(a)) args[a.slice(2)] = path.resolve(argv[++i]);
    else if (a === "--cpu") args.cpu = argv[++i];
    else args.names.push(a);
  }
  return args;
}

// 25 lines of old text, each 79 columns, so that every row holds some.
function oldScreen() {
  const lines = [];
  for (let n = 1; n <= 25; n++) lines.push(`${OLD} ${String(n).padStart(2, "0")} `.repeat(7).slice(0, 79));
  return Buffer.from(lines.join("\r\n"), "latin1");
}

// pick-sim on the example, on the DOS 3.30 block: its 25 screen rows.
function simScreen(pickSim, file, keys) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "pick-clean98-"));
  try {
    const batch = path.join(dir, EXAMPLES[file].dos);
    fs.copyFileSync(path.join(ROOT, "examples", file), batch);
    const run = childProcess.spawnSync(pickSim, [
      "--dos", "3", "--dos330-block", "--keys", keys, "--screen", "screen.txt", "--", batch],
    { cwd: dir, timeout: 30000, env: {}, encoding: "latin1" });
    if (run.error) throw new Error(`pick-sim: ${run.error.message}`);
    return { status: run.status, stderr: run.stderr,
             rows: fs.readFileSync(path.join(dir, "screen.txt"), "utf8").split("\n").slice(0, 25) };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Row 25 holds the function-key labels while they are shown.
function isFunctionKeyLine(text) {
  return /C1\s.*CU\s.*\^Z/.test(text);
}

function compareRows(what, got, want) {
  const problems = [];
  for (let row = 0; row < 25; row++) {
    const g = (got[row] || "").trimEnd();
    const w = (want[row] || "").trimEnd();
    if (row === 24 && w === "" && isFunctionKeyLine(g)) continue;
    if (g !== w) problems.push(`${what}, row ${row + 1}: PC-98 ${JSON.stringify(g)}, pick-sim ${JSON.stringify(w)}`);
  }
  return problems.length > 4 ? [...problems.slice(0, 4), `${what}: ${problems.length - 4} rows more differ`]
      : problems;
}

function reverseRuns(screen) {
  const runs = [];
  for (let r = 0; r < 24; r++) for (const [a, b] of screen.reverse[r]) runs.push({ row: r + 1, from: a, to: b });
  return runs;
}

async function checkExample(pc98, file, args) {
  const { assemble } = require(path.join(TOOLS, "host"));
  const { pc98Keys } = require("./scenario");
  const { decodeDump } = require(path.join(TOOLS, "screen"));
  const example = EXAMPLES[file];
  const problems = [];
  const waiting = simScreen(args["pick-sim"], file, MOVES);
  if (waiting.status !== 125 || !/keys ran out/.test(waiting.stderr))
    problems.push(`pick-sim did not stop at the menu's last key: status ${waiting.status}, ${JSON.stringify(waiting.stderr)}`);
  const ended = simScreen(args["pick-sim"], file, `${MOVES} ${LAST}`);
  if (ended.status !== 0) problems.push(`pick-sim ended with ${ended.status}: ${JSON.stringify(ended.stderr)}`);

  const r = await pc98.run({
    files: {
      "COMMAND.COM": fs.readFileSync(path.join(args.msdos, "bin", "COMMAND.COM")),
      "PICK.EXE": fs.readFileSync(args["pick-exe"]),
      [example.dos]: fs.readFileSync(path.join(ROOT, "examples", file)),
      "OLD.TXT": oldScreen(),
      "VRAMDUMP.COM": assemble("vramdump.asm"),
    },
    // COMMAND.COM inherits the environment only when no directory for
    // COMSPEC is named on its command line: COMSPEC names it here.
    autoexec: ["ver set 3 30", "SET COMSPEC=C:\\COMMAND.COM", "SET PICK=-i 0x60", "TYPE OLD.TXT",
               "VRAMDUMP /H MENU.VRM", `C:\\COMMAND.COM /E:2048 /C ${example.dos}`, "VRAMDUMP SCREEN.VRM"],
    ready: "MENU.VRM",
    keys: pc98Keys(`${MOVES} ${LAST}`, args["pick-sim"]),
    done: "SCREEN.VRM",
    doneAbout: "COMMAND.COM to end",
    collect: ["MENU.VRM", "SCREEN.VRM"],
    timeoutMs: 60000,
    extraConf: args.cpu ? `[cpu]\ncputype=${args.cpu}\n` : "",
  });
  const menu = decodeDump(r.files["MENU.VRM"]);
  const after = decodeDump(r.files["SCREEN.VRM"]);
  for (const [what, screen] of [["the menu", menu], ["after the exit", after]])
    if (screen.rows.some((row) => row.includes(OLD))) problems.push(`${what}: the old text is still on the screen`);
  problems.push(...compareRows("the menu", menu.rows, waiting.rows));
  problems.push(...compareRows("after the exit", after.rows, ended.rows));

  // The menu's one reverse-video run is the cursor's title; none stays.
  const title = new TextEncoderSjis().encode(example.cursor);
  const runs = reverseRuns(menu);
  const at = menu.sjis.findIndex((row) => row.indexOf(title) >= 0);
  const want = at < 0 ? null : { row: at + 1, from: menu.sjis[at].indexOf(title) + 1 };
  if (!want || runs.length !== 1 || runs[0].row !== want.row || runs[0].from !== want.from ||
      runs[0].to !== want.from + title.length - 1)
    problems.push(`the menu's reverse video ${JSON.stringify(runs)}, expected only "${example.cursor}"` +
                  (want ? ` at row ${want.row}, column ${want.from}` : " (not on the screen)"));
  if (reverseRuns(after).length) problems.push(`after the exit, reverse video ${JSON.stringify(reverseRuns(after))}`);

  if (args.out) {
    const { encodePng } = require(path.join(TOOLS, "png"));
    fs.mkdirSync(args.out, { recursive: true });
    fs.writeFileSync(path.join(args.out, `clean-screen-${path.basename(file, ".bat")}.png`),
                     encodePng(r.frame.width, r.frame.height, r.frame.rgb));
  }
  if (problems.length) {
    for (const [what, screen] of [["menu", menu], ["after the exit", after]]) {
      problems.push(`PC-98 screen, ${what}:`);
      screen.rows.forEach((row, i) => row.trim() && problems.push(`${String(i + 1).padStart(2)}|${row.trimEnd()}`));
    }
  }
  return { problems, seconds: r.seconds };
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  for (const name of args.names) if (!EXAMPLES[name]) throw new Error(`no example named "${name}"`);
  const missing = missingForRealCommand(args, ["pick-exe", "pick-sim"]);
  if (missing.length) {
    console.log(`SKIPPED: missing ${missing.join(", ")}`);
    return SKIP;
  }
  const { Pc98 } = require(path.join(TOOLS, "pc98"));
  const pc98 = await Pc98.launch();
  let failed = 0;
  try {
    for (const file of args.names.length ? args.names : Object.keys(EXAMPLES)) {
      let result;
      try {
        result = await checkExample(pc98, file, args);
      } catch (e) {
        result = { problems: [e.message], seconds: 0 };
      }
      console.log(`${result.problems.length ? "FAIL" : "ok  "} ${file} (${result.seconds.toFixed(1)} s): ` +
                  "old text before it, the menu on a clean screen, Down, ESC, a clean screen after it");
      for (const p of result.problems) console.log(`  ${p}`);
      if (result.problems.length) failed++;
    }
  } finally {
    await pc98.close();
  }
  return failed ? 1 : 0;
}

main().then((code) => process.exit(code), (e) => {
  console.log(`FAIL: ${e.message}`);
  process.exit(1);
});
