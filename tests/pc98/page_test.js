// The release's page (PICKnnn.HTM) in headless Chromium, opened from a
// file:// address with the network cut, as a user double-clicks it: a faulty
// file dropped shows its findings (of the file as it is and of the
// converted one, in English and in Japanese) and is offered converted; a
// menu typed in UTF-8 runs with PICK.EXE on the emulated PC-9800, keys
// pressed on the page reach pick, the text memory after the run is
// pick-sim's screen of the same file and keys, and the page says where the
// batch file goes on, as pick-sim's report does; the screen is saved as a
// PNG. Under COMMAND.COM 4.00 the batch file also goes on past PICK: the
// chosen entry's ECHO is on the screen and the other entry's is not. A
// refused file leaves no screen and no PNG button, a name with folders
// becomes an 8.3 one, and long findings do not widen the page. Nothing is
// requested beyond the file.
//
//   node page_test.js --page PICK13.HTM --pick-sim PICK-SIM [--picture PNG]
//
// --picture keeps a picture of the whole page with a menu on its PC-9800
// (the README's). Exit code 0 passed, 1 failed, 77 skipped (a piece missing).
"use strict";

const childProcess = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

const ROOT = path.resolve(__dirname, "..", "..");
const { missingPieces, sleep } = require(path.join(ROOT, "tools", "pc98", "pc98"));
const { decodeDump } = require(path.join(ROOT, "tools", "pc98", "screen"));
const host = require(path.join(ROOT, "tools", "pc98", "host"));
const { openPage } = require(path.join(__dirname, "page_browser"));

// Typed as the textarea holds it: LF line ends, UTF-8 titles. The entries
// write nothing, so the screen after the run is pick's under either
// interpreter.
const QUIET = [
  "@ECHO OFF", ":PICK = -P ::", "PICK", "GOTO END", "::ツール", "REM エディタ", "GOTO END",
  "REM 電卓", "GOTO END", ":END", "",
].join("\n");
// The entries write their names: under COMMAND.COM the chosen one shows.
const LOUD = [
  "@ECHO OFF", "PICK", "GOTO END", "REM エディタ", "ECHO エディタです", "GOTO END",
  "REM 電卓", "ECHO 電卓です", "GOTO END", ":END", "",
].join("\n");
const FAULTY = "PICK\nREM Editor\nEDIT\nGOTO NOWHERE\n";
// No Shift-JIS form: refused.
const REFUSED = "PICK\nREM \u2170\n";
const LONG = `PICK\nREM ${"x".repeat(300)}\nGOTO ${"y".repeat(200)}\n`;

function args() {
  const o = {};
  for (let i = 2; i < process.argv.length; i += 2) o[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
  return o;
}

// pick-sim's run of the DOS file with these keys: its final screen (25
// rows) and its report.
function simRun(pickSim, dosBytes, keys) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "pick-page-test-"));
  try {
    fs.writeFileSync(path.join(dir, "MENU.BAT"), dosBytes);
    const run = childProcess.spawnSync(pickSim, ["--keys", keys, "--screen", "screen.txt", "--report", "report.json",
                                                 "--program", "C:\\PICK.EXE", "MENU.BAT"],
                                       { cwd: dir, env: host.ENVIRONMENT, timeout: 30000 });
    if (run.status !== 0) throw new Error(`pick-sim: status ${run.status}: ${run.stderr}`);
    return { rows: fs.readFileSync(path.join(dir, "screen.txt"), "utf8").split("\n").slice(0, 25),
             report: JSON.parse(fs.readFileSync(path.join(dir, "report.json"), "utf8")) };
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

async function typeAndRun(page, text, name) {
  await page.fill("#text", text);
  await page.fill("#name", name || "MENU.BAT");
  await page.click("#run");
}

// Drops a file onto the page, as a user drops one: the page checks and runs it.
async function dropFile(page, name, bytes) {
  await page.evaluate(({ name, base64 }) => {
    const raw = atob(base64);
    const u8 = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; i++) u8[i] = raw.charCodeAt(i);
    const data = new DataTransfer();
    data.items.add(new File([u8], name));
    document.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
  }, { name, base64: Buffer.from(bytes).toString("base64") });
}

// Waits until the machine has run pick's menu up: lit pixels above the
// function-key line, where the screen was cleared before pick.
async function waitForMenu(page) {
  await waitFor(page, "DOS to start pick", (s) => s.ready, 60000);
  await page.waitForFunction(() => {
    const c = document.getElementById("screen");
    const data = c.getContext("2d").getImageData(0, 0, c.width, Math.floor(c.height * 23 / 25)).data;
    for (let i = 0; i < data.length; i += 4) if (data[i] || data[i + 1] || data[i + 2]) return true;
    return false;
  }, null, { timeout: 60000, polling: 200 });
}

async function press(page, keys) {
  await page.click("#screen");
  for (const k of keys) {
    await page.keyboard.down(k);
    await sleep(120);
    await page.keyboard.up(k);
    await sleep(200);
  }
}

async function main() {
  const o = args();
  const missing = missingPieces() || [];
  for (const [name, file] of [["the page", o.page], ["pick-sim", o["pick-sim"]]])
    if (!file || !fs.existsSync(file)) missing.push(`${name} (${file})`);
  if (missing.length) {
    console.log(`SKIPPED: missing ${missing.join(", ")}`);
    return 77;
  }
  const pickSim = path.resolve(o["pick-sim"]);
  const { browser, page, outside, errors } = await openPage(o.page);
  const failures = [];
  try {
    const real = (await page.evaluate(() => window.playground.state())).interpreter === "COMMAND.COM 4.00";

    // A faulty file dropped: the findings of the file as it is and of the
    // converted one, the converted file offered; then in Japanese.
    await dropFile(page, "faulty.bat", Buffer.from(FAULTY, "latin1"));
    const bad = await waitFor(page, "the findings of the dropped file",
                              (s) => /The file as it is/.test(s.findings) && /FAULTY\.BAT: /.test(s.findings), 30000);
    for (const want of [/FAULTY\.BAT:1: error: the line ends in LF alone \(4 lines of the file do\)/,
                        /Converted with pick-sim --to-dos: 4 line ends of LF alone made CR LF/,
                        /FAULTY\.BAT:4: error: GOTO NOWHERE: the file has no label :NOWHERE/])
      if (!want.test(bad.findings)) failures.push(`the dropped file's findings lack ${want}: ${bad.findings}`);
    if (bad.download !== "FAULTY.BAT") failures.push(`the converted file offered: ${bad.download}`);
    await page.selectOption("#language", "ja");
    const ja = await waitFor(page, "the findings in Japanese", (s) => /FAULTY\.BAT:4: エラー: /.test(s.findings), 30000);
    if (!/GOTO NOWHERE: ラベル :NOWHERE がない/.test(ja.findings) || !/そのままのファイル/.test(ja.findings))
      failures.push(`the findings in Japanese: ${ja.findings}`);
    await page.selectOption("#language", "en");
    await waitFor(page, "the findings in English again", (s) => /FAULTY\.BAT:4: error: /.test(s.findings), 30000);

    // A menu typed in UTF-8, run, Down and Enter pressed on the screen.
    await typeAndRun(page, QUIET);
    if ((await page.evaluate(() => window.playground.state())).ready)
      failures.push("state() keeps the last run's ready");
    await waitFor(page, "the machine to start", (s) => s.started, 60000);
    await waitForMenu(page);
    await press(page, ["ArrowDown", "Enter"]);
    const st = await waitFor(page, "the end of the run", (s) => s.result !== null, 60000);
    if (!/MENU\.BAT: 1 page, 2 entries; .*0 errors, 0 warnings/.test(st.findings))
      failures.push(`the clean file's findings: ${st.findings}`);
    if (!/Converted with pick-sim --to-dos: UTF-8 made Shift-JIS, 10 line ends of LF alone made CR LF/.test(st.findings))
      failures.push(`what the conversion did: ${st.findings}`);
    if (/The file as it is/.test(st.findings)) failures.push("typed text was checked as a file");
    const batch = Buffer.from(await page.evaluate(() => window.playground.batch()), "base64");
    if (!batch.includes(Buffer.from("REM \x93\x64\x91\xEC\r\n", "latin1")))
      failures.push("the typed UTF-8 was not made Shift-JIS with CR LF");
    // The text memory and the "goes on at" line against pick-sim's run of
    // the same file and keys.
    const sim = simRun(pickSim, batch, "Down Enter");
    const rows = decodeDump(Buffer.from(await page.evaluate(() => window.playground.vram()), "base64")).rows;
    for (let i = 0; i < 25; i++)
      // Row 25 may hold the console's function-key labels, which pick-sim has not.
      if (!(i === 24 && /C1\s.*CU\s.*\^Z/.test(rows[i]) && !sim.rows[i]) &&
          rows[i].trimEnd() !== (sim.rows[i] || "").trimEnd())
        failures.push(`row ${i + 1}: PC-98 ${JSON.stringify(rows[i].trimEnd())}, ` +
                      `pick-sim ${JSON.stringify((sim.rows[i] || "").trimEnd())}`);
    const goesOn = `the batch file goes on at line ${sim.report.continues_at_line}: ${sim.report.continues_with}`;
    const said = real ? `PICK.EXE ended with exit code ${sim.report.exit_code}; ${goesOn}` : "T" + goesOn.slice(1);
    if (st.goesOn !== said) failures.push(`"goes on at" line: ${JSON.stringify(st.goesOn)}, not ${JSON.stringify(said)}`);
    if (st.result.batchPosition !== sim.report.batch_position)
      failures.push(`the batch position: ${st.result.batchPosition}, pick-sim's ${sim.report.batch_position}`);
    const png = await page.evaluate(() => window.playground.png());
    if (!st.pngEnabled || !png.startsWith("data:image/png;base64,") || png.length < 2000)
      failures.push(`the PNG: ${png.slice(0, 40)}... (${png.length} characters)`);

    // Under COMMAND.COM the batch file goes on past PICK.
    if (real) {
      await typeAndRun(page, LOUD);
      await waitForMenu(page);
      await press(page, ["ArrowDown", "Enter"]);
      await waitFor(page, "the end of the run", (s) => s.result !== null, 60000);
      const after = decodeDump(Buffer.from(await page.evaluate(() => window.playground.vram()), "base64")).rows;
      if (!after.some((r) => r.includes("電卓です")) || after.some((r) => r.includes("エディタです")))
        failures.push(`the screen after COMMAND.COM: ${JSON.stringify(after.map((r) => r.trimEnd()).filter((r) => r))}`);
    }

    // A refused file: no screen is left, and no PNG button.
    await typeAndRun(page, REFUSED);
    const no = await waitFor(page, "the refusal", (s) => /has no Shift-JIS form/.test(s.findings), 30000);
    if (no.pngEnabled || no.started) failures.push(`after a refusal: ${JSON.stringify(no)}`);

    // A name with folders and blanks becomes an 8.3 name; long findings
    // and long lines wrap within the page.
    await page.setViewportSize({ width: 1300, height: 640 });
    await typeAndRun(page, LONG, "../long one.bat");
    const long = await waitFor(page, "the long findings",
                               (s) => /GOTO y+: COMMAND.COM compares only the first 8/.test(s.findings), 30000);
    if (!/^LONGONE\.BAT:/m.test(long.findings)) failures.push(`the name of "../long one.bat": ${long.findings}`);
    if (long.width > 1300) failures.push(`long findings widen the page to ${long.width} px`);

    // The picture: examples/menu.bat run, the cursor moved once.
    if (o.picture) {
      await page.selectOption("#examples", "menu.bat");
      await page.click("#load");
      await page.waitForFunction(() => document.getElementById("text").value.includes("Editor"));
      await page.click("#run");
      await waitForMenu(page);
      const before = await page.evaluate(() => window.playground.png());
      await press(page, ["ArrowDown"]);
      await page.waitForFunction((b) => window.playground.png() !== b, before, { timeout: 30000, polling: 200 });
      await page.evaluate(() => window.scrollTo(0, 0));
      fs.mkdirSync(path.dirname(o.picture), { recursive: true });
      await page.screenshot({ path: o.picture });
    }

    if (outside.length) failures.push(`requests beyond the file: ${outside.join(", ")}`);
    if (errors.length) failures.push(`page errors: ${errors.join("; ")}`);
  } finally {
    await browser.close().catch(() => {});
  }
  for (const f of failures) console.log("FAIL " + f);
  if (!failures.length) console.log("page: passed");
  return failures.length ? 1 : 0;
}

main().then((code) => process.exit(code), (e) => {
  console.log("FAIL " + (e.stack || e));
  process.exit(1);
});
