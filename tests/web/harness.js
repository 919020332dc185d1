// What the browser tests and the benchmark share: a static server on the loopback address
// for the playground's folder, Debian's chromium, headless, driven by playwright-core, the
// tests' skip when any is missing, and their screenshots.
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm', '.svg': 'image/svg+xml',
};

// Serves the files of `root` on 127.0.0.1 at a free port; resolves to { url, close }.
function serve(root) {
  const server = http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    const file = path.join(root, rel.endsWith('/') ? rel + 'index.html' : rel);
    if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    res.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() });
    });
  });
}

function chromiumPath() {
  for (const p of [process.env.Z7_CHROMIUM, '/usr/bin/chromium']) if (p && fs.existsSync(p)) return p;
  return null;
}

// Chromium's sandbox cannot start as root (CI runs as root); anyone else keeps it.
async function launch(modules) {
  const { chromium } = require(path.join(modules, 'playwright-core'));
  const root = typeof process.getuid === 'function' && process.getuid() === 0;
  return chromium.launch({ executablePath: chromiumPath(), headless: true, chromiumSandbox: !root });
}

// Opens the page with an empty local storage and waits for the module.
async function openPage(browser, url, options = {}) {
  const page = await browser.newPage(options);
  page.on('pageerror', (e) => { throw e; });
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));
  await page.goto(url);
  await page.waitForFunction(() => window.z7 && window.z7.ready);
  return { page, requests };
}

// A browser test skips (status 77, which ctest reads as a skip), saying what is missing,
// without playwright-core in `modules`, chromium or the page in `site`.
function skipUnlessReady(modules, site) {
  const skip = (reason) => {
    console.log(`SKIPPED: ${reason}`);
    process.exit(77);
  };
  if (!fs.existsSync(path.join(modules, 'playwright-core'))) skip(`no playwright-core in "${modules}"`);
  if (!chromiumPath()) skip('no chromium (apt-get install chromium)');
  if (!fs.existsSync(path.join(site, 'z7.wasm'))) skip(`no playground in "${site}" (bash web/build.sh)`);
}

// Saves a screenshot of the whole page (or, without `fullPage`, of the screen) as
// `dir`/`name`.png for a person to look at, when `dir` names a folder.
async function screenshot(dir, page, name, fullPage = true) {
  if (!dir) return;
  fs.mkdirSync(dir, { recursive: true });
  await page.screenshot({ path: path.join(dir, `${name}.png`), fullPage });
}

module.exports = { serve, launch, openPage, chromiumPath, skipUnlessReady, screenshot };
