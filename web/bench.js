// The in-page assembly time of the bundled example: opens the playground in Debian's
// chromium (headless), picks tabela.asm and times window.z7.assemble() (both runs of the
// core, the explanation, the five images and the display) with performance.now inside
// the page: one untimed run, then the median of 20 warm runs.
// Usage: node web/bench.js SITE_DIR NODE_MODULES_DIR
'use strict';
const path = require('node:path');
const harness = require('../tests/web/harness.js');

(async () => {
  const [site, modules] = process.argv.slice(2);
  if (!site || !modules) throw new Error('usage: node web/bench.js SITE_DIR NODE_MODULES_DIR');
  const server = await harness.serve(path.resolve(site));
  const browser = await harness.launch(path.resolve(modules));
  try {
    const { page } = await harness.openPage(browser, server.url);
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
    times.sort((a, b) => a - b);
    const median = (times[9] + times[10]) / 2;
    console.log(`tabela.asm in the page: median ${median.toFixed(2)} ms of 20 warm runs (min ${times[0].toFixed(2)}, max ${times[19].toFixed(2)})`);
  } finally {
    await browser.close();
    server.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
