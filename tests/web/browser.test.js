// The playground in a real browser (Debian's chromium, headless, driven by playwright-core)
// against the page served on the loopback address: for every example, picked and
// assembled through the page, and for every console-mode golden case with four
// arguments, run through the page's core, the bytes of the HEX image, the listing, the
// symbol file and the console are the console program's for the same names. Also: an
// error shows its report, the memory map points at the listing, the source survives a
// reload, and nothing is fetched from elsewhere.
//
// Environment: Z7_JS_MODULES (tests/js/install.sh), Z7_SITE (the folder web/build.sh
// made), Z7ARI (the console program), Z7_SOURCE_DIR (the tree).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const modules = process.env.Z7_JS_MODULES || '';
const site = process.env.Z7_SITE || '';
const z7ari = process.env.Z7ARI;
const t7tool = process.env.T7TOOL;
const tree = process.env.Z7_SOURCE_DIR || path.resolve(__dirname, '../..');
const harness = require('./harness.js');

function skip(reason) {
  console.log(`SKIPPED: ${reason}`);
  process.exit(77);
}
if (!fs.existsSync(path.join(modules, 'playwright-core'))) skip(`no playwright-core in "${modules}"`);
if (!harness.chromiumPath()) skip('no chromium (apt-get install chromium)');
if (!fs.existsSync(path.join(site, 'z7.wasm'))) skip(`no playground in "${site}" (bash web/build.sh)`);

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'z7-web-'));
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true }));
let runs = 0;

// Every file under `dir`, as relative path -> bytes.
function filesOf(dir, prefix = '', out = {}) {
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const rel = prefix + e.name;
    if (e.isDirectory()) filesOf(path.join(dir, e.name), rel + '/', out);
    else out[rel] = fs.readFileSync(path.join(dir, e.name));
  }
  return out;
}

// The console program with four arguments in a fresh folder holding `files` and `dirs`.
function nativeRun(files, dirs, args) {
  const dir = path.join(work, `native${++runs}`);
  fs.mkdirSync(dir);
  for (const [rel, bytes] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(dir, rel)), { recursive: true });
    fs.writeFileSync(path.join(dir, rel), bytes);
  }
  for (const d of dirs) fs.mkdirSync(path.join(dir, d), { recursive: true });
  const r = spawnSync(z7ari, args, { cwd: dir, stdio: ['ignore', 'pipe', 'pipe'] });
  return { status: r.status, stdout: r.stdout, files: filesOf(dir) };
}

// t7tool with those files in a fresh folder: its exit status and both streams.
function nativeTool(files, args) {
  const dir = path.join(work, `native${++runs}`);
  fs.mkdirSync(dir);
  for (const [rel, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, rel), bytes);
  const r = spawnSync(t7tool, args, { cwd: dir, stdio: ['ignore', 'pipe', 'pipe'] });
  return { status: r.status, stdout: r.stdout, stderr: r.stderr };
}

const toArrays = (files) => Object.fromEntries(Object.entries(files).map(([k, v]) => [k, Array.from(v)]));
const bytes = (a) => (a === null || a === undefined ? null : Buffer.from(a));

function assertSameBytes(got, want, what) {
  assert.ok(got !== null, `${what}: the page has none`);
  if (!Buffer.from(got).equals(Buffer.from(want))) {
    let i = 0;
    while (i < got.length && i < want.length && got[i] === want[i]) ++i;
    assert.fail(`${what}: differs at byte ${i} (page ${got.length} bytes, console program ${want.length})`);
  }
}

let server;
let browser;
test.before(async () => {
  server = await harness.serve(path.resolve(site));
  browser = await harness.launch(modules);
});
test.after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// The page's last run, its byte arrays as plain arrays.
async function lastRun(page) {
  return page.evaluate(() => {
    const r = window.z7.lastRun;
    const a = (x) => (x ? Array.from(x) : null);
    return { status: r.status, console: a(r.console), hex: a(r.hex), listing: a(r.listing), symbols: a(r.symbols), debugInf: a(r.debugInf) };
  });
}

test('every example, picked and assembled in the page, gives the console program\'s bytes', async () => {
  const { page, requests } = await harness.openPage(browser, server.url);
  const examples = fs.readdirSync(path.join(tree, 'examples')).filter((f) => f.endsWith('.asm'));
  const isa = fs.readFileSync(path.join(tree, 'examples/z7.isa'));
  for (const name of examples) {
    await page.selectOption('#example', name);
    await page.waitForFunction((n) => document.getElementById('source-name').value === n, name);
    await page.click('#assemble');
    const run = await lastRun(page);
    const base = name.slice(0, -4);
    const files = { [name]: fs.readFileSync(path.join(tree, 'examples', name)), 'z7.isa': isa };
    const c = nativeRun(files, [], [name, '-l', '-', 'z7.isa']);
    const d = nativeRun(files, [], [name, '-l', '-D', 'z7.isa']);
    assert.strictEqual(run.status, c.status, name);
    assertSameBytes(run.console, c.stdout, `${name}: console`);
    assertSameBytes(run.hex, c.files[`${base}.hex`], `${name}: HEX`);
    assertSameBytes(run.listing, c.files[`${base}.txt`], `${name}: listing`);
    assertSameBytes(run.symbols, d.files[`${base}.sym`], `${name}: symbol file`);
    assertSameBytes(run.debugInf, d.files['debug.inf'], `${name}: debug.inf`);
    // What the page shows is those bytes, decoded.
    assert.strictEqual(await page.textContent('#console'), Buffer.from(c.stdout).toString('latin1'));
    assert.strictEqual(await page.textContent('#hex'), c.files[`${base}.hex`].toString('latin1'));
    assert.strictEqual(await page.textContent('#listing'), c.files[`${base}.txt`].toString('latin1').replace(/\r\n/g, '\n'));
  }
  for (const url of requests) assert.ok(url.startsWith(server.url), `fetched from elsewhere: ${url}`);
});

test('the console-mode golden cases with four arguments give the console program\'s bytes in the page', async () => {
  const { page } = await harness.openPage(browser, server.url);
  const casesDir = path.join(tree, 'tests/golden/cases');
  let count = 0;
  for (const name of fs.readdirSync(casesDir).sort()) {
    const dir = path.join(casesDir, name);
    const args = fs.readFileSync(path.join(dir, 'args'), 'latin1').split('\n');
    args.pop();
    if (args.length !== 4 || args[2] === '-D') continue;
    const files = fs.existsSync(path.join(dir, 'in')) ? filesOf(path.join(dir, 'in')) : {};
    if (fs.existsSync(path.join(dir, 'copy'))) {
      for (const line of fs.readFileSync(path.join(dir, 'copy'), 'utf8').split('\n').filter(Boolean)) {
        const [to, from] = line.split(' ');
        files[to] = fs.readFileSync(path.join(tree, from));
      }
    }
    const dirs = fs.existsSync(path.join(dir, 'dirs')) ? fs.readFileSync(path.join(dir, 'dirs'), 'utf8').split('\n').filter(Boolean) : [];
    const want = nativeRun(files, dirs, args);
    const got = await page.evaluate(([f, d, a]) => {
      const enc = Object.fromEntries(Object.entries(f).map(([k, v]) => [k, new Uint8Array(v)]));
      const r = window.z7.runFiles(enc, d, a);
      return { status: r.status, stdout: Array.from(r.stdout), files: Object.fromEntries(Object.entries(r.files).map(([k, v]) => [k, Array.from(v)])) };
    }, [toArrays(files), dirs, args]);
    assert.strictEqual(got.status, want.status, `${name}: status`);
    assertSameBytes(got.stdout, want.stdout, `${name}: console`);
    assert.deepStrictEqual(Object.keys(got.files).sort(), Object.keys(want.files).sort(), `${name}: files`);
    for (const [rel, b] of Object.entries(want.files)) assertSameBytes(got.files[rel], b, `${name}: ${rel}`);
    ++count;
  }
  assert.ok(count >= 40, `only ${count} cases`);
});

// The page's t7tool calls of its last run (explain, lint and the five images), as
// plain arrays.
async function lastToolRuns(page) {
  return page.evaluate(() => {
    const r = window.z7.lastRun;
    const call = (c) => ({ status: c.status, bytes: Array.from(c.bytes) });
    const images = Object.fromEntries(Object.entries(r.images).map(([f, c]) => [f, call(c)]));
    return { explain: call(r.explain), lint: call(r.lint), images };
  });
}

test('the page\'s explanation, lint and memory images are t7tool\'s bytes and statuses', async () => {
  const { page } = await harness.openPage(browser, server.url);
  const isa = fs.readFileSync(path.join(tree, 'examples/z7.isa'));
  const bad = '        .CODE\n        LDL R1\n        JMPD NOWHERE\n        .ENDCODE\n';
  for (const [name, source] of [['tabela.asm', fs.readFileSync(path.join(tree, 'examples/tabela.asm'))],
    ['erro.ASM', Buffer.from(bad)]]) {
    await page.fill('#source', source.toString('latin1'));
    await page.fill('#source-name', name);
    await page.click('#assemble');
    const got = await lastToolRuns(page);
    const files = { [name]: source, 'z7.isa': isa };
    // explain's error goes to standard error; the page holds both streams in one buffer.
    const explain = nativeTool(files, ['explain', 'z7.isa', name]);
    assert.strictEqual(got.explain.status, explain.status, `${name}: explain status`);
    assertSameBytes(got.explain.bytes, Buffer.concat([explain.stdout, explain.stderr]), `${name}: explain`);
    const lint = nativeTool(files, ['lint', 'z7.isa', name]);
    assert.strictEqual(got.lint.status, lint.status, `${name}: lint status`);
    assertSameBytes(got.lint.bytes, lint.stdout, `${name}: lint`);
    const hex = nativeRun(files, [], [name, '-l', '-', 'z7.isa']).files[`${name.slice(0, -4)}.hex`];
    assert.deepStrictEqual(Object.keys(got.images), hex ? ['logisim', 'mif', 'coe', 'readmemh', 'bin'] : [], name);
    for (const [format, call] of Object.entries(got.images)) {
      const image = nativeTool({ 'p.hex': hex }, ['image', '--format', format, 'p.hex']);
      assert.strictEqual(call.status, image.status, `${name}: ${format} status`);
      assertSameBytes(call.bytes, image.stdout, `${name}: ${format}`);
    }
  }
});

test('an error shows its report; the memory map points at the listing; the source survives a reload', async () => {
  const { page } = await harness.openPage(browser, server.url);
  const bad = '        .CODE\n        LDL R1\n        .ENDCODE\n';
  await page.fill('#source', bad);
  await page.fill('#source-name', 'erro.ASM');
  await page.click('#assemble');
  const run = await lastRun(page);
  const want = nativeRun({ 'erro.ASM': Buffer.from(bad), 'z7.isa': fs.readFileSync(path.join(tree, 'examples/z7.isa')) }, [], ['erro.ASM', '-l', '-', 'z7.isa']);
  assert.strictEqual(run.status, 1);
  assertSameBytes(run.console, want.stdout, 'error console');
  assert.strictEqual(await page.textContent('#console'), want.stdout.toString('latin1'));
  // Every error and trap, as t7tool lint prints them on this platform.
  const lint = nativeTool({ 'erro.ASM': Buffer.from(bad), 'z7.isa': fs.readFileSync(path.join(tree, 'examples/z7.isa')) },
    ['lint', 'z7.isa', 'erro.ASM']);
  assert.match(lint.stdout.toString('latin1'), /erro\.ASM:2:9: erro \[101\]/);
  assert.strictEqual(await page.textContent('#lint'), lint.stdout.toString('latin1'));

  await page.reload();
  await page.waitForFunction(() => window.z7 && window.z7.ready);
  assert.strictEqual(await page.inputValue('#source'), bad);
  assert.strictEqual(await page.inputValue('#source-name'), 'erro.ASM');

  await page.selectOption('#example', 'tabela.asm');
  await page.waitForFunction(() => document.getElementById('source-name').value === 'tabela.asm');
  await page.click('#assemble');
  assert.strictEqual(await page.locator('#memory-map .cell').count(), 128);
  assert.strictEqual(await page.locator('#memory-map .cell.code').count(), 14);
  assert.strictEqual(await page.locator('#memory-map .cell.data').count(), 5);
  await page.click('#memory-map .cell[data-address="000E"]');
  assert.strictEqual(await page.textContent('#listing .hit'), '000E\t0004\tCOUNT\n');
  const links = await page.$$eval('#downloads a', (as) => as.map((a) => a.download));
  assert.deepStrictEqual(links, ['tabela-console.txt', 'tabela.hex', 'tabela.txt', 'tabela.sym', 'debug.inf',
    'tabela.logisim', 'tabela.mif', 'tabela.coe', 'tabela.mem', 'tabela.bin']);
});

test('the page and its module stay under 1 MB', () => {
  const total = Object.values(filesOf(site)).reduce((n, b) => n + b.length, 0);
  console.log(`playground folder: ${total} bytes`);
  assert.ok(total < 1000000, `${total} bytes`);
});
