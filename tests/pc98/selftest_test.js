// SELFTEST.BAT from the distribution floppy on the emulated PC-9800: the
// 2HD image is drive A:, mounted read-only as a write-protected floppy
// would be; MS-DOS 4.00's own COMMAND.COM (DOSBox-X reporting 3.30) runs
// "SELFTEST C:" with A: current, so the PICK.EXE of the floppy is the one
// under test (with --cpu 8086 on an 8086 model). Every case must pass: the report
// C:\PICKTEST.TXT holds each case's "ok" line and the verdict 「結果: 正常」,
// the text screen shows the same lines, and the image is unchanged.
//
//   node tests/pc98/selftest_test.js --image PICKnnn.HDM --msdos DIR [--cpu 8086] [--out DIR]
//
// Exit status 0 when it passed, 1 when it failed, 77 when the emulator's
// pieces, the image or the MS-DOS 4.00 files are missing.
"use strict";

const fs = require("fs");
const path = require("path");

const ROOT = path.resolve(__dirname, "..", "..");
const TOOLS = path.join(ROOT, "tools", "pc98");
const SKIP = 77;
const { missingForRealCommand } = require("./fixtures");

// What SELFTEST.BAT writes for each case that passes, and its verdict.
const CASES = ["ファイルの先頭近くの項目を名前で選ぶ", "512 バイト目にまたがる項目", "ファイルの最後の項目",
               "項目からメニューに戻って、もう一度選ぶ", "CALL で呼んだバッチファイルの中で選ぶ",
               "引数の多いバッチファイル（%1～%9 と SHIFT）", "-O の一覧を名前として読み戻す"];
const VERDICT = "結果: 正常";

function parseArgs(argv) {
  const args = {};
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (["--image", "--msdos", "--out"].includes(a)) args[a.slice(2)] = path.resolve(argv[++i]);
    else if (a === "--cpu") args.cpu = argv[++i];
    else throw new Error(`unknown argument ${a}`);
  }
  return args;
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  const missing = missingForRealCommand(args, ["image"]);
  if (missing.length) {
    console.log(`SKIPPED: missing ${missing.join(", ")}`);
    return SKIP;
  }
  const { Pc98 } = require(path.join(TOOLS, "pc98"));
  const { assemble } = require(path.join(TOOLS, "host"));
  const { decodeDump } = require(path.join(TOOLS, "screen"));
  const image = fs.readFileSync(args.image);
  const imageName = path.basename(args.image).toUpperCase();
  const pc98 = await Pc98.launch();
  const problems = [];
  let seconds = 0;
  try {
    const r = await pc98.run({
      files: { [imageName]: image, "COMMAND.COM": fs.readFileSync(path.join(args.msdos, "bin", "COMMAND.COM")),
               "VRAMDUMP.COM": assemble("vramdump.asm") },
      autoexec: [`imgmount a ${imageName} -t floppy -ro`, "ver set 3 30", "SET COMSPEC=C:\\COMMAND.COM",
                 "cls", "a:", "C:\\COMMAND.COM /E:2048 /C SELFTEST C:", "c:", "VRAMDUMP SCREEN.VRM"],
      done: "SCREEN.VRM",
      doneAbout: "SELFTEST.BAT and COMMAND.COM to end",
      collect: ["SCREEN.VRM", "PICKTEST.TXT", imageName],
      timeoutMs: 90000,
      extraConf: args.cpu ? `[cpu]\ncputype=${args.cpu}\n` : "",
    });
    seconds = r.seconds;
    const report = new TextDecoder("shift_jis").decode(r.files["PICKTEST.TXT"] || Buffer.alloc(0)).split("\r\n");
    const cases = report.filter((l) => /^(ok|NG|--)  /.test(l));
    const want = CASES.map((c) => `ok  ${c}`);
    if (JSON.stringify(cases) !== JSON.stringify(want))
      problems.push(`the report's cases ${JSON.stringify(cases)}, expected ${JSON.stringify(want)}`);
    if (!report.includes(VERDICT)) problems.push(`the report has no "${VERDICT}": ${JSON.stringify(report)}`);
    if (!report.includes("MS-DOS Version 3.30")) problems.push("the report does not name MS-DOS 3.30 (VER)");
    const rows = decodeDump(r.files["SCREEN.VRM"]).rows.map((row) => row.trimEnd());
    for (const line of [...want, VERDICT])
      if (!rows.includes(line)) problems.push(`the screen does not show "${line}"`);
    if (!r.files[imageName] || !r.files[imageName].equals(image)) problems.push("the floppy image changed");
    if (problems.length) {
      problems.push("PC-98 screen:");
      rows.forEach((row, i) => row && problems.push(`${String(i + 1).padStart(2)}|${row}`));
    }
    if (args.out) {
      const { encodePng } = require(path.join(TOOLS, "png"));
      fs.mkdirSync(args.out, { recursive: true });
      fs.writeFileSync(path.join(args.out, "floppy-selftest.png"), encodePng(r.frame.width, r.frame.height, r.frame.rgb));
    }
  } catch (e) {
    problems.push(e.message);
  } finally {
    await pc98.close();
  }
  console.log(`${problems.length ? "FAIL" : "ok  "} floppy-selftest (${seconds.toFixed(1)} s): A:\\SELFTEST C: ` +
              "from the write-protected floppy under COMMAND.COM 4.00, every case ok");
  for (const p of problems) console.log(`  ${p}`);
  return problems.length ? 1 : 0;
}

main().then((code) => process.exit(code), (e) => {
  console.log(`FAIL: ${e.message}`);
  process.exit(1);
});
