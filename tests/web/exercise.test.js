// The exercise beside the program, in a real browser (as browser.test.js runs it): the
// Testes tab appears for an exercise and not otherwise; each visible test passes or fails
// as the source is edited (on the assembly after a pause), with the reason t7tool corrige
// gives for the same source; no hidden test reaches the page's storage, its links or what
// it fetches; a link carries the exercise; the three exercises of examples/exercicios/ are
// offered; at 400 and 1280 pixels the tab scrolls no wider than the page and axe-core finds
// nothing serious in either scheme. Screenshots of the tab go to Z7_SCREENSHOTS.
//
// Environment: as browser.test.js (Z7_JS_MODULES, Z7_SITE, T7TOOL, Z7_SOURCE_DIR,
// Z7_SCREENSHOTS).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const modules = process.env.Z7_JS_MODULES || '';
const site = process.env.Z7_SITE || '';
const t7tool = process.env.T7TOOL;
const tree = process.env.Z7_SOURCE_DIR || path.resolve(__dirname, '../..');
const shots = process.env.Z7_SCREENSHOTS || '';
const harness = require('./harness.js');

harness.skipUnlessReady(modules, site);

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'z7-web-exercise-'));
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true }));

const somaFile = path.join(tree, 'examples/exercicios/soma/soma.exercicio');
const solution = fs.readFileSync(path.join(tree, 'examples/exercicios/soma/solucao.asm'), 'latin1');
// Writes R3 (the count left, 0 at the end) in place of the sum: the empty table still
// passes, three words do not.
const wrong = solution.replace('OUT  R2, #1', 'OUT  R3, #1');
// What the hidden tests of soma.exercicio hold, and none of the visible ones.
const HIDDEN = ['negativos', 'oito palavras', '10, -3, 100', '600FH'];

// The words without their accents: the page writes the grader's texts with them.
const plain = (text) => text.normalize('NFD').replace(/[\u0300-\u036f]/g, '');

// t7tool corrige --formato json of one source on soma.exercicio: the test results.
function nativeGrade(source) {
  const file = path.join(work, 'soma.asm');
  fs.writeFileSync(file, Buffer.from(source, 'latin1'));
  const r = spawnSync(t7tool, ['corrige', somaFile, file, '--formato', 'json'], { encoding: 'utf8' });
  assert.strictEqual(r.status, 0, r.stderr);
  return JSON.parse(r.stdout).alunos[0].testes;
}

const shoot = (page, name) => harness.screenshot(shots, page, name);

// The tests as the tab shows them: name, verdict, reason.
async function shownTests(page) {
  return page.evaluate(() => [...document.querySelectorAll('#tests-list > li')].map((li) => ({
    name: li.querySelector('strong').textContent,
    verdict: li.querySelector('.verdict').textContent,
    reason: li.querySelector('.reason') ? li.querySelector('.reason').textContent : null,
    given: [...li.querySelectorAll('.given code')].map((c) => c.textContent),
    expected: [...li.querySelectorAll('.expected code')].map((c) => c.textContent),
  })));
}

// Everything the page keeps in the browser's storage, as one text.
const storage = (page) => page.evaluate(() => Object.keys(localStorage).map((k) => k + '=' + localStorage.getItem(k)).join('\n'));

// An edit as the student makes it (one change of the editor, no click on Montar): the tab's
// name changes when the assembly after the pause has graded it.
async function edit(page, text, label) {
  await page.evaluate((t) => {
    const { view } = window.z7.editors().source;
    view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: t } });
  }, text);
  await page.waitForFunction((l) => document.getElementById('tab-tests').textContent === l, label);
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

test('the site offers the three exercises without a hidden test', () => {
  for (const name of ['soma', 'maximo', 'multiplica']) {
    const offered = fs.readFileSync(path.join(site, 'exercicios', `${name}.exercicio`), 'latin1');
    assert.ok(offered.includes('teste: '), name);
    assert.ok(!/^\s*oculto/im.test(offered), `${name}: a hidden test in the site`);
  }
});

test('an exercise file opens the Testes tab; its visible tests pass and fail as the source is edited, with t7tool corrige\'s reason', async () => {
  const { page } = await harness.openPage(browser, server.url, { viewport: { width: 1280, height: 900 } });
  // No exercise, no tab.
  assert.ok(await page.isHidden('#tab-tests'));
  await page.setInputFiles('#source-file', somaFile);
  await page.waitForSelector('#tab-tests[aria-selected="true"]');
  // The program of the page (tabela.asm) has no N: each test says so.
  let tests = await shownTests(page);
  assert.deepStrictEqual(tests.map((t) => t.name), ['tres palavras', 'tabela vazia']);
  assert.deepStrictEqual(tests.map((t) => t.verdict), ['falhou: contrato', 'falhou: contrato']);
  assert.deepStrictEqual(tests[0].given, ['memoria: N = 3', 'memoria: TABELA = 1, 2, 3']);
  assert.deepStrictEqual(tests[0].expected, ['espera-saida: 1 = 6']);
  assert.match(await page.textContent('#tests-hidden'), /2 testes ocultos/);
  // The grader's reason, as t7tool corrige gives it for the same source, with its accents.
  const contract = nativeGrade(await page.evaluate(() => window.z7.getSource()));
  assert.strictEqual(contract[0].resultado, 'contrato');
  assert.strictEqual(plain(tests[0].reason), contract[0].motivo);
  assert.match(tests[0].reason, /não/);

  await edit(page, solution, 'Testes 2/2');
  tests = await shownTests(page);
  assert.deepStrictEqual(tests.map((t) => t.verdict), ['passou', 'passou']);
  assert.match(await page.textContent('#tests-summary'), /2 de 2 testes visíveis passam: 4 de 4 pontos/);

  await edit(page, wrong, 'Testes 1/2');
  tests = await shownTests(page);
  assert.deepStrictEqual(tests.map((t) => t.verdict), ['falhou: resposta-errada', 'passou']);
  const native = nativeGrade(wrong);
  assert.strictEqual(native[0].resultado, 'resposta-errada');
  assert.strictEqual(plain(tests[0].reason), native[0].motivo);
  await shoot(page, '1280-testes');

  // A source that does not assemble: no test runs, and the tab says why (the error opens
  // the Console).
  await edit(page, '        .CODE\n        ADDD R1, R2\n        .ENDCODE\n', 'Testes 0/2');
  await page.click('#tab-tests');
  assert.match(await page.textContent('#tests-whole'), /Nenhum teste rodou \(nao-monta\)/);

  // Nothing of the hidden tests in the tab, in the storage or in a link.
  await edit(page, wrong, 'Testes 1/2');
  await page.click('#tab-tests');
  const kept = await storage(page);
  assert.ok(kept.includes('tres palavras'), 'the exercise is kept');
  assert.ok(!kept.includes('oculto'), 'the storage holds a hidden test');
  for (const s of HIDDEN) {
    assert.ok(!kept.includes(s), `the storage holds "${s}"`);
    assert.ok(!(await page.textContent('#panel-tests')).includes(s), `the tab shows "${s}"`);
  }
  const url = await page.evaluate(() => window.z7.shareLink());

  // The link carries the exercise (and only its visible tests) to a fresh browser.
  const fresh = await browser.newContext();
  const other = await fresh.newPage();
  await other.goto(url);
  await other.waitForFunction(() => window.z7 && window.z7.ready);
  assert.ok(await other.isVisible('#tab-tests'));
  await other.click('#tab-tests');
  assert.deepStrictEqual((await shownTests(other)).map((t) => t.verdict), ['falhou: resposta-errada', 'passou']);
  for (const s of HIDDEN) assert.ok(!(await storage(other)).includes(s), `the link's storage holds "${s}"`);
  await fresh.close();

  // A reload keeps it; closing it takes the tab away, also after a reload.
  await page.reload();
  await page.waitForFunction(() => window.z7 && window.z7.ready);
  assert.ok(await page.isVisible('#tab-tests'));
  await page.click('#tab-tests');
  await page.click('#tests-close');
  assert.ok(await page.isHidden('#tab-tests'));
  await page.waitForFunction(() => !localStorage.getItem('z7.playground.setup').includes('tres palavras'));
  await page.reload();
  await page.waitForFunction(() => window.z7 && window.z7.ready);
  assert.ok(await page.isHidden('#tab-tests'));
  await page.close();
});

test('the three exercises are offered beside the examples, each graded on its solution', async () => {
  const { page, requests } = await harness.openPage(browser, server.url, { viewport: { width: 1280, height: 900 } });
  for (const name of ['soma', 'maximo', 'multiplica']) {
    const text = fs.readFileSync(path.join(tree, 'examples/exercicios', name, 'solucao.asm'), 'latin1');
    await page.evaluate(([t, n]) => window.z7.setSource(t, n), [text, `${name}.asm`]);
    await page.selectOption('#example', `${name}.exercicio`);
    await page.waitForSelector('#tab-tests[aria-selected="true"]');
    await page.click('#assemble');
    await page.waitForFunction(() => /^Testes (\d+)\/\1$/.test(document.getElementById('tab-tests').textContent));
    assert.deepStrictEqual((await shownTests(page)).map((t) => t.verdict), ['passou', 'passou'], name);
    assert.ok(await page.isHidden('#tests-hidden'), `${name}: the offered file has no hidden test`);
  }
  const fetched = requests.filter((u) => u.includes('.exercicio'));
  assert.strictEqual(fetched.length, 3, fetched.join(' '));
  await page.close();
});

test('the Testes tab at 400 and 1280 pixels: no horizontal scroll, and axe-core finds nothing serious in either scheme', async () => {
  const axe = fs.readFileSync(path.join(modules, 'axe-core/axe.min.js'), 'utf8');
  for (const [width, height] of [[400, 860], [1280, 900]]) {
    for (const scheme of ['light', 'dark']) {
      const { page } = await harness.openPage(browser, server.url, { viewport: { width, height }, colorScheme: scheme });
      await page.evaluate(([t, n]) => window.z7.setSource(t, n), [wrong, 'soma.asm']);
      await page.setInputFiles('#source-file', somaFile);
      await page.waitForSelector('#tab-tests[aria-selected="true"]');
      await page.click('#assemble');
      await page.waitForFunction(() => document.getElementById('tab-tests').textContent === 'Testes 1/2');
      const [scroll, client] = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
      assert.ok(scroll <= client, `${width} px: scrollWidth ${scroll} > clientWidth ${client}`);
      if (width === 400 || scheme === 'dark') {
        await page.evaluate(() => document.getElementById('panel-tests').scrollIntoView());
        await shoot(page, `${width}-${scheme === 'dark' ? 'escuro-' : ''}testes`);
      }
      await page.addScriptTag({ content: axe });
      const violations = await page.evaluate(async () => {
        const r = await window.axe.run(document, { resultTypes: ['violations'] });
        return r.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
          .map((v) => `${v.id}: ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')}`);
      });
      assert.deepStrictEqual(violations, [], `${width} px, ${scheme}`);
      await page.close();
    }
  }
});
