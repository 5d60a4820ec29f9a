// End-to-end tests of PICK.EXE on the emulated PC-9800, with the PC-98's
// own cursor keys. The scenarios are those of tests/scenarios/*.json with a
// "pc98" part (tests/scenarios/README.md describes the fields), as
// pick-scenario gives them (--pick-scenario); NAME is the file's name. Each
// runs on the PC-98 (DOSBox-X, through the DOS test host), pressing the
// PC-98 keys that deliver the codes of its key script, and in pick-sim with
// that script. It passes when the exit code and the batch
// position are the expected ones on both, the text memory of the PC-98
// shows what pick-sim's screen shows, and the only reverse-video cells of
// the menu rows are the title of the entry under the cursor (pc98's
// cursor_title).
//
// replay-NAME replays pick-sim's console bytes of the scenario on the PC-98
// and compares the screens in the same way: it tells whether pick-sim's
// screen model draws those bytes as the PC-98 console does, apart from
// PICK.EXE. The machine-* checks test the emulated machine itself: the codes
// its cursor keys deliver and the reading of its text memory.
//
// --cpu 8086 or 286 makes the PC-98 a model with that processor (DOSBox-X's
// cputype); without it the machine has the emulator's own, a 386 or later.
// refuse-on-8086 and refuse-on-286 run the 386 build (--pick-exe
// PICK386.EXE) on such a machine: it must end at once with exit code 250
// and its one line on standard error, writing nothing else anywhere.
// roll-keys-given-back runs a scenario that turns pages with ROLL UP and
// ROLL DOWN on a PC-98 whose user gave them codes of their own, which must
// be back after the run.
//
//   node tests/pc98/pc98_test.js [--pick-exe F --host F --pick-sim F] --pick-scenario F
//                                [--cpu C] [--out DIR] NAME...
//   node tests/pc98/pc98_test.js --pick-scenario F --list
//
// Exit status 0 when every named check passed, 1 when one failed, 77 when
// the emulator's pieces (Chromium, node_modules, nasm) or the programs are
// missing.
"use strict";

const fs = require("fs");
const path = require("path");

const ROOT = path.resolve(__dirname, "..", "..");
const TOOLS = path.join(ROOT, "tools", "pc98");
const SKIP = 77;

const { TextEncoderSjis } = require("./fixtures");

const SCENARIO_DIR = path.join(ROOT, "tests", "scenarios");
const WORKED = path.join(ROOT, "tests", "fixtures", "worked.bat");

// The scenarios with a PC-98 part, by name, as pick-scenario gives them
// (it refuses a PC-98 scenario with a field this harness cannot give).
let SCENARIOS = {};
function loadScenarios(pickScenario) {
  const { scenarioFacts } = require(path.join(TOOLS, "host"));
  const files = fs.readdirSync(SCENARIO_DIR).filter((f) => f.endsWith(".json")).sort()
      .map((f) => path.join(SCENARIO_DIR, f));
  const facts = scenarioFacts(pickScenario, files);
  for (const [name, s] of Object.entries(facts))
    if (s.pc98) SCENARIOS[name] = { ...s, about: s.description };
}

// The 386 build on a processor before the 386.
const REFUSALS = {
  "refuse-on-8086": { cpu: "8086", about: "PICK386.EXE on an 8086 PC-98: exit 250, its one line on standard error, nothing else" },
  "refuse-on-286": { cpu: "286", about: "PICK386.EXE on an 80286 PC-98: exit 250, its one line on standard error, nothing else" },
};
// In Japanese on a PC-9800, within 79 columns, naming the build to use.
const REFUSAL_LINE = new TextEncoderSjis().encode(
    "pick: 386 版はこの CPU では動きません。8086 版の \\PICK.EXE を使ってください\r\n");
const REFUSAL_CODE = 250;

// pick's ROLL keys on a PC-98 whose user has assigned them: the menu's page
// codes while it runs (the scenario turns pages with them), the user's own
// assignments afterwards.
const GIVEN_BACK = {
  "roll-keys-given-back": {
    scenario: "pc98_roll_keys",
    about: "ROLL UP and ROLL DOWN turn pages in the menu; the user's assignments are back after it",
  },
};
const USERS_ROLL_KEYS = Buffer.from("U\0\0\0\0\0D\0\0\0\0\0", "latin1");

async function checkGivenBack(pc98, name, args) {
  const { runOnPc98 } = require("./scenario");
  const build = (source) => assemble(path.join(__dirname, source));
  const s = SCENARIOS[GIVEN_BACK[name].scenario];
  const { exit_code: exitCode, batch_position: position } = s.expect;
  const real = await runOnPc98(pc98, s, {
    pickExe: args["pick-exe"], host: args.host, pickSim: args["pick-sim"], cpu: args.cpu,
    around: { files: { "ROLLKEYS.COM": build("rollkeys.asm") }, before: ["ROLLKEYS S"],
              after: ["ROLLKEYS"], collect: ["ROLLKEYS.BIN"] },
  });
  const problems = [];
  if (real.exitCode !== exitCode) problems.push(`exit code ${real.exitCode}, expected ${exitCode}`);
  if (real.batchPosition !== position)
    problems.push(`batch position ${real.batchPosition}, expected ${position}`);
  const after = real.files["ROLLKEYS.BIN"];
  if (!after || !after.equals(USERS_ROLL_KEYS))
    problems.push(`ROLL UP and ROLL DOWN after the run: ${after ? JSON.stringify(after.toString("latin1")) : "no ROLLKEYS.BIN"}, ` +
                  `expected ${JSON.stringify(USERS_ROLL_KEYS.toString("latin1"))}`);
  return problems;
}

async function checkRefusal(pc98, name, args) {
  const { runOnPc98 } = require("./scenario");
  const { batchFacts } = require(path.join(TOOLS, "host"));
  const s = batchFacts(args["pick-scenario"], WORKED);
  const real = await runOnPc98(pc98, s, { pickExe: args["pick-exe"], host: args.host,
                                         cpu: REFUSALS[name].cpu });
  const problems = [];
  if (real.exitCode !== REFUSAL_CODE) problems.push(`exit code ${real.exitCode}, expected ${REFUSAL_CODE}`);
  const before = s.position;
  if (real.batchPosition !== before) problems.push(`batch position ${real.batchPosition}, expected ${before} (unchanged)`);
  if (!real.stderr.equals(REFUSAL_LINE))
    problems.push(`standard error ${JSON.stringify(real.stderr.toString("latin1"))}, ` +
                  `expected ${JSON.stringify(REFUSAL_LINE.toString("latin1"))}`);
  if (real.stdout.length) problems.push(`standard output ${JSON.stringify(real.stdout.toString("latin1"))}`);
  if (real.console.length) problems.push(`console bytes ${JSON.stringify(real.console.toString("latin1"))}`);
  const shown = real.screen.rows.filter((r) => r.trim() && !isFunctionKeyLine(r));
  if (shown.length) problems.push(`the screen shows ${JSON.stringify(shown.map((r) => r.trimEnd()))}`);
  return problems;
}

// Checks of the machine, without pick: each returns a list of problems.
const MACHINE_CHECKS = {
  "machine-keys": {
    about: "the PC-98 delivers Up, Down, Left, Right, Enter, Space as 0B 0A 08 0C 0D 20, " +
           "f1-f10, INS, DEL as ESC and a letter, ROLL UP and DOWN nothing, Escape 1B",
    async run(pc98) {
      // The keys that the scenarios press, and the codes they are taken for.
      const { KEYS } = require("./scenario");
      const pressed = [...Object.keys(KEYS).filter((k) => k !== "escape"), "escape"];
      const r = await pc98.run({
        files: { "KEYECHO.COM": assemble(path.join(__dirname, "keyecho.asm")), "VRAMDUMP.COM": assemble("vramdump.asm") },
        autoexec: ["VRAMDUMP READY.VRM", "KEYECHO"], ready: "READY.VRM",
        keys: pressed.map((k) => KEYS[k].js),
        done: "KEYS.BIN", timeoutMs: 40000,
      });
      const got = r.files["KEYS.BIN"].toString("hex");
      const want = Buffer.from(pressed.flatMap((k) => KEYS[k].silentByDefault ? [] : KEYS[k].codes))
          .toString("hex");
      return got === want ? [] : [`key codes ${got}, expected ${want}`];
    },
  },
  "machine-text-memory": {
    about: "text memory reads back as the Shift-JIS text, reverse runs and colours printed",
    async run(pc98) {
      const { decodeDump, cellAttr } = require(path.join(TOOLS, "screen"));
      const r = await pc98.run({
        files: { "SJPRINT.COM": assemble(path.join(__dirname, "sjprint.asm")), "VRAMDUMP.COM": assemble("vramdump.asm") },
        autoexec: ["SJPRINT", "VRAMDUMP SCREEN.VRM"], done: "SCREEN.VRM", timeoutMs: 40000,
      });
      const screen = decodeDump(r.files["SCREEN.VRM"]);
      const want = ["A●B◆C", "日本アｱZ", "    REV日N", " ".repeat(78) + "日", "", "YCW"];
      const problems = [];
      want.forEach((text, i) => {
        const got = screen.rows[i].trimEnd();
        if (got !== text) problems.push(`row ${i + 1}: ${JSON.stringify(got)}, expected ${JSON.stringify(text)}`);
      });
      const runs = JSON.stringify(screen.reverse.slice(0, 24));
      const wantRuns = JSON.stringify([[], [], [[5, 9]], ...Array(21).fill([])]);
      if (runs !== wantRuns) problems.push(`reverse runs ${runs}, expected ${wantRuns}`);
      const colours = [1, 2, 3].map((c) => cellAttr(screen, 6, c).colour).join(",");
      if (colours !== "yellow,cyan,white") problems.push(`colours of row 6: ${colours}`);
      return problems;
    },
  },
};

function assemble(source) {
  return require(path.join(TOOLS, "host")).assemble(source);
}

function parseArgs(argv) {
  const args = { names: [] };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === "--list") args.list = true;
    else if (["--pick-exe", "--host", "--pick-sim", "--pick-scenario", "--out"].includes(a))
      args[a.slice(2)] = path.resolve(argv[++i]);
    else if (a === "--cpu") args.cpu = argv[++i];
    else args.names.push(a);
  }
  return args;
}

// The function-key labels that the PC-98 console keeps on row 25 while
// they are shown; pick-sim has no such line.
function isFunctionKeyLine(text) {
  return /C1\s.*CU\s.*\^Z/.test(text);
}

function compareScreens(pc98Rows, simRows) {
  const problems = [];
  for (let r = 0; r < 25; r++) {
    const got = (pc98Rows[r] || "").trimEnd();
    const want = (simRows[r] || "").trimEnd();
    if (r === 24 && isFunctionKeyLine(got) && want === "") continue;
    if (got !== want)
      problems.push(`row ${r + 1}: PC-98 ${JSON.stringify(got)}, pick-sim ${JSON.stringify(want)}`);
  }
  return problems;
}

// The one reverse-video run that rows 1-24 may hold: the cells of the
// cursor entry's title; none at all when the title is "" (a menu whose exit
// sequence clears the screen leaves no cursor behind).
function checkReverse(screen, title) {
  const problems = [];
  if (title === "") {
    const runs = [];
    for (let r = 0; r < 24; r++) for (const [a, b] of screen.reverse[r]) runs.push(`${r + 1}:${a}-${b}`);
    if (runs.length) problems.push(`reverse video at [${runs.join(", ")}] after the run, expected none`);
    return problems;
  }
  const needle = new TextEncoderSjis().encode(title);
  const rowsWithTitle = [];
  for (let r = 0; r < 24; r++) {
    const at = screen.sjis[r].indexOf(needle);
    if (at >= 0) rowsWithTitle.push([r, at]);
  }
  if (rowsWithTitle.length !== 1) {
    problems.push(`title "${title}" stands on ${rowsWithTitle.length} rows, expected one`);
    return problems;
  }
  const [row, at] = rowsWithTitle[0];
  const want = `${row + 1}:${at + 1}-${at + needle.length}`;
  const got = [];
  for (let r = 0; r < 24; r++) for (const [a, b] of screen.reverse[r]) got.push(`${r + 1}:${a}-${b}`);
  if (got.length !== 1 || got[0] !== want)
    problems.push(`reverse video at [${got.join(", ")}], expected only the cursor title at ${want}`);
  return problems;
}

function commandExists(name) {
  return (process.env.PATH || "").split(path.delimiter)
      .some((dir) => dir && fs.existsSync(path.join(dir, name)));
}

function kindOf(name) {
  if (MACHINE_CHECKS[name]) return "machine";
  if (REFUSALS[name]) return "refusal";
  if (GIVEN_BACK[name]) return "given-back";
  if (name.startsWith("replay-") && SCENARIOS[name.slice(7)]) return "replay";
  if (SCENARIOS[name]) return "run";
  return null;
}

function allNames() {
  const scenarios = Object.keys(SCENARIOS);
  return [...Object.keys(MACHINE_CHECKS), ...scenarios.map((n) => `replay-${n}`), ...scenarios,
          ...Object.keys(REFUSALS), ...Object.keys(GIVEN_BACK)];
}

// What the named checks need that is not there.
function missingFor(names, args) {
  const { missingPieces } = require(path.join(TOOLS, "pc98"));
  const missing = missingPieces() || [];
  if (!commandExists("nasm")) missing.push("nasm (apt-get install -y nasm)");
  const need = new Set();
  for (const n of names) {
    if (["replay", "run", "given-back"].includes(kindOf(n))) need.add("pick-sim");
    if (["run", "refusal", "given-back"].includes(kindOf(n))) ["pick-exe", "host"].forEach((k) => need.add(k));
    if (kindOf(n) !== "machine") need.add("pick-scenario");
  }
  for (const key of need)
    if (!args[key] || !fs.existsSync(args[key])) missing.push(`--${key} ${args[key] || "(not given)"}`);
  return missing;
}

// Runs one scenario the way kind says; returns the problems found.
async function checkScenario(pc98, name, kind, args) {
  const { runOnPc98, runOnSim, replayOnPc98 } = require("./scenario");
  const s = SCENARIOS[name];
  const problems = [];
  const sim = runOnSim(s, args["pick-sim"]);
  const { exit_code: exitCode, batch_position: position } = s.expect;
  if (sim.exitCode !== exitCode) problems.push(`pick-sim exit code ${sim.exitCode}, expected ${exitCode}`);
  if (sim.batchPosition !== position)
    problems.push(`pick-sim batch position ${sim.batchPosition}, expected ${position}`);
  let real;
  if (kind === "replay") {
    real = await replayOnPc98(pc98, sim.console);
  } else {
    real = await runOnPc98(pc98, s, { pickExe: args["pick-exe"], host: args.host,
                                     pickSim: args["pick-sim"], cpu: args.cpu });
    if (real.exitCode !== exitCode) problems.push(`PC-98 exit code ${real.exitCode}, expected ${exitCode}`);
    if (real.batchPosition !== position)
      problems.push(`PC-98 batch position ${real.batchPosition}, expected ${position}`);
    if (!real.console.equals(sim.console))
      problems.push(`console bytes differ: PC-98 ${JSON.stringify(real.console.toString("latin1"))}, ` +
                    `pick-sim ${JSON.stringify(sim.console.toString("latin1"))}`);
    if (real.stderr.length) problems.push(`PC-98 standard error: ${JSON.stringify(real.stderr.toString("latin1"))}`);
  }
  problems.push(...compareScreens(real.screen.rows, sim.rows));
  problems.push(...checkReverse(real.screen, s.pc98.cursor_title));
  const label = kind === "replay" ? `replay-${name}` : name;
  if (args.out) {
    fs.mkdirSync(args.out, { recursive: true });
    fs.writeFileSync(path.join(args.out, `${label}.png`), real.png);
    fs.writeFileSync(path.join(args.out, `${label}.pc98.txt`),
                     real.screen.rows.map((r) => r.trimEnd()).join("\n") + "\n");
    fs.writeFileSync(path.join(args.out, `${label}.sim.txt`), sim.rows.join("\n") + "\n");
  }
  if (problems.length) {
    problems.push("PC-98 screen:");
    real.screen.rows.forEach((r, i) => r.trim() && problems.push(`${String(i + 1).padStart(2)}|${r.trimEnd()}`));
  }
  return problems;
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  if (args["pick-scenario"]) loadScenarios(args["pick-scenario"]);
  if (args.list) {
    for (const name of allNames()) {
      const s = MACHINE_CHECKS[name] || REFUSALS[name] || GIVEN_BACK[name] ||
          SCENARIOS[name.replace(/^replay-/, "")];
      console.log(`${name}\t${s.about}`);
    }
    return 0;
  }
  const names = args.names.length ? args.names : allNames();
  for (const name of names)
    if (!kindOf(name))
      throw new Error(`no check named "${name}"${args["pick-scenario"] ? "" : " (the scenarios need --pick-scenario)"}`);
  const missing = missingFor(names, args);
  if (missing.length) {
    console.log(`SKIPPED: missing ${missing.join(", ")}`);
    return SKIP;
  }
  const { Pc98 } = require(path.join(TOOLS, "pc98"));
  const pc98 = await Pc98.launch();
  let failed = 0;
  try {
    for (const name of names) {
      const started = Date.now();
      const kind = kindOf(name);
      const about = kind === "machine" ? MACHINE_CHECKS[name].about
          : kind === "refusal" ? REFUSALS[name].about
          : kind === "given-back" ? GIVEN_BACK[name].about : SCENARIOS[name.replace(/^replay-/, "")].about;
      let problems;
      try {
        problems = kind === "machine" ? await MACHINE_CHECKS[name].run(pc98)
            : kind === "refusal" ? await checkRefusal(pc98, name, args)
            : kind === "given-back" ? await checkGivenBack(pc98, name, args)
            : await checkScenario(pc98, name.replace(/^replay-/, ""), kind, args);
      } catch (e) {
        problems = [e.message];
        if (e.frame && args.out) {
          const { encodePng } = require(path.join(TOOLS, "png"));
          const file = path.join(args.out, `${name}.failed.png`);
          fs.mkdirSync(args.out, { recursive: true });
          fs.writeFileSync(file, encodePng(e.frame.width, e.frame.height, e.frame.rgb));
          problems.push(`the screen at that moment: ${file}`);
        }
      }
      const took = ((Date.now() - started) / 1000).toFixed(1);
      console.log(`${problems.length ? "FAIL" : "ok  "} ${name} (${took} s): ${about}`);
      for (const p of problems) console.log(`  ${p}`);
      if (problems.length) failed++;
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
