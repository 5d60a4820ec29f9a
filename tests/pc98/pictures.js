// Regenerates docs/img/pc98-*.png: the menus of examples/pc98-*.bat as the
// real PICK.EXE draws them on the emulated PC-9800. Each picture is taken
// while the menu waits for a key (the examples' start sequence hides the
// cursor and the function-key line, so neither changes the picture); Escape
// then ends the run.
//
//   node tests/pc98/pictures.js [--pick-exe FILE] [--pick-sim FILE] [--pick-scenario FILE]
//                               [--host FILE] [--out DIR] [NAME...]
//
// The defaults are build/dos/PICK.EXE, build/pick-sim (it reads the key
// script), build/pick-scenario (it makes the test host's control file),
// the DOS test host's source (tools/dos/host.asm, assembled with nasm) and
// docs/img. NAMEs pick examples by their short name (basic, columns, ...).
"use strict";

const fs = require("fs");
const path = require("path");

const PC98 = path.join(__dirname, "..", "..", "tools", "pc98");
const { Pc98 } = require(path.join(PC98, "pc98"));
const host = require(path.join(PC98, "host"));
const { batchFacts, dosName, ROOT } = host;
const { runOnPc98 } = require("./scenario");

// Short name, example batch file, what the picture shows.
const PICTURES = [
  ["basic", "pc98-basic.bat", "the default one-column menu"],
  ["columns", "pc98-columns.bat", "two columns, page titles and the page label"],
  ["horizontal", "pc98-horizontal.bat", "the H layout: entries numbered along the rows"],
  ["nihongo", "pc98-nihongo.bat", "the -D preset with Japanese titles"],
];

function parseArgs(argv) {
  const args = {
    "pick-exe": path.join(ROOT, "build", "dos", "PICK.EXE"),
    "pick-sim": path.join(ROOT, "build", "pick-sim"),
    "pick-scenario": path.join(ROOT, "build", "pick-scenario"),
    host: host.defaultSource(),
    out: path.join(ROOT, "docs", "img"),
    names: [],
  };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (["--pick-exe", "--pick-sim", "--pick-scenario", "--host", "--out"].includes(a))
      args[a.slice(2)] = path.resolve(argv[++i]);
    else args.names.push(a);
  }
  return args;
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  for (const key of ["pick-exe", "pick-scenario", "host"])
    if (!fs.existsSync(args[key])) throw new Error(`${args[key]} is missing (build it first: cmake --build build)`);
  const chosen = args.names.length ? PICTURES.filter(([n]) => args.names.includes(n)) : PICTURES;
  fs.mkdirSync(args.out, { recursive: true });
  const pc98 = await Pc98.launch();
  try {
    for (const [name, file, about] of chosen) {
      const facts = batchFacts(args["pick-scenario"], path.join(ROOT, "examples", file),
                               { batch_name: dosName(file), keys: "Esc" });
      const result = await runOnPc98(pc98, { ...facts, still: true },
                                     { pickExe: args["pick-exe"], host: args.host, pickSim: args["pick-sim"] });
      if (result.exitCode !== 0) throw new Error(`${file}: PICK.EXE ended with ${result.exitCode}`);
      const out = path.join(args.out, `pc98-${name}.png`);
      fs.writeFileSync(out, result.stillPng);
      console.log(`${path.relative(ROOT, out)}: ${about} (${result.seconds.toFixed(1)} s)`);
    }
  } finally {
    await pc98.close();
  }
}

main().catch((e) => {
  console.error(`pictures: ${e.message}`);
  process.exit(1);
});
