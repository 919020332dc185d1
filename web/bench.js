// The in-page time of what the playground does on each pause in typing, for the bundled
// example: opens the page in Debian's chromium (headless), picks tabela.asm and times
// window.z7.assemble() (both runs of the core, explain, lint in its two forms, the five
// images, the memory layout, and showing all of it: editor findings, tabs, map) with
// performance.now inside the page: one untimed run, then the median of 20 warm runs.
// The budget is 50 ms; the figure is printed, not asserted.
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
  } finally {
    await browser.close();
    server.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
