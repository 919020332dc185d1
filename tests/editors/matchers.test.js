// The problem matchers of editors/vscode/package.json, run as Visual Studio Code runs them
// (each pattern's regexp with JavaScript's RegExp, one line at a time) over what t7tool
// lint prints for every student program of tests/lint/: each finding line gives one
// problem of its severity, with the file, line, column and code that --json gives; no
// other line (notes, ajuda, the source line, the caret, the count) gives one. The same
// over lint --uma-linha, whose message carries the notes and ajuda, and over the
// findings of t7tool check. The sample tasks' default build task is that lint.
//
// Environment: T7TOOL (the program), Z7_SOURCE_DIR (the tree).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const t7tool = process.env.T7TOOL;
const tree = process.env.Z7_SOURCE_DIR || path.resolve(__dirname, '../..');
const extension = path.join(tree, 'editors/vscode');
const manifest = JSON.parse(fs.readFileSync(path.join(extension, 'package.json'), 'utf8'));
const matchers = manifest.contributes.problemMatchers.map((m) => ({ ...m, regexp: new RegExp(m.pattern.regexp) }));
const SEVERITY = { erro: 'error', aviso: 'warning' };

function run(args) {
  const r = spawnSync(t7tool, args, { cwd: tree, encoding: 'utf8' });
  assert.ok(r.status === 0 || r.status === 1, `${args.join(' ')}: status ${r.status}: ${r.stderr}`);
  return r.stdout.split('\n').slice(0, -1);
}

// The problems the matchers make of each line: [] for a line that is no finding.
function problems(line) {
  const found = [];
  for (const m of matchers) {
    const g = m.regexp.exec(line);
    if (!g) continue;
    const p = m.pattern;
    found.push({
      severity: m.severity,
      file: g[p.file],
      line: Number(g[p.line]),
      column: g[p.column] === undefined ? null : Number(g[p.column]),
      code: g[p.code] === undefined ? null : g[p.code],
      message: g[p.message],
    });
  }
  return found;
}

const programs = fs.readdirSync(path.join(tree, 'tests/lint')).filter((f) => f.endsWith('.asm')).sort();

function descriptionOf(program) {
  const m = /; descricao: (\S+)/.exec(fs.readFileSync(path.join(tree, 'tests/lint', program), 'latin1'));
  return m ? path.join('tests/lint', m[1]) : 'examples/z7.isa';
}

test('every finding line of lint gives its problem, and no other line gives one', () => {
  let total = 0;
  const ids = new Set();
  for (const program of programs) {
    const args = ['lint', descriptionOf(program), path.join('tests/lint', program)];
    const expected = run([...args, '--json']).map((l) => JSON.parse(l));
    for (const [form, extra] of [['text', []], ['breve', ['--breve']], ['uma-linha', ['--uma-linha']]]) {
      const got = [];
      for (const line of run([...args, ...extra])) {
        const found = problems(line);
        assert.ok(found.length <= 1, `${program} (${form}): two matchers take ${JSON.stringify(line)}`);
        if (found.length === 1) got.push(found[0]);
      }
      assert.strictEqual(got.length, expected.length, `${program} (${form}): problems`);
      expected.forEach((f, i) => {
        const where = `${program} (${form}) line ${f.line}`;
        assert.strictEqual(got[i].file, f.file, where);
        assert.strictEqual(got[i].line, f.line, where);
        assert.strictEqual(got[i].column, f.column, where);
        assert.strictEqual(got[i].severity, SEVERITY[f.severity], where);
        assert.strictEqual(got[i].code, f.code === null ? f.id : String(f.code), where);
        const message = form === 'uma-linha'
          ? [f.message, ...f.notes.map((n) => `nota: ${n}`), ...f.help.map((h) => `ajuda: ${h}`)].join(' | ')
          : f.message;
        assert.strictEqual(got[i].message, message, where);
        if (f.id) ids.add(f.id);
      });
      total += got.length;
    }
  }
  assert.ok(total > 0);
  // An aviso id of every kind the folder shows was taken (the code pattern once refused "-").
  assert.ok(ids.has('valor-de-rotulo') && ids.has('salto-fora-da-imagem'), [...ids].join(', '));
});

// Names as Windows and Linux give them (a drive, blanks, a colon, which a Linux name may
// hold, even followed by a blank), and lines that only look like findings: a finding's
// file ends where its first ":LINE: erro" or ":LINE:COLUMN: aviso [ID]:" starts.
test('file names with a drive, blanks, colons and folders; notes that quote a file\'s line', () => {
  const table = [
    ['C:\\Users\\Joao Silva\\lab 1\\p.asm:3:18: erro [112]: Label nao declarado. (X)',
      { severity: 'error', file: 'C:\\Users\\Joao Silva\\lab 1\\p.asm', line: 3, column: 18, code: '112', message: 'Label nao declarado. (X)' }],
    ['/home/u/a:b/x.asm:3:18: erro [114]: msg',
      { severity: 'error', file: '/home/u/a:b/x.asm', line: 3, column: 18, code: '114', message: 'msg' }],
    ['C:\\turma:2\\p.asm:4:1: aviso [salto-absoluto]: JMP #X',
      { severity: 'warning', file: 'C:\\turma:2\\p.asm', line: 4, column: 1, code: 'salto-absoluto', message: 'JMP #X' }],
    ['/home/u/Lab: 1/z7:3.isa:12: aviso: o mnemonico R1',
      { severity: 'warning', file: '/home/u/Lab: 1/z7:3.isa', line: 12, column: null, code: null, message: 'o mnemonico R1' }],
    ['/home/ana/p.asm:7:1: aviso [rotulo-registrador]: o rotulo R1 | nota: z7.isa:38: aviso: x',
      { severity: 'warning', file: '/home/ana/p.asm', line: 7, column: 1, code: 'rotulo-registrador', message: 'o rotulo R1 | nota: z7.isa:38: aviso: x' }],
    ['/home/ana/p.asm:7:1: aviso [rotulo-registrador]: o rotulo R1 | nota: z7.isa:38: erro: x',
      { severity: 'warning', file: '/home/ana/p.asm', line: 7, column: 1, code: 'rotulo-registrador', message: 'o rotulo R1 | nota: z7.isa:38: erro: x' }],
    ['a:b.asm:2:5: erro [112]: X | nota: c.isa:9: aviso: y',
      { severity: 'error', file: 'a:b.asm', line: 2, column: 5, code: '112', message: 'X | nota: c.isa:9: aviso: y' }],
    ['p.asm:1:1: erro [abertura]: nao foi possivel abrir o arquivo',
      { severity: 'error', file: 'p.asm', line: 1, column: 1, code: 'abertura', message: 'nao foi possivel abrir o arquivo' }],
    ['    nota: quebrada.isa:7: erro: camp4 "Z" nao nomeia nenhum slot', null],
    ['    ajuda: talvez RET: RET', null],
    ['2 erro(s), 1 aviso(s)', null],
  ];
  for (const [line, want] of table) assert.deepStrictEqual(problems(line), want ? [want] : [], line);
});

// The same files in a folder whose name holds a colon and a blank: each finding of lint
// (in each form) and of check gives its problem at that file.
test('files in a folder named with a colon and a blank give their problems there', () => {
  const folder = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'z7 matchers:'));
  try {
    const isa = path.join(folder, 'z7:1.isa');
    const source = path.join(folder, 'p: 2.asm');
    fs.copyFileSync(path.join(tree, 'tests/lint/quebrada.isa'), isa);
    fs.copyFileSync(path.join(tree, 'tests/lint/registrador.asm'), source);
    const lint = ['lint', 'examples/z7.isa', source];
    const findings = run([...lint, '--json']).length;
    const checked = run(['check', isa]);
    const lines = [...run(lint), ...run([...lint, '--uma-linha']), ...checked];
    const found = lines.flatMap(problems);
    assert.ok(findings > 0 && checked.length > 0);
    assert.strictEqual(found.length, 2 * findings + checked.length);
    assert.deepStrictEqual(new Set(found.map((p) => p.file)), new Set([source, isa]));
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test('the findings of check give problems without a column or a code', () => {
  const lines = run(['check', 'tests/lint/quebrada.isa']);
  assert.ok(lines.length > 0);
  for (const line of lines) {
    const found = problems(line);
    assert.strictEqual(found.length, 1, line);
    const m = /^tests\/lint\/quebrada\.isa:(\d+): (erro|aviso): (.*)$/.exec(line);
    assert.ok(m, line);
    assert.deepStrictEqual(found[0], {
      severity: SEVERITY[m[2]], file: 'tests/lint/quebrada.isa', line: Number(m[1]), column: null, code: null, message: m[3],
    });
  }
});

test('the sample tasks: lint is the default build task, read by the extension\'s matchers', () => {
  const tasks = JSON.parse(fs.readFileSync(path.join(extension, 'examples/tasks.json'), 'utf8')).tasks;
  const defaults = tasks.filter((t) => t.group && t.group.kind === 'build' && t.group.isDefault);
  assert.strictEqual(defaults.length, 1);
  const lint = defaults[0];
  assert.strictEqual(lint.command, 't7tool');
  assert.deepStrictEqual(lint.args.slice(0, 1), ['lint']);
  assert.ok(lint.args.includes('--uma-linha') && lint.args.includes('${file}'), lint.args.join(' '));
  const names = new Set(manifest.contributes.problemMatchers.map((m) => `$${m.name}`));
  for (const t of tasks) {
    for (const m of t.problemMatcher) assert.ok(names.has(m), `${t.label}: ${m}`);
  }
  assert.strictEqual(manifest.license, 'MIT');
  assert.strictEqual(fs.readFileSync(path.join(extension, 'LICENSE'), 'utf8'), fs.readFileSync(path.join(tree, 'LICENSE'), 'utf8'));
});
