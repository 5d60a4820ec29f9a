// The distribution floppy on the emulated PC-9800: DOSBox-X mounts the 2HD
// image (imgmount) as drive A:, and the DOS test host runs A:\PICK.EXE, the
// program on the floppy, for a menu batch file on the floppy. Drive C: holds
// only the test host and its helpers, no PICK.EXE, so what runs is what a
// user would copy from the disk. The keys are pressed on the PC-98 keyboard;
// the run must end with exit code 0 at the batch position after the chosen
// title, with nothing on standard error and nothing of the menu left on the
// screen (the batch file's exit sequence clears it). Then
// the machine boots from the image, whose boot sector must say that it is
// not a system disk.
//
//   node tests/pc98/floppy_test.js --image PICKnnn.HDM --files DIR --pick-scenario F
//                                  [--host host.asm]
//
// DIR holds the files of the image as the distribution staged them (the
// batch file is read from there to know its positions; pick-scenario makes
// the test host's control file for it). Exit status 0 when
// the run passed, 1 when it failed, 77 when the emulator's pieces or the
// image are missing.
"use strict";

const fs = require("fs");
const path = require("path");

const ROOT = path.resolve(__dirname, "..", "..");
const TOOLS = path.join(ROOT, "tools", "pc98");
const { TextEncoderSjis } = require("./fixtures");
const SKIP = 77;

// JMENU.BAT is examples/pc98-nihongo.bat: -D, Japanese titles. Down, Down,
// Enter chooses the third entry.
const BATCH = "JMENU.BAT";
const KEYS = ["down", "down", "enter"];
const CHOSEN = "●通信ソフト";

function parseArgs(argv) {
  const args = { host: path.join(ROOT, "tools", "dos", "host.asm") };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (["--image", "--files", "--host", "--pick-scenario", "--out"].includes(a))
      args[a.slice(2)] = path.resolve(argv[++i]);
    else throw new Error(`unknown argument ${a}`);
  }
  return args;
}

// The batch position of the line after the one that holds text.
function positionAfter(bytes, text) {
  const needle = Buffer.from(new TextEncoderSjis().encode(text));
  const at = bytes.indexOf(needle);
  if (at < 0) throw new Error(`${BATCH}: no line "${text}"`);
  const end = bytes.indexOf(0x0a, at);
  return end < 0 ? bytes.length : end + 1;
}

// The test host, told to start the floppy's PICK.EXE: the host names
// C:\PICK.EXE; the same number of bytes name A:\PICK.EXE.
function hostForDriveA(hostCom) {
  const from = Buffer.from("C:\\PICK.EXE\0", "latin1");
  const at = hostCom.indexOf(from);
  if (at < 0 || hostCom.indexOf(from, at + 1) >= 0)
    throw new Error("the test host does not name C:\\PICK.EXE exactly once");
  const patched = Buffer.from(hostCom);
  patched.write("A", at, "latin1");
  return patched;
}

// Boots the PC-98 from the image (DOSBox-X "boot a:"): the boot sector's
// code must write its one line, row 13 from column 5, on a dark screen.
// The PC/AT boot code that mformat writes would show nothing at all there.
async function bootCheck(pc98, image, imageName) {
  const { withTimeout, sleep } = require(path.join(TOOLS, "pc98"));
  const page = await withTimeout(pc98.browser.newPage(), 15000, "opening a page");
  try {
    await withTimeout(page.goto(pc98.base), 15000, "loading the page");
    const conf = ["[dosbox]", "machine=pc98", "", "[mixer]", "nosound=true", "",
                  "[autoexec]", "@echo off", "mount c .", "c:",
                  `imgmount a ${imageName} -t floppy`, "boot a:", ""].join("\n");
    await withTimeout(page.evaluate(([c, f]) => boot(c, f),
                                    [conf, [{ path: imageName, base64: image.toString("base64") }]]),
                      30000, "booting DOSBox-X");
    // The line is written once and the machine halts: wait for a picture
    // that holds it and then stays.
    const from = Date.now();
    let fr = null;
    for (;;) {
      const st = await withTimeout(page.evaluate(() => state()), 15000, "reading the page state");
      if (Date.now() - from > 2000 && st.stillMs > 1500) {
        fr = await withTimeout(page.evaluate(() => frame()), 15000, "taking the frame");
        if (fr && litRows(fr).length) break;
      }
      if (Date.now() - from > 30000) return ["no still picture with text within 30 s of booting from the image"];
      await sleep(200);
    }
    const rows = litRows(fr);
    if (rows.length !== 1 || rows[0] !== 13) return [`text on rows [${rows.join(", ")}] after booting, expected row 13 only`];
    return [];
  } finally {
    await withTimeout(page.close(), 10000, "closing the page").catch(() => {});
  }
}

// The text rows (1 to 25, 16 pixel lines each) of a frame with any lit pixel.
function litRows(fr) {
  const rgb = Buffer.from(fr.base64, "base64");
  const rows = new Set();
  const rowHeight = fr.height / 25;
  for (let y = 0; y < fr.height; y++)
    for (let x = 0; x < fr.width; x++) {
      const at = 3 * (y * fr.width + x);
      if (rgb[at] + rgb[at + 1] + rgb[at + 2] > 192) { rows.add(Math.floor(y / rowHeight) + 1); break; }
    }
  return [...rows].sort((a, b) => a - b);
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  const { missingPieces } = require(path.join(TOOLS, "pc98"));
  const missing = missingPieces() || [];
  for (const key of ["image", "files", "pick-scenario"])
    if (!args[key] || !fs.existsSync(args[key])) missing.push(`--${key} ${args[key] || "(not given)"}`);
  if (missing.length) {
    console.log(`SKIPPED: missing ${missing.join(", ")}`);
    return SKIP;
  }
  const { Pc98 } = require(path.join(TOOLS, "pc98"));
  const host = require(path.join(TOOLS, "host"));
  const { assemble, batchFacts } = host;
  const { KEYS: KEY_CODES } = require("./scenario");
  const { decodeDump } = require(path.join(TOOLS, "screen"));

  const image = fs.readFileSync(args.image);
  const batch = fs.readFileSync(path.join(args.files, BATCH));
  const position = positionAfter(batch, CHOSEN);
  const hostCom = args.host.endsWith(".asm") ? assemble(args.host) : fs.readFileSync(args.host);
  // The batch block names the file on drive A:.
  const facts = batchFacts(args["pick-scenario"], path.join(args.files, BATCH),
                           { batch_name: `A:\\${BATCH}` });
  const imageName = path.basename(args.image).toUpperCase();

  const pc98 = await Pc98.launch();
  const problems = [];
  const started = Date.now();
  try {
    const r = await pc98.run({
      files: {
        [imageName]: image,
        "PICK.CTL": Buffer.from(facts.keyboard_control, "latin1"),
        "HOST.COM": hostForDriveA(hostCom),
        "PC98HOST.COM": assemble("pc98host.asm"),
        "VRAMDUMP.COM": assemble("vramdump.asm"),
      },
      autoexec: [`imgmount a ${imageName} -t floppy`, "dir a: /w > DIRA.TXT", "cls",
                 "VRAMDUMP READY.VRM", "PC98HOST", "VRAMDUMP SCREEN.VRM"],
      ready: "READY.VRM",
      keys: KEYS.map((k) => KEY_CODES[k].js),
      done: "SCREEN.VRM",
      doneAbout: "A:\\PICK.EXE and the test host to end",
      collect: ["SCREEN.VRM", "DIRA.TXT", "RESULT.BIN", "STDERR.TXT"],
      timeoutMs: 60000,
    });
    const listing = (r.files["DIRA.TXT"] || Buffer.alloc(0)).toString("latin1");
    if (!/PICK(\.|\s+)EXE/.test(listing) || !/JMENU(\.|\s+)BAT/.test(listing))
      problems.push(`drive A: does not list PICK.EXE and ${BATCH}: ${JSON.stringify(listing)}`);
    const result = host.readResult(r.files["RESULT.BIN"]);
    if (result.execFailed) problems.push(`the host could not start A:\\PICK.EXE (DOS error ${result.execError})`);
    if (result.exitCode !== 0) problems.push(`exit code ${result.exitCode}, expected 0`);
    if (result.batchPosition !== position)
      problems.push(`batch position ${result.batchPosition}, expected ${position} (after "${CHOSEN}")`);
    const stderr = r.files["STDERR.TXT"];
    if (stderr && stderr.length) problems.push(`standard error: ${JSON.stringify(stderr.toString("latin1"))}`);
    // JMENU.BAT clears the screen as pick ends: nothing of the menu stays.
    const screen = decodeDump(r.files["SCREEN.VRM"]);
    const rows = screen.rows.map((row) => row.trimEnd());
    for (const title of ["エディタ", "表計算", "通信ソフト"])
      if (rows.some((row) => row.includes(title))) problems.push(`the menu's "${title}" stayed on the screen`);
    if (problems.length) {
      problems.push("PC-98 screen:");
      rows.forEach((row, i) => row.trim() && problems.push(`${String(i + 1).padStart(2)}|${row}`));
    }
    if (args.out) {
      const { encodePng } = require(path.join(TOOLS, "png"));
      fs.mkdirSync(args.out, { recursive: true });
      fs.writeFileSync(path.join(args.out, "floppy-menu.png"), encodePng(r.frame.width, r.frame.height, r.frame.rgb));
    }
    problems.push(...(await bootCheck(pc98, image, imageName)).map((p) => `boot: ${p}`));
  } catch (e) {
    problems.push(e.message);
  } finally {
    await pc98.close();
  }
  const took = ((Date.now() - started) / 1000).toFixed(1);
  console.log(`${problems.length ? "FAIL" : "ok  "} floppy-menu (${took} s): ${imageName} as drive A:, ` +
              `A:\\PICK.EXE runs A:\\${BATCH}; Down, Down, Enter chooses "${CHOSEN}" at ${position}; ` +
              "booting from it shows the boot sector's line");
  for (const p of problems) console.log(`  ${p}`);
  return problems.length ? 1 : 0;
}

main().then((code) => process.exit(code), (e) => {
  console.log(`FAIL: ${e.message}`);
  process.exit(1);
});
