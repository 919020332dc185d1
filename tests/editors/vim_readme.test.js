// editors/vim/README.md followed on a fresh account: its shell block run with HOME a new
// empty folder, then Vim started as a student starts it (no ~/.vimrc, so that Vim loads
// defaults.vim) on a source: the file type is z7 and a mnemonic, a register and a comment
// get their syntax items. The steps must not create a ~/.vimrc, which would keep
// defaults.vim from switching syntax on.
//
// Environment: Z7_SOURCE_DIR (the tree).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync, spawnSync } = require('node:child_process');

const tree = process.env.Z7_SOURCE_DIR || path.resolve(__dirname, '../..');

function skip(reason) {
  console.log(`SKIPPED: ${reason}`);
  process.exit(77);
}
try {
  if (!execFileSync('vim', ['--version'], { encoding: 'utf8' }).includes('+syntax')) skip('this vim has no syntax support');
} catch {
  skip('no vim');
}

// The first ```sh block of the README: the steps for Linux.
function readmeSteps() {
  const readme = fs.readFileSync(path.join(tree, 'editors/vim/README.md'), 'utf8');
  const m = /```sh\n([\s\S]*?)```/.exec(readme);
  assert.ok(m, 'no ```sh block in editors/vim/README.md');
  return m[1];
}

test('the README\'s steps give highlighting on a fresh account', () => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'z7-vim-home-'));
  try {
    // A terminal with colours, where defaults.vim switches syntax on.
    const env = { PATH: process.env.PATH, HOME: home, LANG: 'C.UTF-8', TERM: 'xterm' };
    const steps = spawnSync('sh', ['-e', '-c', readmeSteps()], { cwd: tree, env, encoding: 'utf8' });
    assert.strictEqual(steps.status, 0, steps.stderr);
    assert.ok(!fs.existsSync(path.join(home, '.vimrc')), 'the steps made a ~/.vimrc');
    const source = path.join(home, 'programa.asm');
    fs.writeFileSync(source, 'LACO:   LDL  R1, #5      ; conta\n');
    const out = path.join(home, 'out.txt');
    const ask = (col) => `synIDattr(synID(1,${col},1),"name")`;
    const r = spawnSync('vim', ['-X', '-n', '--not-a-term', '-c',
      `call writefile([&filetype, ${ask(1)}, ${ask(9)}, ${ask(14)}, ${ask(27)}], "${out}")`, '-c', 'qa!', source],
    { cwd: home, env, stdio: ['ignore', 'ignore', 'pipe'], timeout: 30000 });
    assert.strictEqual(r.status, 0, String(r.stderr));
    assert.deepStrictEqual(fs.readFileSync(out, 'utf8').split('\n').slice(0, 5),
      ['z7', 'z7LabelDef', 'z7Mnemonic', 'z7Register', 'z7Comment']);
  } finally {
    fs.rmSync(home, { recursive: true, force: true });
  }
});
