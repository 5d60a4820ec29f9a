// The playground's server: serves tools/playground.html on 127.0.0.1 with
// what it needs from the checkout, and nothing from the network. The page
// runs DOSBox-X's PC-98 machine (the `emulators` package of tools/pc98, the
// same the tests use) with the 8086 PICK.EXE, started by the DOS test host
// in place of COMMAND.COM, as the PC-9800 tests run it.
//
//   node tools/playground.js --pick-sim build/pick-sim --pick-exe build/dos/PICK.EXE
//                            --pick-scenario build/pick-scenario
//                            --host tools/dostest/host.asm [--port N]
//
// (--host: the DOS test host, built, or its source for nasm.)
//
// GET /               the page
// GET /dist/...       the emulator's files
// GET /examples       the names of examples/*.bat, as JSON
// GET /examples/NAME  one example's bytes
// POST /prepare       body: a batch file's bytes (?name=MENU.BAT&tail=...).
//                     Answers JSON: the file as DOS text (UTF-8 converted, as
//                     pick-sim --to-dos does), pick-sim --check's report of
//                     it, and the files the PC-98 needs to run it; or the
//                     refusal of --to-dos.
"use strict";

const childProcess = require("child_process");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");

const PC98 = path.join(__dirname, "pc98");
const host = require(path.join(PC98, "host"));
const { assemble, batchFacts, dosName, ROOT } = require(path.join(PC98, "scenario"));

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
  return o;
}

function runSim(pickSim, args, env, cwd) {
  return childProcess.spawnSync(pickSim, args, { cwd, timeout: 60000, env: { ...env, PATH: process.env.PATH } });
}

// The batch file made ready for the PC-98: --to-dos, --check, the run's files.
function prepare(o, bytes, name, tail) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "pick-playground-"));
  try {
    const batchName = dosName(name || "MENU.BAT");
    const given = path.join(dir, "upload.txt");
    const dos = path.join(dir, batchName);
    fs.writeFileSync(given, bytes);
    const converted = runSim(o.pickSim, ["--to-dos", batchName, "upload.txt"], {}, dir);
    if (converted.status !== 0)
      return { refused: converted.stderr.toString("utf8").replace(/upload\.txt/g, batchName).trim() };
    // The check sees what DOS will see: the file, the program's name, the
    // environment the test host gives, the tail.
    const checked = runSim(o.pickSim, ["--check", "--program", "C:\\PICK.EXE", "--tail", tail, batchName],
                           host.ENVIRONMENT, dir);
    const batch = fs.readFileSync(dos);
    const hostCom = o.host.endsWith(".asm") ? assemble(o.host) : fs.readFileSync(o.host);
    const facts = batchFacts(o.pickScenario, dos, { batch_name: `C:\\${batchName}`, tail });
    const job = host.job({ control: Buffer.from(facts.keyboard_control, "latin1"), hostCom,
                           wrapperCom: assemble("pc98host.asm"), pickExe: o.pickExe });
    const files = { ...job.files, "VRAMDUMP.COM": assemble("vramdump.asm"), [batchName]: batch };
    return {
      batchName,
      batch: batch.toString("base64"),
      check: checked.stdout.toString("utf8"),
      checkStatus: checked.status,
      files: Object.entries(files).map(([n, b]) => ({ path: n, base64: Buffer.from(b).toString("base64") })),
      // READY.VRM: DOS is up and the host starts pick; SCREEN.VRM: pick ended.
      commands: ["cls", "VRAMDUMP READY.VRM", ...job.commands, "VRAMDUMP SCREEN.VRM"],
    };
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
                                 url.searchParams.get("tail") || "");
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
        pickScenario: path.resolve(o.pickScenario), host: path.resolve(o.host) };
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
    console.log(`pick's playground: http://127.0.0.1:${server.address().port}/ (Ctrl-C ends it)`);
  }, (e) => {
    console.error(`playground: ${e.message}`);
    process.exit(1);
  });
}

module.exports = { serve };
