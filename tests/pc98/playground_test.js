// The playground's server (tools/playground.sh): it serves the page the
// build made, byte for byte, and nothing else, and answers only requests
// addressed to 127.0.0.1 or localhost with its port: another Host header (a
// name a page elsewhere points at 127.0.0.1, DNS rebinding), another port
// or none is refused; paths outside the page, encoded or not, are not
// found; other methods are not allowed. Then the served page in headless
// Chromium, from both addresses, checks a file as the page from the disk
// does.
//
//   node playground_test.js --page PICK13.HTM
//
// Exit code 0 passed, 1 failed, 77 skipped (a piece missing).
"use strict";

const fs = require("fs");
const http = require("http");
const net = require("net");
const path = require("path");

const ROOT = path.resolve(__dirname, "..", "..");
const { missingPieces } = require(path.join(ROOT, "tools", "pc98", "pc98"));
const { openPage } = require(path.join(__dirname, "page_browser"));

function args() {
  const o = {};
  for (let i = 2; i < process.argv.length; i += 2) o[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
  return o;
}

// One request as written, with the Host header given (none: null); resolves
// with the status and the body.
function request(port, { method = "GET", target = "/", hostHeader, body = "" }) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, "127.0.0.1", () => {
      const head = [`${method} ${target} HTTP/1.1`, ...(hostHeader === null ? [] : [`Host: ${hostHeader}`]),
                    `Content-Length: ${Buffer.byteLength(body)}`, "Connection: close", "", ""].join("\r\n");
      socket.end(head + body);
    });
    const chunks = [];
    socket.on("data", (c) => chunks.push(c));
    socket.on("error", reject);
    socket.on("end", () => {
      const all = Buffer.concat(chunks);
      const split = all.indexOf("\r\n\r\n");
      const status = Number(/^HTTP\/1\.1 (\d+)/.exec(all.toString("latin1", 0, 20)) ? RegExp.$1 : 0);
      resolve({ status, body: all.subarray(split + 4) });
    });
  });
}

async function main() {
  const o = args();
  const missing = missingPieces() || [];
  if (!o.page || !fs.existsSync(o.page)) missing.push(`the page (${o.page})`);
  if (missing.length) {
    console.log(`SKIPPED: missing ${missing.join(", ")}`);
    return 77;
  }
  const { serve } = require(path.join(ROOT, "tools", "playground"));
  const server = await serve({ page: o.page, port: 0 });
  const port = server.address().port;
  const failures = [];
  try {
    const page = fs.readFileSync(o.page);
    const name = "/" + path.basename(o.page);
    const own = `127.0.0.1:${port}`;
    // [what, request, status wanted]
    const cases = [
      ["the page", { hostHeader: own }, 200],
      ["the page by its name, at localhost", { target: name, hostHeader: `localhost:${port}` }, 200],
      ["another name for 127.0.0.1", { hostHeader: `evil.example:${port}` }, 403],
      ["another name, POST", { method: "POST", target: "/prepare", hostHeader: `evil.example:${port}`, body: "PICK\r\n" }, 403],
      ["another port", { hostHeader: `127.0.0.1:${port === 8799 ? 8798 : 8799}` }, 403],
      ["no port", { hostHeader: "localhost" }, 403],
      // Node's server itself refuses HTTP/1.1 without a Host header.
      ["no Host header", { hostHeader: null }, 400],
      ["a path outside", { target: "/../tools/playground.js", hostHeader: own }, 404],
      ["an encoded path outside", { target: "/%2e%2e/%2e%2e/etc/passwd", hostHeader: own }, 404],
      ["a file beside the page", { target: "/tools/wasi.js", hostHeader: own }, 404],
      ["a POST", { method: "POST", target: "/", hostHeader: own, body: "x".repeat(1 << 16) }, 405],
    ];
    for (const [what, r, want] of cases) {
      const got = await request(port, r);
      if (got.status !== want) failures.push(`${what}: status ${got.status}, expected ${want}`);
      if (want === 200 && !got.body.equals(page)) failures.push(`${what}: not the page's bytes`);
      if (want !== 200 && got.body.includes("pick-page")) failures.push(`${what}: the page was sent`);
    }

    // The served page is the page: it checks a file in the browser.
    for (const address of [`http://127.0.0.1:${port}/`, `http://localhost:${port}/`]) {
      const { browser, page: tab, outside, errors } = await openPage(address);
      try {
        await tab.fill("#text", "PICK\nREM Editor\nEDIT\nGOTO NOWHERE\n");
        await tab.click("#run");
        await tab.waitForFunction(() => /MENU\.BAT:4: error: GOTO NOWHERE/.test(window.playground.state().findings),
                                  null, { timeout: 30000 });
        if (outside.length) failures.push(`${address}: requests beyond the server: ${outside.join(", ")}`);
        if (errors.length) failures.push(`${address}: page errors: ${errors.join("; ")}`);
      } catch (e) {
        failures.push(`${address}: ${e.message}`);
      } finally {
        await browser.close().catch(() => {});
      }
    }
  } finally {
    server.close();
  }
  for (const f of failures) console.log("FAIL " + f);
  if (!failures.length) console.log("playground server: passed");
  return failures.length ? 1 : 0;
}

main().then((code) => process.exit(code), (e) => {
  console.log("FAIL " + (e.stack || e));
  process.exit(1);
});
