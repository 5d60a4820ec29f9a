// How a scenario reaches the DOS test host, the program that stands in for
// COMMAND.COM: the files it needs on the C: drive, the DOS command lines
// that run it, and how its report files are read back. Kept in one place
// because the host's command line is the host's own business.
"use strict";

const fs = require("fs");
const path = require("path");

// Where a build folder holds the host.
function defaultPath(buildDir) {
  return path.join(buildDir, "dos", "TESTHOST.COM");
}

function job({ batchName, tail, hostExe, pickExe }) {
  throw new Error("the DOS test host's interface is not wired up yet");
}

module.exports = { defaultPath, job };
