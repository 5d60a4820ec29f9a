// The DOS side of a run on the emulated PC-9800, for the playground and the
// tests: the DOS programs assembled with nasm, the DOS names of host files,
// and how a batch file reaches the DOS test host (tools/dos/host.asm), the
// program that stands in for COMMAND.COM: the files it needs on the C:
// drive with its control file PICK.CTL (which pick-scenario makes), the DOS
// command that runs it on the PC-98 (through PC98HOST.COM, see
// pc98host.asm) and its report RESULT.BIN.
"use strict";

const childProcess = require("child_process");
const crypto = require("crypto");
const fs = require("fs");
const os = require("os");
const path = require("path");

// The DOS name of a host file, the one rule that the page holds too.
const { dosName } = require("./dos_name");

const { Pc98Error } = require("./pc98");

const HERE = __dirname;
const ROOT = path.resolve(HERE, "..", "..");

// The .COM that nasm makes of source (a path, or a name in tools/pc98),
// cached by the source's hash.
function assemble(source) {
  source = path.resolve(HERE, source);
  const text = fs.readFileSync(source);
  const digest = crypto.createHash("sha1").update(text).digest("hex").slice(0, 12);
  const dir = path.join(os.tmpdir(), `pick-pc98-${process.getuid ? process.getuid() : 0}`);
  const out = path.join(dir, `${path.basename(source, ".asm")}-${digest}.com`);
  if (!fs.existsSync(out)) {
    fs.mkdirSync(dir, { recursive: true });
    const tmp = `${out}.${process.pid}`;
    try {
      childProcess.execFileSync("nasm", ["-f", "bin", "-o", tmp, source],
                                { stdio: ["ignore", "ignore", "pipe"], timeout: 30000 });
    } catch (e) {
      throw new Pc98Error(`assembling ${path.basename(source)} with nasm failed: ${e.stderr || e.message}`);
    }
    fs.renameSync(tmp, out);
  }
  return fs.readFileSync(out);
}

// The facts of scenarios: files (paths), or scenarios made here (an object,
// name -> fields, batch files as absolute paths), by name. pick-scenario
// reads them, so that no runner here reads a scenario itself; texts that
// stand for bytes are Latin-1.
function scenarioFacts(pickScenario, scenarios) {
  if (!pickScenario) throw new Error("the scenarios' facts need pick-scenario");
  const files = Array.isArray(scenarios);
  const run = childProcess.spawnSync(pickScenario, ["facts", ...(files ? scenarios : ["-"])], {
    input: files ? undefined : JSON.stringify(scenarios), timeout: 30000, encoding: "utf8",
    maxBuffer: 64 << 20,
  });
  if (run.error) throw new Error(`pick-scenario: ${run.error.message}`);
  if (run.status !== 0) throw new Error(run.stderr.trim());
  return JSON.parse(run.stdout);
}

// The facts of one batch file run as the DOS test host starts it (fields:
// more of the scenario, such as tail, keys or batch_name).
function batchFacts(pickScenario, file, fields) {
  return scenarioFacts(pickScenario, { run: { batch: path.resolve(file), ...(fields || {}) } }).run;
}

// The host's source; runs assemble it when no built host is named.
function defaultSource() {
  return path.join(ROOT, "tools", "dos", "host.asm");
}

// The environment of every run, as COMMAND.COM would pass it.
const ENVIRONMENT = { COMSPEC: "C:\\COMMAND.COM" };

// RESULT.BIN: exit code, whether the EXEC failed, the batch position after.
function readResult(bytes) {
  if (!bytes || bytes.length < 32 || bytes.toString("latin1", 0, 4) !== "PKR1")
    throw new Error("the test host wrote no valid RESULT.BIN");
  return {
    exitCode: bytes[4],
    execFailed: bytes[7] === 1,
    execError: bytes.readUInt16LE(28),
    batchPosition: bytes.readUInt32LE(8),
    consoleLength: bytes.readUInt32LE(20),
  };
}

// What a run on the PC-98 needs to start pick through the host.
//   control: PICK.CTL's bytes (a scenario's keyboard_control); hostCom:
//   HOST.COM's bytes; wrapperCom: PC98HOST.COM's bytes; pickExe: PICK.EXE's
//   host path.
function job({ control, hostCom, wrapperCom, pickExe }) {
  return {
    files: {
      "PICK.CTL": control,
      "HOST.COM": hostCom,
      "PC98HOST.COM": wrapperCom,
      "PICK.EXE": fs.readFileSync(pickExe),
    },
    commands: ["PC98HOST"],
    reports: ["RESULT.BIN", "CONSOLE.BIN", "STDOUT.TXT", "STDERR.TXT"],
    read(files) {
      const result = readResult(files["RESULT.BIN"]);
      if (result.execFailed) throw new Error(`the test host could not start PICK.EXE (DOS error ${result.execError})`);
      return {
        ...result,
        console: files["CONSOLE.BIN"] || Buffer.alloc(0),
        stdout: files["STDOUT.TXT"] || Buffer.alloc(0),
        stderr: files["STDERR.TXT"] || Buffer.alloc(0),
      };
    },
  };
}

module.exports = { ENVIRONMENT, ROOT, assemble, batchFacts, defaultSource, dosName, job, readResult,
                   scenarioFacts };
