// Makes the playground's page: tools/playground.html with everything it
// needs inside, so that it runs opened from the disk (a file:// address)
// with no server and no network. It holds the check (pick-sim built for
// WebAssembly, wasm/), DOSBox-X's PC-98 machine (the `emulators` package of
// tools/pc98's npm lock: its loader, the JSPI build of DOSBox-X and libzip),
// the 8086 PICK.EXE, the examples, and either MS-DOS 4.00's COMMAND.COM with
// RIG.COM (when --msdos names its files), so that the batch file goes on
// past PICK under the real interpreter, or else the DOS test host, which
// ends the run with pick, whose control file pick-scenario (in the same
// WebAssembly program) makes. Each
// file is gzipped and written in base64; the page unpacks them as it opens.
// The release's PICKnnn.HTM (tools/dist) and the server of
// tools/playground.sh are this page.
//
//   node tools/playground_page.js --out FILE --pick-exe PICK.EXE
//        --pick-sim-wasm pick-sim.wasm [--msdos DIR] [--version 1.3]
//        [--host HOST.COM|host.asm]
//
// (--host: without COMMAND.COM.)
"use strict";

const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

const PC98 = path.join(__dirname, "pc98");
const host = require(path.join(PC98, "host"));
const { assemble } = host;

const ROOT = path.resolve(__dirname, "..");
const TEMPLATE = path.join(__dirname, "playground.html");
const EMULATORS = path.join(PC98, "node_modules", "emulators");
const EMULATOR_FILES = ["emulators.js", "wdosbox-x-jspi.js", "wdosbox-x-jspi.wasm", "wlibzip.js", "wlibzip.wasm"];
const SCRIPTS = [path.join(__dirname, "wasi.js"), path.join(PC98, "dos_name.js")];
const MARK = "<!-- @PAGE@ -->";

// The command line's name of an option: pickExe is --pick-exe.
function optionName(key) {
  return "--" + key.replace(/[A-Z]/g, (c) => "-" + c.toLowerCase());
}

// COMMAND.COM 4.00 of the MS-DOS files, or null when they are not there.
function commandCom(msdos) {
  const file = msdos && path.join(msdos, "bin", "COMMAND.COM");
  return file && fs.existsSync(file) ? file : null;
}

function interpreterName(msdos) {
  return commandCom(msdos) ? "COMMAND.COM 4.00" : "the DOS test host";
}

function readJson(file) {
  return JSON.parse(fs.readFileSync(file, "utf8"));
}

// What runs the batch file on the PC-98, and the files that go on its C:
// drive besides the batch file; "@BATCH@" stands for the batch file's name.
function machine(o) {
  const command = commandCom(o.msdos);
  if (command) {
    // COMMAND.COM of /C runs the file through RIG W, which records where
    // each PICK left the batch file (EXITS.BIN); its licence goes with it.
    return {
      interpreter: interpreterName(o.msdos),
      files: { "COMMAND.COM": fs.readFileSync(command), "PICK.EXE": fs.readFileSync(o.pickExe),
               "RIG.COM": assemble(path.join(ROOT, "tools", "dos", "rig.asm")),
               LICENSE: fs.readFileSync(path.join(o.msdos, "LICENSE")) },
      commands: ["ver set 3 30", "SET COMSPEC=C:\\COMMAND.COM", "cls", "VRAMDUMP READY.VRM",
                 "RIG W C:\\COMMAND.COM /E:2048 /C @BATCH@", "VRAMDUMP SCREEN.VRM"],
      report: "EXITS.BIN",
      control: null,
    };
  }
  if (!o.host) throw new Error("without COMMAND.COM the page needs --host");
  const hostCom = o.host.endsWith(".asm") ? assemble(o.host) : fs.readFileSync(o.host);
  const job = host.job({ control: Buffer.alloc(0), hostCom, wrapperCom: assemble("pc98host.asm"),
                         pickExe: o.pickExe });
  const files = { ...job.files };
  delete files["PICK.CTL"];
  // READY.VRM: DOS is up and the host starts pick; SCREEN.VRM: pick ended.
  return { interpreter: interpreterName(o.msdos), files,
           commands: ["cls", "VRAMDUMP READY.VRM", ...job.commands, "VRAMDUMP SCREEN.VRM"],
           report: "RESULT.BIN", control: "PICK.CTL" };
}

function packed(bytes) {
  return zlib.gzipSync(bytes, { level: 9 }).toString("base64");
}

// The page's text: the template with its data and its scripts put in at
// the mark. Nothing in it changes from one build of the same files to the
// next.
function buildPage(o) {
  const template = fs.readFileSync(TEMPLATE, "utf8");
  if (template.split(MARK).length !== 2) throw new Error(`${TEMPLATE}: no single ${MARK}`);
  const m = machine(o);
  const emulators = readJson(path.join(EMULATORS, "package.json"));
  const assets = {};
  for (const name of EMULATOR_FILES) assets[name] = packed(fs.readFileSync(path.join(EMULATORS, "dist", name)));
  assets["pick-sim.wasm"] = packed(fs.readFileSync(o.pickSimWasm));
  m.files["VRAMDUMP.COM"] = assemble("vramdump.asm");
  for (const [name, bytes] of Object.entries(m.files)) assets["dos/" + name] = packed(bytes);
  const examples = fs.readdirSync(path.join(ROOT, "examples")).filter((n) => n.toLowerCase().endsWith(".bat")).sort();
  for (const name of examples) assets["examples/" + name] = packed(fs.readFileSync(path.join(ROOT, "examples", name)));
  const data = {
    version: o.version || null,
    interpreter: m.interpreter,
    environment: host.ENVIRONMENT,
    dosFiles: Object.keys(m.files).sort(),
    commands: m.commands,
    report: m.report,
    control: m.control,
    examples,
    emulators: { version: emulators.version, license: emulators.license,
                 source: emulators.repository && emulators.repository.url.replace(/^git\+/, "").replace(/\.git$/, "") },
    licences: {
      pick: fs.readFileSync(path.join(ROOT, "LICENSE"), "utf8"),
      emulators: fs.readFileSync(path.join(EMULATORS, "LICENSE"), "utf8"),
      ...(m.files.LICENSE ? { msdos: m.files.LICENSE.toString("utf8") } : {}),
    },
    assets,
  };
  // Inside a <script> element nothing may close it.
  const json = JSON.stringify(data).replace(/</g, "\\u003c");
  const scripts = SCRIPTS.map((file) => {
    const text = fs.readFileSync(file, "utf8");
    if (/<\/script/i.test(text)) throw new Error(`${file} holds "</script"`);
    return `<script>\n${text}</script>`;
  });
  const block = [`<script type="application/json" id="pick-page">${json}</script>`, ...scripts].join("\n");
  return Buffer.from(template.replace(MARK, () => block), "utf8");
}

function options(argv) {
  const o = {};
  for (let i = 2; i < argv.length; i += 2) {
    const name = argv[i].replace(/^--/, "");
    o[name.replace(/-(.)/g, (_, c) => c.toUpperCase())] = argv[i + 1];
  }
  for (const need of ["out", "pickExe", "pickSimWasm"])
    if (!o[need]) throw new Error(`${optionName(need)} is needed`);
  for (const name of ["out", "pickExe", "pickSimWasm", "host", "msdos"])
    if (o[name]) o[name] = path.resolve(o[name]);
  return o;
}

if (require.main === module) {
  try {
    const o = options(process.argv);
    const page = buildPage(o);
    fs.writeFileSync(o.out, page);
    console.log(`${o.out}: ${page.length} bytes, ${zlib.gzipSync(page, { level: 9 }).length} gzipped; ` +
                `the batch files run under ${interpreterName(o.msdos)}`);
  } catch (e) {
    console.error(`playground_page: ${e.message}`);
    process.exit(1);
  }
}

module.exports = { buildPage, interpreterName };
