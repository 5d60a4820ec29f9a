// How a scenario reaches the DOS test host (tools/dostest/host.asm), the
// program that stands in for COMMAND.COM: its control file PICK.CTL, the
// files it needs on the C: drive, the DOS command that runs it on the PC-98
// (through PC98HOST.COM, see pc98host.asm) and its report RESULT.BIN.
"use strict";

const fs = require("fs");
const path = require("path");

const ROOT = path.resolve(__dirname, "..", "..");

// The host's source; runs assemble it when no built host is named.
function defaultSource() {
  return path.join(ROOT, "tools", "dostest", "host.asm");
}

// The batch position of the line after the first line whose first word
// names the program (PICK, PICK.EXE), as COMMAND.COM leaves it while that
// line runs; 0 when no line does. pick-sim finds the same line by default.
function positionAfterPickLine(batch) {
  let start = 0;
  while (start < batch.length) {
    let end = batch.indexOf(0x0a, start);
    end = end < 0 ? batch.length : end + 1;
    const line = batch.subarray(start, end).toString("latin1");
    const word = line.replace(/^[ \t]*@?/, "").split(/[ \t\r\n/<>|]/)[0].toUpperCase();
    if (word === "PICK" || word === "PICK.EXE") return end;
    start = end;
  }
  return 0;
}

// The environment of every run, as COMMAND.COM would pass it.
const ENVIRONMENT = { COMSPEC: "C:\\COMMAND.COM" };

// PICK.CTL for a plain run: no fault, no redirected input, Ctrl-Break
// check off, no key interrupt, no scripted keys (the keys come from the
// PC-98 keyboard), the environment given as "NAME=value\0" strings. The
// batch file is C:\batchName, or batchPath when that is given.
function controlFile({ batchName, batchPath, batchPosition, tail, environment }) {
  const tailBytes = Buffer.from(tail, "latin1");
  const env = Buffer.from(environment || "", "latin1");
  const name = Buffer.from(batchPath || `C:\\${batchName}`, "latin1");
  const head = Buffer.alloc(32);
  head.write("PKC1", 0, "latin1");
  head.writeUInt32LE(batchPosition, 8);
  head.writeUInt16LE(0, 12);                 // keys
  head.writeUInt16LE(0, 14);                 // key interrupt answers
  head.writeUInt16LE(tailBytes.length, 16);
  head.writeUInt16LE(env.length, 18);
  head.writeUInt16LE(name.length, 20);
  return Buffer.concat([head, tailBytes, env, name]);
}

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
//   batchName: the batch file's DOS name; batch: its bytes; tail: pick's
//   command tail as COMMAND.COM passes it; hostCom: HOST.COM's bytes;
//   wrapperCom: PC98HOST.COM's bytes; pickExe: PICK.EXE's host path.
function job({ batchName, batch, tail, hostCom, wrapperCom, pickExe }) {
  return {
    files: {
      "PICK.CTL": controlFile({
        batchName, batchPosition: positionAfterPickLine(batch), tail,
        environment: Object.entries(ENVIRONMENT).map(([k, v]) => `${k}=${v}\0`).join(""),
      }),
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

module.exports = { ENVIRONMENT, defaultSource, positionAfterPickLine, controlFile, readResult, job };
