// The in-page time of what the playground does on each pause in typing, for the bundled
// example: opens the page in Debian's chromium (headless), picks tabela.asm and times
// window.z7.assemble() (both runs of the core, explain, lint in its two forms, the five
// images, the memory layout, and showing all of it: editor findings, tabs, map) with
// performance.now inside the page: one untimed run, then the median of 20 warm runs.
// The budget is 50 ms. Then the simulator's speed in the page: Executar on a loop of its
// own (ADDI and JMPD, each a step) for 20,000,000 steps, as the button runs it (the first
// 10,000 steps kept for stepping back, the rest at full speed), the median of 5 runs in
// steps per second; the budget is 20,000,000. The figures are printed, not asserted.
// Usage: node web/bench.js SITE_DIR NODE_MODULES_DIR
'use strict';
const path = require('node:path');
const harness = require('../tests/web/harness.js');

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

(async () => {
  const [site, modules] = process.argv.slice(2);
  if (!site || !modules) throw new Error('usage: node web/bench.js SITE_DIR NODE_MODULES_DIR');
  const server = await harness.serve(path.resolve(site));
  const browser = await harness.launch(path.resolve(modules));
  try {
    const { page } = await harness.openPage(browser, server.url, { viewport: { width: 1280, height: 900 } });
    await page.selectOption('#example', 'tabela.asm');
    await page.waitForFunction(() => document.getElementById('source-name').value === 'tabela.asm');
    const times = await page.evaluate(() => {
      window.z7.assemble();
      const t = [];
      for (let i = 0; i < 20; ++i) {
        const start = performance.now();
        window.z7.assemble();
        t.push(performance.now() - start);
      }
      return t;
    });
    const m = median(times);
    console.log(`tabela.asm on each pause, in the page: median ${m.toFixed(2)} ms of 20 warm runs ` +
      `(min ${Math.min(...times).toFixed(2)}, max ${Math.max(...times).toFixed(2)}; budget 50 ms: ${m <= 50 ? 'within' : 'OVER'})`);

    const steps = 20000000;
    const runs = await page.evaluate(async (n) => {
      window.z7.setSource('        .CODE\nLACO:   ADDI R1, #1\n        JMPD LACO\n        .ENDCODE\n', 'laco.asm');
      window.z7.assemble();
      document.getElementById('run-limit').value = String(n);
      const t = [];
      for (let i = 0; i < 5; ++i) {
        window.z7.simulate('reset');
        const start = performance.now();
        await window.z7.simulate('run');
        t.push(performance.now() - start);
        if (!document.getElementById('run-status').textContent.startsWith(`${n} passos`)) throw new Error('the loop stopped early');
      }
      return t;
    }, steps);
    const rate = steps / (median(runs) / 1000);
    console.log(`simulator in the page: ${(rate / 1e6).toFixed(1)} million steps per second, median of 5 runs of ` +
      `${steps} steps (${median(runs).toFixed(0)} ms; budget 20 million: ${rate >= 20e6 ? 'within' : 'UNDER'})`);
  } finally {
    await browser.close();
    server.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
