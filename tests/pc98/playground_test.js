// The playground (tools/playground.sh) in headless Chromium: the page loads,
// a UTF-8 batch file is typed and run on the emulated PC-9800, keys pressed
// on the page reach pick, and the page says where the batch file goes on
// and takes a PNG. Under the DOS test host the text memory after the run
// matches pick-sim's screen of the same file and keys; under COMMAND.COM 4.00
// (--msdos) the batch file goes on past PICK and the chosen entry's ECHO is
// on the screen. Then: the check's finding for a faulty file; a dropped
// LF-only file shows the finding of the file as it is and offers the
// converted one; a refused file leaves no screen and no PNG button; long
// findings do not widen the page.
//
//   node playground_test.js --pick-sim PICK-SIM --pick-exe PICK.EXE --host HOST.ASM
//                           --pick-scenario PICK-SCENARIO [--msdos DIR] [--picture PNG]
//
// --picture keeps a picture of the whole page after the run (the README's).
// Exit code 0 passed, 1 failed, 77 skipped (a piece missing).
"use strict";

const childProcess = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

const ROOT = path.resolve(__dirname, "..", "..");
const { missingPieces, withTimeout, sleep } = require(path.join(ROOT, "tools", "pc98", "pc98"));
const { decodeDump } = require(path.join(ROOT, "tools", "pc98", "screen"));
const host = require(path.join(ROOT, "tools", "pc98", "host"));

const CHROMIUM = process.env.PICK_CHROMIUM || "/usr/bin/chromium";

// Typed as the textarea holds it: LF line ends, UTF-8 titles.
const MENU = [
  "@ECHO OFF", ":PICK = -P ::", "PICK", "GOTO END", "::ツール", "REM エディタ", "ECHO エディタです", "GOTO END",
  "REM 電卓", "ECHO 電卓です", "GOTO END", ":END", "",
].join("\n");
const FAULTY = "PICK\nREM Editor\nEDIT\nGOTO NOWHERE\n";
const LF_ONLY = "@ECHO OFF\nPICK\nGOTO END\nREM Editor\nEDIT\nGOTO END\n:END\n";
// No Shift-JIS form: refused.
const REFUSED = "PICK\nREM \u2170\n";
const LONG = `PICK\nREM ${"x".repeat(300)}\nGOTO ${"y".repeat(200)}\n`;

function args() {
  const o = {};
  for (let i = 2; i < process.argv.length; i += 2)
    o[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
  return o;
}

// pick-sim's final screen of the DOS file with these keys, as 25 rows.
function simScreen(pickSim, dosBytes, keys) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "pick-playground-test-"));
  try {
    fs.writeFileSync(path.join(dir, "MENU.BAT"), dosBytes);
    const run = childProcess.spawnSync(pickSim, ["--keys", keys, "--screen", "screen.txt",
                                                 "--program", "C:\\PICK.EXE", "MENU.BAT"],
                                       { cwd: dir, env: host.ENVIRONMENT, timeout: 30000 });
    if (run.status !== 0) throw new Error(`pick-sim: status ${run.status}: ${run.stderr}`);
    return fs.readFileSync(path.join(dir, "screen.txt"), "utf8").split("\n").slice(0, 25);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

async function waitFor(page, what, test, ms) {
  const until = Date.now() + ms;
  for (;;) {
    const st = await page.evaluate(() => window.playground.state());
    if (test(st)) return st;
    if (Date.now() > until) throw new Error(`waiting for ${what}: timed out; state ${JSON.stringify(st)}`);
    await sleep(200);
  }
}

async function runFile(page, text) {
  await page.fill("#text", text);
  await page.fill("#name", "MENU.BAT");
  await page.click("#run");
}

// Drops a file onto the page, as a user drops one, and runs it.
async function dropFile(page, name, bytes) {
  await page.evaluate(({ name, base64 }) => {
    const raw = atob(base64);
    const u8 = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; i++) u8[i] = raw.charCodeAt(i);
    const data = new DataTransfer();
    data.items.add(new File([u8], name));
    document.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
  }, { name, base64: Buffer.from(bytes).toString("base64") });
  await page.waitForFunction((n) => document.getElementById("name").value === n, name.toUpperCase(),
                             { timeout: 10000 });
  await page.click("#run");
}

async function main() {
  const o = args();
  const missing = missingPieces() || [];
  for (const [name, file] of [["pick-sim", o["pick-sim"]], ["PICK.EXE", o["pick-exe"]]])
    if (!file || !fs.existsSync(file)) missing.push(`${name} (${file})`);
  if (missing.length) {
    console.log(`SKIPPED: missing ${missing.join(", ")}`);
    return 77;
  }
  const { serve } = require(path.join(ROOT, "tools", "playground"));
  const { chromium } = require(path.join(ROOT, "tools", "pc98", "node_modules", "playwright-core"));
  const real = !!o.msdos;
  if (real && !fs.existsSync(path.join(o.msdos, "bin", "COMMAND.COM"))) {
    console.log(`SKIPPED: missing MS-DOS 4.00's COMMAND.COM in ${o.msdos}`);
    return 77;
  }
  const server = await serve({ pickSim: o["pick-sim"], pickExe: o["pick-exe"], host: o.host, msdos: o.msdos,
                               pickScenario: o["pick-scenario"], port: 0 });
  const root = !!process.getuid && process.getuid() === 0;
  const browser = await withTimeout(chromium.launch({
    executablePath: CHROMIUM, headless: true, chromiumSandbox: !root, timeout: 30000,
    args: ["--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
  }), 40000, "starting Chromium");
  const failures = [];
  try {
    const page = await browser.newPage();
    const errors = [];
    // The emulator ends with an ExitStatus when the page starts the next machine.
    page.on("pageerror", (e) => { if (!/ExitStatus/.test(String(e))) errors.push(String(e)); });
    const requests = [];
    page.on("request", (r) => requests.push(r.url()));
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => document.getElementById("examples").options.length > 0 &&
                                      document.getElementById("text").value.length > 0, null,
                               { timeout: 15000 });

    // A UTF-8 file typed, run, Down and Enter pressed on the screen.
    await runFile(page, MENU);
    await waitFor(page, "the machine to start", (st) => st.started, 60000);
    const interpreter = (await waitFor(page, "DOS to start pick", (st) => st.ready, 60000)).interpreter;
    if (interpreter !== (real ? "COMMAND.COM 4.00" : "the DOS test host"))
      failures.push(`the page runs under ${JSON.stringify(interpreter)}`);
    await page.click("#screen");
    for (const k of ["ArrowDown", "Enter"]) {
      await page.keyboard.down(k);
      await sleep(120);
      await page.keyboard.up(k);
      await sleep(300);
    }
    const st = await waitFor(page, "the end of the run", (s) => s.result !== null, 60000);
    const goesOn = "the batch file goes on at line 10: ECHO 電卓です";
    const said = real ? `PICK.EXE ended with exit code 0; ${goesOn}` : "T" + goesOn.slice(1);
    if (st.goesOn !== said) failures.push(`"goes on at" line: ${JSON.stringify(st.goesOn)}, not ${JSON.stringify(said)}`);
    if (!/MENU\.BAT: 1 page, 2 entries; .*0 errors, 0 warnings/.test(st.findings))
      failures.push(`the clean file's findings: ${st.findings}`);
    if (!/Converted with pick-sim --to-dos: UTF-8 made Shift-JIS, 12 line ends of LF alone made CR LF/.test(st.findings))
      failures.push(`what the conversion did: ${st.findings}`);
    if (/The file as it is/.test(st.findings)) failures.push("typed text was checked as a file");

    const batch = Buffer.from(await page.evaluate(() => window.playground.batch()), "base64");
    if (!batch.includes(Buffer.from("REM \x93\x64\x91\xEC\r\n", "latin1")))
      failures.push("the typed UTF-8 was not made Shift-JIS with CR LF");
    const rows = decodeDump(Buffer.from(await page.evaluate(() => window.playground.vram()), "base64")).rows;
    if (real) {
      // COMMAND.COM went on past PICK: the chosen entry's ECHO, and not the other's.
      if (!rows.some((r) => r.includes("電卓です")) || rows.some((r) => r.includes("エディタです")))
        failures.push(`the screen after COMMAND.COM: ${JSON.stringify(rows.map((r) => r.trimEnd()).filter((r) => r))}`);
    } else {
      // The text memory against pick-sim's screen of the same file and keys.
      const sim = simScreen(path.resolve(o["pick-sim"]), batch, "Down Enter");
      for (let i = 0; i < 25; i++)
        // Row 25 may hold the console's function-key labels, which pick-sim has not.
        if (!(i === 24 && /C1\s.*CU\s.*\^Z/.test(rows[i]) && !sim[i]) &&
            rows[i].trimEnd() !== (sim[i] || "").trimEnd())
          failures.push(`row ${i + 1}: PC-98 ${JSON.stringify(rows[i].trimEnd())}, pick-sim ${JSON.stringify((sim[i] || "").trimEnd())}`);
    }
    if (!rows.some((r) => r.includes("電卓"))) failures.push("the menu's title is not in text memory");

    const png = await page.evaluate(() => window.playground.png());
    if (!png.startsWith("data:image/png;base64,") || png.length < 2000)
      failures.push(`the PNG: ${png.slice(0, 40)}... (${png.length} characters)`);

    // A faulty file: its finding shows beside the screen; the last run's
    // readiness is gone as soon as the new run begins.
    await runFile(page, FAULTY);
    if ((await page.evaluate(() => window.playground.state())).ready)
      failures.push("state() keeps the last run's ready");
    const bad = await waitFor(page, "the findings of the faulty file",
                              (s) => /GOTO NOWHERE: the file has no label/.test(s.findings), 30000);
    if (!/MENU\.BAT:4: error: GOTO NOWHERE/.test(bad.findings)) failures.push(`findings: ${bad.findings}`);

    // A dropped LF-only file: the finding of the file as it is, and the
    // converted file offered.
    await dropFile(page, "lf.bat", Buffer.from(LF_ONLY, "latin1"));
    const lf = await waitFor(page, "the findings of the LF-only file",
                             (s) => /The file as it is/.test(s.findings) && s.started, 30000);
    if (!/LF\.BAT:1: error: the line ends in LF alone \(7 lines of the file do\)/.test(lf.findings))
      failures.push(`the LF-only file's findings: ${lf.findings}`);
    if (lf.download !== "LF.BAT") failures.push(`the converted file offered: ${lf.download}`);

    // A refused file: no screen is left, and no PNG button.
    await runFile(page, REFUSED);
    const no = await waitFor(page, "the refusal", (s) => /has no Shift-JIS form/.test(s.findings), 30000);
    if (no.pngEnabled || no.started) failures.push(`after a refusal: ${JSON.stringify(no)}`);

    // Long findings and long lines wrap within the page.
    await page.setViewportSize({ width: 1300, height: 640 });
    await runFile(page, LONG);
    const long = await waitFor(page, "the long findings", (s) => /GOTO y+: COMMAND.COM compares only the first 8/.test(s.findings), 30000);
    if (long.width > 1300) failures.push(`long findings widen the page to ${long.width} px`);

    // The picture: examples/menu.bat chosen and run, the cursor moved once.
    if (o.picture) {
      await page.setViewportSize({ width: 1300, height: 640 });
      await page.selectOption("#examples", "menu.bat");
      await page.click("#load");
      await page.waitForFunction(() => document.getElementById("text").value.includes("Editor"));
      await page.click("#run");
      await waitFor(page, "DOS to start pick", (s) => s.ready && !/GOTO y/.test(s.findings), 60000);
      await sleep(2500);
      await page.click("#screen");
      await page.keyboard.down("ArrowDown");
      await sleep(120);
      await page.keyboard.up("ArrowDown");
      await sleep(1500);
      await page.evaluate(() => window.scrollTo(0, 0));
      fs.mkdirSync(path.dirname(o.picture), { recursive: true });
      await page.screenshot({ path: o.picture });
    }

    const outside = requests.filter((u) => !u.startsWith(`http://127.0.0.1:${server.address().port}/`) &&
                                           !u.startsWith("data:") && !u.startsWith("blob:"));
    if (outside.length) failures.push(`requests beyond the server: ${outside.join(", ")}`);
    if (errors.length) failures.push(`page errors: ${errors.join("; ")}`);
  } finally {
    await browser.close().catch(() => {});
    server.close();
  }
  for (const f of failures) console.log("FAIL " + f);
  if (!failures.length) console.log("playground: passed");
  return failures.length ? 1 : 0;
}

main().then((code) => process.exit(code), (e) => {
  console.log("FAIL " + (e.stack || e));
  process.exit(1);
});
