// editors/vim/README.md followed on a fresh account: its shell block run with HOME a new
// empty folder, then Vim started as a student starts it (no ~/.vimrc, so that Vim loads
// defaults.vim) on a source: the file type is z7 and a mnemonic, a register and a comment
// get their syntax items. The steps must not create a ~/.vimrc, which would keep
// defaults.vim from switching syntax on. Then :make on every student program of
// tests/lint/: the quickfix list holds each finding of t7tool lint --json, at its file,
// line and column, of its kind, with the text --uma-linha gives; no other line of lint's
// output makes an entry.
//
// Environment: Z7_SOURCE_DIR (the tree), T7TOOL (the program; without it the :make test
// skips).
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

// A new HOME with the package installed by the README's steps, and the environment of a
// terminal with colours (where defaults.vim switches syntax on) that finds t7tool.
function freshAccount() {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'z7-vim-home-'));
  const bin = process.env.T7TOOL ? path.dirname(path.resolve(process.env.T7TOOL)) : null;
  const env = { PATH: bin ? `${bin}${path.delimiter}${process.env.PATH}` : process.env.PATH, HOME: home, LANG: 'C.UTF-8', TERM: 'xterm' };
  const steps = spawnSync('sh', ['-e', '-c', readmeSteps()], { cwd: tree, env, encoding: 'utf8' });
  assert.strictEqual(steps.status, 0, steps.stderr);
  return { home, env };
}

test('the README\'s steps give highlighting on a fresh account', () => {
  const { home, env } = freshAccount();
  try {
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

// :make in Vim started on SOURCE in the folder CWD (with the description given first, or
// the default z7.isa of that folder): the quickfix list.
function quickfix(account, cwd, source, description) {
  const out = path.join(account.home, 'qf.json');
  const args = ['-X', '-n', '--not-a-term'];
  if (description) args.push('--cmd', `let g:z7_descricao = '${description}'`);
  args.push('-c', 'silent make!', '-c',
    `call writefile([json_encode(map(getqflist(), {_, e -> [bufname(e.bufnr), e.lnum, e.col, e.type, e.nr, e.text, e.valid]}))], "${out}")`,
    '-c', 'qa!', source);
  const r = spawnSync('vim', args, { cwd, env: account.env, stdio: ['ignore', 'ignore', 'pipe'], timeout: 30000 });
  assert.strictEqual(r.status, 0, String(r.stderr));
  return JSON.parse(fs.readFileSync(out, 'utf8'));
}

// What the quickfix list must hold for lint's findings (--json, one object a line).
function entries(jsonLines) {
  return jsonLines.split('\n').filter((l) => l !== '').map((l) => JSON.parse(l)).map((f) => {
    const text = [f.message, ...f.notes.map((n) => `nota: ${n}`), ...f.help.map((h) => `ajuda: ${h}`)].join(' | ');
    // An erro's number is the entry's; an aviso's id, or an erro's that has no number,
    // opens its text.
    const type = f.severity === 'erro' ? 'E' : 'W';
    return f.code === null ? [f.file, f.line, f.column || 0, type, -1, `[${f.id}]: ${text}`, 1]
      : [f.file, f.line, f.column || 0, type, f.code, text, 1];
  });
}

test(':make runs lint and :copen lists its findings', (t) => {
  if (!process.env.T7TOOL) {
    t.skip('no T7TOOL');
    return;
  }
  const account = freshAccount();
  try {
    const lintDir = path.join(tree, 'tests/lint');
    let total = 0;
    for (const program of fs.readdirSync(lintDir).filter((f) => f.endsWith('.asm')).sort()) {
      const m = /; descricao: (\S+)/.exec(fs.readFileSync(path.join(lintDir, program), 'latin1'));
      const description = m ? path.join('tests/lint', m[1]) : 'examples/z7.isa';
      const source = path.join('tests/lint', program);
      const lint = spawnSync(process.env.T7TOOL, ['lint', description, source, '--json'], { cwd: tree, encoding: 'utf8' });
      const want = entries(lint.stdout);
      assert.deepStrictEqual(quickfix(account, tree, source, description), want, program);
      total += want.length;
    }
    assert.ok(total > 0);
    // The default description, z7.isa of the current folder, and a name with a blank.
    fs.copyFileSync(path.join(tree, 'examples/z7.isa'), path.join(account.home, 'z7.isa'));
    fs.writeFileSync(path.join(account.home, 'meu programa.asm'), '        ADD  R1\nR1:     NOP\n');
    const got = quickfix(account, account.home, 'meu programa.asm', null);
    assert.deepStrictEqual(got.map((e) => e.slice(0, 5)), [['meu programa.asm', 1, 9, 'E', 101], ['meu programa.asm', 2, 1, 'W', -1]]);
  } finally {
    fs.rmSync(account.home, { recursive: true, force: true });
  }
});
