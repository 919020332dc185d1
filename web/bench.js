// The in-page time of what the playground does on each pause in typing, for the bundled
// example: opens the page in Debian's chromium (headless), picks tabela.asm and times
// window.z7.assemble() (both runs of the core, explain, lint in its two forms, the five
// images, the memory layout, and showing all of it: editor findings, tabs, map) with
// performance.now inside the page: one untimed run, then the median of 20 warm runs.
// The budget is 50 ms. Then the simulator's speed in the page: Executar on a loop of its
// own (ADDI and JMPD, each a step) for 20,000,000 steps, as the button runs it (its last
// 10,000 steps kept for stepping back), the median of 9 runs in steps per second; the
// budget is 20,000,000; and the same without the history, in turn with them, whose cost
// may be at most 10%. The figures are printed, not asserted.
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

    // The same runs with the history kept (as the button runs) and without it: keeping the
    // last 10,000 steps of a long run may cost at most 10% of the steps per second.
    const steps = 20000000;
    const rounds = 9;
    const runs = await page.evaluate(async ([n, rounds]) => {
      window.z7.setSource('        .CODE\nLACO:   ADDI R1, #1\n        JMPD LACO\n        .ENDCODE\n', 'laco.asm');
      window.z7.assemble();
      document.getElementById('run-limit').value = String(n);
      const t = { true: [], false: [] };
      // One untimed run of each, then the two kinds in turn, so that the machine's load
      // falls on both alike.
      for (let i = -1; i < rounds; ++i) {
        for (const keep of [true, false]) {
          window.z7.simulate('reset');
          const start = performance.now();
          await window.z7.simulate('run', { history: keep });
          if (i >= 0) t[keep].push(performance.now() - start);
          if (!document.getElementById('run-status').textContent.startsWith(`${n.toLocaleString('pt-BR')} passos`)) {
            throw new Error('the loop stopped early: ' + document.getElementById('run-status').textContent);
          }
        }
      }
      return t;
    }, [steps, rounds]);
    const rates = {};
    for (const history of [true, false]) {
      rates[history] = steps / (median(runs[history]) / 1000);
      console.log(`simulator in the page, ${history ? 'keeping its last 10,000 steps' : 'keeping no history'}: ` +
        `${(rates[history] / 1e6).toFixed(1)} million steps per second, median of ${rounds} runs of ${steps} steps ` +
        `(${median(runs[history]).toFixed(0)} ms${history ? `; budget 20 million: ${rates[history] >= 20e6 ? 'within' : 'UNDER'}` : ''})`);
    }
    const cost = 1 - rates.true / rates.false;
    console.log(`the history's cost: ${(100 * cost).toFixed(1)}% of the steps per second (budget 10%: ${cost <= 0.1 ? 'within' : 'OVER'})`);
  } finally {
    await browser.close();
    server.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
