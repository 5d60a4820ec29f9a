// The playground's server: serves tools/playground.html on 127.0.0.1 with
// what it needs from the checkout, and nothing from the network. The page
// runs DOSBox-X's PC-98 machine (the `emulators` package of tools/pc98, the
// same the tests use) with the 8086 PICK.EXE. With --msdos (the MS-DOS 4.00
// files of ../shared/msdos4) the batch file runs under that COMMAND.COM, so
// that it goes on past PICK; without, the DOS test host starts pick in
// place of COMMAND.COM, as the PC-9800 tests run it, and the run ends with
// pick.
//
//   node tools/playground.js --pick-sim build/pick-sim --pick-exe build/dos/PICK.EXE
//                            --pick-scenario build/pick-scenario
//                            --host tools/dos/host.asm [--msdos DIR] [--port N]
//
// (--host: the DOS test host, built, or its source for nasm.)
//
// GET /               the page
// GET /dist/...       the emulator's files
// GET /about          JSON: the interpreter the runs have ("COMMAND.COM 4.00"
//                     or "the DOS test host")
// GET /examples       the names of examples/*.bat, as JSON
// GET /examples/NAME  one example's bytes
// POST /prepare       body: a batch file's bytes (?name=MENU.BAT&tail=...;
//                     &typed=1 for text typed on the page rather than a
//                     file). Answers JSON: pick-sim --check's report of the
//                     file as it is (for a file that --to-dos changes), what
//                     --to-dos changed, the file as DOS text, the check's
//                     report of that, and the files and commands the PC-98
//                     needs to run it; or the refusal of --to-dos.
"use strict";

const childProcess = require("child_process");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");

const PC98 = path.join(__dirname, "pc98");
const host = require(path.join(PC98, "host"));
const { assemble, batchFacts, dosName, ROOT } = host;

const DIST = path.join(PC98, "node_modules", "emulators", "dist");
const PAGE = path.join(__dirname, "playground.html");
const EXAMPLES = path.join(ROOT, "examples");
const LIMIT = 1 << 20;  // the largest batch file taken

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".json": "application/json",
};

function options(argv) {
  const o = { port: 0 };
  for (let i = 2; i < argv.length; i += 2) {
    const name = argv[i].replace(/^--/, "");
    o[name.replace(/-(.)/g, (_, c) => c.toUpperCase())] = argv[i + 1];
  }
  for (const need of ["pickSim", "pickExe", "pickScenario", "host"])
    if (!o[need]) throw new Error(`--${need.replace(/[A-Z]/g, (c) => "-" + c.toLowerCase())} is needed`);
  o.port = Number(o.port) || 0;
  for (const name of ["pickSim", "pickExe", "pickScenario", "host"]) o[name] = path.resolve(o[name]);
  if (o.msdos) o.msdos = path.resolve(o.msdos);
  return o;
}

// COMMAND.COM 4.00 of the MS-DOS files, or null when they are not there.
function commandCom(o) {
  const file = o.msdos && path.join(o.msdos, "bin", "COMMAND.COM");
  return file && fs.existsSync(file) ? file : null;
}

function interpreterName(o) {
  return commandCom(o) ? "COMMAND.COM 4.00" : "the DOS test host";
}

function runSim(pickSim, args, env, cwd) {
  return childProcess.spawnSync(pickSim, args, { cwd, timeout: 60000, env: { ...env, PATH: process.env.PATH } });
}

// The batch file made ready for the PC-98: the check of the file as it is,
// --to-dos, the check of what it wrote, the run's files.
function prepare(o, bytes, name, tail, typed) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "pick-playground-"));
  try {
    const batchName = dosName(name || "MENU.BAT");
    const given = path.join(dir, "given", batchName);
    const dos = path.join(dir, batchName);
    fs.mkdirSync(path.dirname(given));
    fs.writeFileSync(given, bytes);
    const converted = runSim(o.pickSim, ["--to-dos", batchName, "--report", "changes.json",
                                         path.join("given", batchName)], {}, dir);
    if (converted.status !== 0)
      return { refused: converted.stderr.toString("utf8").replace(/given\//g, "").trim() };
    const changes = JSON.parse(fs.readFileSync(path.join(dir, "changes.json"), "utf8"));
    const changed = changes.from_utf8 || changes.lf_alone > 0 || changes.cr_alone > 0 ||
                    changes.last_line_end;
    const batch = fs.readFileSync(dos);
    const command = commandCom(o);
    // The check sees what DOS will see: the file, the program's name, the
    // environment the interpreter gives, the tail (under COMMAND.COM the
    // one the batch file's PICK line gives, as pick-scenario reads it).
    const facts = batchFacts(o.pickScenario, dos, { batch_name: `C:\\${batchName}`, tail });
    const checkTail = command ? facts.program_tail : tail;
    const check = (file, cwd) => runSim(o.pickSim, ["--check", "--program", "C:\\PICK.EXE", "--tail", checkTail,
                                                   file], host.ENVIRONMENT, cwd);
    const checked = check(batchName, dir);
    const asGiven = changed && !typed ? check(batchName, path.dirname(given)) : null;
    const answer = {
      batchName,
      interpreter: interpreterName(o),
      batch: batch.toString("base64"),
      changes: changed ? changes : null,
      given: asGiven && { check: asGiven.stdout.toString("utf8"), checkStatus: asGiven.status },
      check: checked.stdout.toString("utf8"),
      checkStatus: checked.status,
    };
    let files, commands;
    if (command) {
      // COMMAND.COM of /C runs the file through RIG W, which records where
      // each PICK left the batch file (EXITS.BIN); LICENSE goes with it.
      files = { "COMMAND.COM": fs.readFileSync(command), "PICK.EXE": fs.readFileSync(o.pickExe),
                "RIG.COM": assemble(path.join(ROOT, "tools", "dos", "rig.asm")),
                LICENSE: fs.readFileSync(path.join(o.msdos, "LICENSE")) };
      commands = ["ver set 3 30", "SET COMSPEC=C:\\COMMAND.COM", "cls", "VRAMDUMP READY.VRM",
                  `RIG W C:\\COMMAND.COM /E:2048 /C ${batchName}`, "VRAMDUMP SCREEN.VRM"];
    } else {
      const hostCom = o.host.endsWith(".asm") ? assemble(o.host) : fs.readFileSync(o.host);
      const job = host.job({ control: Buffer.from(facts.keyboard_control, "latin1"), hostCom,
                             wrapperCom: assemble("pc98host.asm"), pickExe: o.pickExe });
      files = job.files;
      // READY.VRM: DOS is up and the host starts pick; SCREEN.VRM: pick ended.
      commands = ["cls", "VRAMDUMP READY.VRM", ...job.commands, "VRAMDUMP SCREEN.VRM"];
    }
    files = { ...files, "VRAMDUMP.COM": assemble("vramdump.asm"), [batchName]: batch };
    answer.files = Object.entries(files).map(([n, b]) => ({ path: n, base64: Buffer.from(b).toString("base64") }));
    answer.commands = commands;
    return answer;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

function send(res, status, type, body) {
  res.writeHead(status, { "Content-Type": type, "Cache-Control": "no-store" });
  res.end(body);
}

function serveFile(res, file) {
  if (!file || !fs.existsSync(file) || !fs.statSync(file).isFile()) return send(res, 404, "text/plain", "not found\n");
  res.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
                       "Cache-Control": "no-store" });
  fs.createReadStream(file).pipe(res);
}

function inside(folder, relative) {
  const candidate = path.normalize(path.join(folder, relative));
  return candidate.startsWith(folder + path.sep) ? candidate : null;
}

function examples() {
  return fs.readdirSync(EXAMPLES).filter((n) => n.toLowerCase().endsWith(".bat")).sort();
}

function handler(o) {
  return (req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    const p = decodeURIComponent(url.pathname);
    if (req.method === "GET") {
      if (p === "/" || p === "/playground.html") return serveFile(res, PAGE);
      if (p.startsWith("/dist/")) return serveFile(res, inside(DIST, p.slice(6)));
      if (p === "/about") return send(res, 200, TYPES[".json"], JSON.stringify({ interpreter: interpreterName(o) }));
      if (p === "/examples") return send(res, 200, TYPES[".json"], JSON.stringify(examples()));
      if (p.startsWith("/examples/") && examples().includes(p.slice(10)))
        return serveFile(res, path.join(EXAMPLES, p.slice(10)));
      return send(res, 404, "text/plain", "not found\n");
    }
    if (req.method === "POST" && p === "/prepare") {
      const chunks = [];
      let size = 0;
      req.on("data", (c) => {
        size += c.length;
        if (size <= LIMIT) chunks.push(c);
      });
      req.on("end", () => {
        if (size > LIMIT) return send(res, 413, "text/plain", "a batch file of at most 1 MiB\n");
        try {
          const answer = prepare(o, Buffer.concat(chunks), url.searchParams.get("name"),
                                 url.searchParams.get("tail") || "", url.searchParams.get("typed") === "1");
          send(res, 200, TYPES[".json"], JSON.stringify(answer));
        } catch (e) {
          send(res, 500, "text/plain", String(e.message || e) + "\n");
        }
      });
      return;
    }
    send(res, 405, "text/plain", "not allowed\n");
  };
}

// Starts the server; resolves with it once it listens.
function serve(o) {
  o = { ...o, pickSim: path.resolve(o.pickSim), pickExe: path.resolve(o.pickExe),
        pickScenario: path.resolve(o.pickScenario), host: path.resolve(o.host),
        msdos: o.msdos && path.resolve(o.msdos) };
  const server = http.createServer(handler(o));
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(o.port, "127.0.0.1", () => resolve(server));
  });
}

if (require.main === module) {
  let o;
  try {
    o = options(process.argv);
  } catch (e) {
    console.error(`playground: ${e.message}`);
    process.exit(2);
  }
  serve(o).then((server) => {
    console.log(`pick's playground: http://127.0.0.1:${server.address().port}/ (Ctrl-C ends it); ` +
                `the batch files run under ${interpreterName(o)}`);
  }, (e) => {
    console.error(`playground: ${e.message}`);
    process.exit(1);
  });
}

module.exports = { serve };
