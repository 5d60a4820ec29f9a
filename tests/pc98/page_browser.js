// The playground's page in headless Chromium, as a user opens it: from a
// file:// address (or the server's http:// one), with the network cut. Every
// request that is not for the page itself, data: or blob: is refused and
// kept, and so is every error of the page, for the tests to report.
"use strict";

const path = require("path");

const ROOT = path.resolve(__dirname, "..", "..");
const { withTimeout } = require(path.join(ROOT, "tools", "pc98", "pc98"));

const CHROMIUM = process.env.PICK_CHROMIUM || "/usr/bin/chromium";

// Opens address (a file's path, or an http:// URL of 127.0.0.1 or
// localhost) and waits until the page has loaded its example. Resolves
// with { browser, page, outside, errors }.
async function openPage(address) {
  const { chromium } = require(path.join(ROOT, "tools", "pc98", "node_modules", "playwright-core"));
  const url = /^http:/.test(address) ? address : "file://" + path.resolve(address);
  const own = new URL(url);
  const root = !!process.getuid && process.getuid() === 0;
  const browser = await withTimeout(chromium.launch({
    executablePath: CHROMIUM, headless: true, chromiumSandbox: !root, timeout: 30000,
    args: ["--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
  }), 40000, "starting Chromium");
  const outside = [], errors = [];
  try {
    // Offline, and whatever is not the page's own address refused.
    const context = await browser.newContext({ offline: own.protocol === "file:" });
    await context.route((u) => u.protocol !== "file:" && u.host !== own.host, (r) => r.abort());
    const page = await context.newPage();
    page.on("request", (r) => {
      const u = r.url();
      if (!u.startsWith("data:") && !u.startsWith("blob:") && !(new URL(u).protocol === own.protocol &&
                                                                   new URL(u).host === own.host))
        outside.push(u);
    });
    // The emulator ends with an ExitStatus when the page starts the next machine.
    page.on("pageerror", (e) => { if (!/ExitStatus/.test(String(e))) errors.push(String(e)); });
    await withTimeout(page.goto(url), 30000, `opening ${url}`);
    await page.waitForFunction(() => window.playground && document.getElementById("text").value.length > 0,
                               null, { timeout: 30000 });
    return { browser, page, outside, errors };
  } catch (e) {
    await browser.close().catch(() => {});
    throw e;
  }
}

module.exports = { openPage };
