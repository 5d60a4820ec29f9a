// How a scenario reaches the DOS test host (tools/dostest/host.asm), the
// program that stands in for COMMAND.COM: the files it needs on the C:
// drive with its control file PICK.CTL (which pick-scenario makes), the DOS
// command that runs it on the PC-98 (through PC98HOST.COM, see
// pc98host.asm) and its report RESULT.BIN.
"use strict";

const fs = require("fs");
const path = require("path");

const ROOT = path.resolve(__dirname, "..", "..");

// The host's source; runs assemble it when no built host is named.
function defaultSource() {
  return path.join(ROOT, "tools", "dostest", "host.asm");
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

module.exports = { ENVIRONMENT, defaultSource, readResult, job };
