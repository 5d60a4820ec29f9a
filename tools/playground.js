// The playground's server for developers (tools/playground.sh): serves the
// page the build made (tools/playground_page.js, PICKnnn.HTM of the build
// folder), the same page the release carries and that opens from the disk,
// on 127.0.0.1. The page holds everything it runs, so the server hands out
// that one file, read again for every request so that a rebuilt page shows
// on a reload, and nothing else.
//
//   node tools/playground.js --page build/PICK13.HTM [--port N]
//
// GET /, GET /NAME.HTM   the page (NAME.HTM being the page's own name)
//
// It answers only requests addressed to what it printed, 127.0.0.1 or
// localhost with its port (the Host header): a page of another site that
// reaches the port through a name of its own (DNS rebinding) gets 403.
// Every other path is 404, every other method 405.
"use strict";

const fs = require("fs");
const http = require("http");
const path = require("path");

function options(argv) {
  const o = { port: 0 };
  for (let i = 2; i < argv.length; i += 2) o[argv[i].replace(/^--/, "")] = argv[i + 1];
  if (!o.page) throw new Error("--page is needed");
  o.port = Number(o.port) || 0;
  return o;
}

// The interpreter the page runs the batch files under, as it says itself.
function interpreterOf(page) {
  const m = /"interpreter":"([^"]*)"/.exec(fs.readFileSync(page, "latin1"));
  return m ? m[1] : "an interpreter the page does not name";
}

function send(res, status, text, headers) {
  res.writeHead(status, { "Content-Type": "text/plain; charset=utf-8", "Cache-Control": "no-store",
                          "X-Content-Type-Options": "nosniff", ...(headers || {}) });
  res.end(text);
}

function handler(page, port) {
  const name = "/" + path.basename(page);
  return (req, res) => {
    const hosts = [`127.0.0.1:${port()}`, `localhost:${port()}`];
    if (!hosts.includes(String(req.headers.host || "").toLowerCase()))
      return send(res, 403, "this server answers only http://127.0.0.1:" + port() + "/\n", { Connection: "close" });
    if (req.method !== "GET" && req.method !== "HEAD") return send(res, 405, "not allowed\n", { Allow: "GET, HEAD" });
    const p = req.url.split("?")[0];
    if (p !== "/" && p !== name) return send(res, 404, "not found\n");
    let bytes;
    try {
      bytes = fs.readFileSync(page);
    } catch (e) {
      return send(res, 500, `the page is not there (${e.code}): build it (tools/playground.sh does)\n`);
    }
    res.writeHead(200, { "Content-Type": "text/html; charset=utf-8", "Content-Length": bytes.length,
                         "Cache-Control": "no-store", "X-Content-Type-Options": "nosniff" });
    res.end(req.method === "HEAD" ? undefined : bytes);
  };
}

// Starts the server; resolves with it once it listens.
function serve(o) {
  const page = path.resolve(o.page);
  let server = null;
  server = http.createServer(handler(page, () => server.address().port));
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(o.port || 0, "127.0.0.1", () => resolve(server));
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
                `the batch files run under ${interpreterOf(o.page)}. The same page opens from the ` +
                `disk: ${path.resolve(o.page)}`);
  }, (e) => {
    console.error(`playground: ${e.message}`);
    process.exit(1);
  });
}

module.exports = { serve };
