// An emulated PC-9800 for Node: DOSBox-X (the `emulators` package, JSPI form)
// booted with machine=pc98 inside headless Chromium, which playwright-core
// drives. A small HTTP server on 127.0.0.1 serves the page and the package's
// dist/ files. Every step has a time limit, so a crashed or hung emulator
// ends the run with a message that says which step it was in.
"use strict";

const fs = require("fs");
const http = require("http");
const path = require("path");

const HERE = __dirname;
const DIST = path.join(HERE, "node_modules", "emulators", "dist");
const CHROMIUM = process.env.PICK_CHROMIUM || "/usr/bin/chromium";

// js-dos key codes. The PC-98 delivers the first ones to INT 21h 06h as
// 0Bh, 0Ah, 08h, 0Ch, 0Dh, 1Bh and 20h; f1 to f10, INS and DEL as ESC and a
// letter. Page Down is ROLL UP and Page Up ROLL DOWN, which send nothing
// unless a program gives them codes.
const KEY = { up: 265, down: 264, left: 263, right: 262, enter: 257, escape: 256, space: 32,
              insert: 260, delete: 261, rollUp: 267, rollDown: 266,
              f1: 290, f2: 291, f3: 292, f4: 293, f5: 294, f6: 295, f7: 296, f8: 297, f9: 298,
              f10: 299 };

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".map": "application/json",
  ".symbols": "text/plain",
};

class Pc98Error extends Error {}

// What is missing for a run, or null when everything is there.
function missingPieces() {
  const missing = [];
  if (!fs.existsSync(CHROMIUM)) missing.push(`${CHROMIUM} (apt-get install -y chromium)`);
  if (!fs.existsSync(path.join(DIST, "wdosbox-x-jspi.wasm")) ||
      !fs.existsSync(path.join(HERE, "node_modules", "playwright-core")))
    missing.push(`${path.join(HERE, "node_modules")} (npm ci --prefix ${HERE})`);
  return missing.length ? missing : null;
}

// Resolves with the promise's value, or rejects with "what: timed out after
// ms ms" when it takes longer.
function withTimeout(promise, ms, what) {
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Pc98Error(`${what}: timed out after ${ms} ms`)), ms);
  });
  // A promise that loses the race may still reject later (its page closed).
  promise.catch(() => {});
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function startServer() {
  const server = http.createServer((req, res) => {
    const url = decodeURIComponent(req.url.split("?")[0]);
    let file = null;
    if (url === "/" || url === "/page.html") file = path.join(HERE, "page.html");
    else if (url.startsWith("/dist/")) {
      const candidate = path.normalize(path.join(DIST, url.slice(6)));
      if (candidate.startsWith(DIST + path.sep)) file = candidate;
    }
    if (!file || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, {
      "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
      "Cache-Control": "no-store",
    });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => resolve(server));
  });
}

function dosboxConf(autoexec, extra) {
  return [
    "[dosbox]", "machine=pc98", "",
    "[mixer]", "nosound=true", "",
    extra || "",
    "[autoexec]", ...autoexec, "",
  ].join("\n");
}

// One Chromium and one server, shared by every run of a process. Each run
// gets a page of its own, closed when the run ends.
class Pc98 {
  static async launch(options = {}) {
    const missing = missingPieces();
    if (missing) throw new Pc98Error("missing: " + missing.join(", "));
    const { chromium } = require("playwright-core");
    const self = new Pc98();
    self.verbose = !!options.verbose;
    self.server = await startServer();
    const args = ["--headless=new", "--disable-gpu", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update",
                  "--disable-sync"];
    // Chromium's sandbox does not start as root; anyone else keeps it.
    const root = !!process.getuid && process.getuid() === 0;
    try {
      self.browser = await withTimeout(
          chromium.launch({ executablePath: CHROMIUM, headless: true, args,
                            chromiumSandbox: !root, timeout: 30000 }),
          40000, "starting Chromium");
    } catch (e) {
      self.server.close();
      throw e;
    }
    self.base = `http://127.0.0.1:${self.server.address().port}/page.html`;
    return self;
  }

  async close() {
    if (this.browser) await withTimeout(this.browser.close(), 10000, "closing Chromium").catch(() => {});
    if (this.server) this.server.close();
  }

  // Boots a PC-9800 and runs one job on it.
  //   files:     { "NAME.EXT": Buffer } put on the C: drive
  //   autoexec:  DOS command lines, run after "mount c ." and "c:"; the run
  //              then parks the machine (HOLD.COM) so that no prompt is drawn
  //   ready:     name of a file whose appearance allows the keys
  //   still:     { minMs, stillMs }: after ready, wait until the picture has
  //              not changed for stillMs (and at least minMs have passed),
  //              then keep that frame as result.stillFrame
  //   keys:      js-dos key codes, pressed once ready is there, keyGapMs apart
  //   done:      name of the file whose appearance ends the run
  //   doneAbout: what that appearance means, for the messages
  //   collect:   names of files to read back at the end (default [done])
  //   timeoutMs: for the whole run (default 60 s)
  // Resolves with { files: {NAME: Buffer|null}, frame, stillFrame, seconds },
  // a frame being { width, height, rgb }. Rejects with a Pc98Error naming
  // the step that failed or ran out of time.
  async run(job) {
    const started = Date.now();
    const limit = job.timeoutMs || 60000;
    let phase = "starting";  // what the run waits for, for the messages
    const left = () => {
      const ms = limit - (Date.now() - started);
      if (ms <= 0) throw new Pc98Error(`${phase}: the run's limit of ${limit} ms is used up`);
      return ms;
    };
    for (const name of Object.keys(job.files))
      if (!/^[A-Za-z0-9_\-]{1,8}(\.[A-Za-z0-9_\-]{1,3})?$/.test(name))
        throw new Pc98Error(`${name}: not a DOS 8.3 name, DOS would not find it`);
    const page = await withTimeout(this.browser.newPage(), 15000, "opening a page");
    const pageErrors = [];
    page.on("pageerror", (e) => pageErrors.push(String(e)));
    page.on("crash", () => pageErrors.push("page crashed"));
    const call = async (what, fn, arg, ms) => {
      const remaining = left();
      const bound = Math.min(ms || 15000, remaining);
      try {
        return await withTimeout(page.evaluate(fn, arg), bound, what);
      } catch (e) {
        const extra = pageErrors.length ? ` (page: ${pageErrors.join("; ")})` : "";
        if (e instanceof Pc98Error && bound === remaining)
          throw new Pc98Error(`${phase}: the run's limit of ${limit} ms is used up${extra}`);
        throw new Pc98Error(`${phase}: ${e.message}${extra}`);
      }
    };
    const toFrame = (fr) => fr && { width: fr.width, height: fr.height, rgb: Buffer.from(fr.base64, "base64") };
    try {
      phase = "loading the page";
      await withTimeout(page.goto(this.base), Math.min(15000, left()), "loading the page");
      const files = Object.entries({ ...job.files, "HOLD.COM": HOLD_COM }).map(([name, bytes]) =>
          ({ path: name, base64: Buffer.from(bytes).toString("base64") }));
      const conf = dosboxConf(["@echo off", "mount c .", "c:", ...job.autoexec, "HOLD"], job.extraConf);
      phase = "booting DOSBox-X";
      await call("booting DOSBox-X", ([c, f]) => boot(c, f), [conf, files], 30000);

      const readFile = async (name) => {
        const b64 = await call(`reading ${name}`, (p) => readFile(p), name);
        return b64 === null ? null : Buffer.from(b64, "base64");
      };
      const waitFor = async (what, test) => {
        phase = `waiting for ${what}`;
        for (;;) {
          const st = await call("reading the page state", () => state());
          if (await test(st)) return;
          if (st.exited) throw new Pc98Error(`${phase}: the emulator stopped`);
          left();
          await sleep(100);
        }
      };
      const exists = (name) => async () => (await readFile(name)) !== null;

      const result = { files: {}, frame: null, stillFrame: null, seconds: 0 };
      if (job.ready) await waitFor(job.ready, exists(job.ready));
      if (job.still) {
        const from = Date.now();
        await waitFor("a still picture", (st) =>
            Date.now() - from >= (job.still.minMs || 0) && st.stillMs >= (job.still.stillMs || 500));
        result.stillFrame = toFrame(await call("taking the frame", () => frame()));
      }
      phase = "pressing keys";
      if (job.keys && job.keys.length)
        await call("pressing keys", ([k, g]) => pressKeys(k, g), [job.keys, job.keyGapMs || 100], 60000);
      await waitFor(job.doneAbout || job.done, exists(job.done));
      // DOS creates the file before it writes it; the writer is a single
      // call, but give the emulator a moment to finish it and redraw.
      await sleep(job.settleMs === undefined ? 300 : job.settleMs);
      phase = "reading the results";
      for (const name of job.collect || [job.done]) result.files[name] = await readFile(name);
      result.frame = toFrame(await call("taking the frame", () => frame()));
      result.seconds = (Date.now() - started) / 1000;
      return result;
    } catch (e) {
      // The screen as it was may tell why; keep it with the error.
      const fr = await withTimeout(page.evaluate(() => frame()), 3000, "taking the frame").catch(() => null);
      if (e instanceof Error && fr) e.frame = toFrame(fr);
      throw e;
    } finally {
      await withTimeout(page.close(), 10000, "closing the page").catch(() => {});
    }
  }
}

// Parks the machine after the last command, so that DOSBox-X's prompt does
// not land on the screen under test: sti; hlt; jmp short back to the hlt.
const HOLD_COM = Buffer.from([0xfb, 0xf4, 0xeb, 0xfd]);

module.exports = { Pc98, Pc98Error, KEY, missingPieces, withTimeout, sleep };
