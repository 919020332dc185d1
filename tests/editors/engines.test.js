// The highlighting grammars in the engines that editors use: the TextMate engine of
// Visual Studio Code (vscode-textmate with the Oniguruma it runs on) and Vim's syntax
// engine (Debian's vim, driven with vim -es, asked with synID). For the bundled set (the
// committed files) and for a set whose mnemonics hide other classes (written by t7tool
// grammar): each token of a table of lines gets the class the assembler gives it, in
// both engines; every token of the examples gets exactly one class, the same in both.
//
// Environment: Z7_JS_MODULES (the node_modules folder tests/js/install.sh made),
// T7TOOL (the program), Z7_SOURCE_DIR (the tree).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');

const modules = process.env.Z7_JS_MODULES || '';
const t7tool = process.env.T7TOOL;
const tree = process.env.Z7_SOURCE_DIR || path.resolve(__dirname, '../..');

// Exit status 77: skipped, with the reason.
function skip(reason) {
  console.log(`SKIPPED: ${reason}`);
  process.exit(77);
}
if (!fs.existsSync(path.join(modules, 'vscode-textmate'))) skip(`no vscode-textmate in "${modules}" (bash tests/js/install.sh BUILD/js)`);
try {
  const version = execFileSync('vim', ['--version'], { encoding: 'utf8' });
  if (!version.includes('+syntax')) skip('this vim has no syntax support (vim-tiny?): install Debian\'s vim');
} catch {
  skip('no vim');
}
const vsctm = require(path.join(modules, 'vscode-textmate'));
const oniguruma = require(path.join(modules, 'vscode-oniguruma'));

// Each kind of token: its TextMate scope and its Vim syntax item and group.
const KINDS = {
  comment: ['comment.line.semicolon.z7', 'z7Comment', 'Comment'],
  mnemonic: ['keyword.other.mnemonic.z7', 'z7Mnemonic', 'Statement'],
  register: ['variable.language.register.z7', 'z7Register', 'Identifier'],
  labeldef: ['entity.name.label.z7', 'z7LabelDef', 'Label'],
  directive: ['keyword.control.directive.z7', 'z7Directive', 'PreProc'],
  db: ['keyword.control.directive.db.z7', 'z7Db', 'PreProc'],
  constant: ['constant.numeric.z7', 'z7Constant', 'Number'],
  bad: ['invalid.illegal.numeric.z7', 'z7BadLiteral', 'Error'],
  address: ['variable.other.label.address.z7', 'z7AddressRef', 'Identifier'],
  name: ['variable.other.label.z7', 'z7Name', 'Identifier'],
};
const kindOfScope = Object.fromEntries(Object.entries(KINDS).map(([k, v]) => [v[0], k]));
const kindOfItem = Object.fromEntries(Object.entries(KINDS).map(([k, v]) => [v[1], k]));

// Lines and the kind of each of their tokens, in order (a comment runs to the line end).
const BUNDLED_TABLE = [
  ['START:  LDL R1, #0FH ; carga', [['START:', 'labeldef'], ['LDL', 'mnemonic'], ['R1', 'register'], ['#0FH', 'constant'], ['; carga', 'comment']]],
  ['R2;X', [['R2;X', 'name']]],
  ['\tLDL R2,#5;', [['LDL', 'mnemonic'], ['R2', 'register'], ['#5;', 'constant']]],
  ['#ABH #ABC #12X #-1 #abh', [['#ABH', 'constant'], ['#ABC', 'address'], ['#12X', 'constant'], ['#-1', 'constant'], ['#abh', 'constant']]],
  ['#12B,#1GH #100000000H #0 # #+0', [['#12B', 'bad'], ['#1GH', 'bad'], ['#100000000H', 'address'], ['#0', 'constant'], ['#', 'constant'], ['#+0', 'address']]],
  ['R16 R1: : ADD: r15', [['R16', 'name'], ['R1:', 'labeldef'], [':', 'labeldef'], ['ADD:', 'labeldef'], ['r15', 'register']]],
  ['        .CODE', [['.CODE', 'directive']]],
  ['.ORG #100H', [['.ORG', 'directive'], ['#100H', 'constant']]],
  ['.org#10', [['.org#10', 'directive']]],
  ['TABLE:  DB #5, COUNT,#ABC', [['TABLE:', 'labeldef'], ['DB', 'db'], ['#5', 'constant'], ['COUNT', 'name'], ['#ABC', 'address']]],
  ['add r1,r15 ;;x, y', [['add', 'mnemonic'], ['r1', 'register'], ['r15', 'register'], [';;x, y', 'comment']]],
  ['X;Y ;', [['X;Y', 'name'], [';', 'comment']]],
  ['; only a comment, with R1 and #5', [['; only a comment, with R1 and #5', 'comment']]],
];
const HIDING_TABLE = [
  ['R2 R1', [['R2', 'mnemonic'], ['R1', 'register']]],
  ['DB db', [['DB', 'mnemonic'], ['db', 'mnemonic']]],
  ['.CODE .DATA .ORG', [['.CODE', 'mnemonic'], ['.DATA', 'directive'], ['.ORG', 'directive']]],
  ['X: Y: ADD:', [['X:', 'mnemonic'], ['Y:', 'labeldef'], ['ADD:', 'labeldef']]],
  ['#5 #6 #ABH', [['#5', 'mnemonic'], ['#6', 'constant'], ['#ABH', 'constant']]],
  ['ld.w r1,r3 r2', [['ld.w', 'mnemonic'], ['r1', 'register'], ['r3', 'register'], ['r2', 'mnemonic']]],
  ['sub SUB ;NOP', [['sub', 'name'], ['SUB', 'name'], [';NOP', 'comment']]],
];

// Mnemonics of quotes, a backslash, a bar and regular-expression metacharacters.
const HOSTILE_TABLE = [
  ['"Q A\\B Q\'T A|B', [['"Q', 'mnemonic'], ['A\\B', 'mnemonic'], ["Q'T", 'mnemonic'], ['A|B', 'mnemonic']]],
  ['(.*) [^] A{2} $^ /X/ ?+ \\X41 A.B', [['(.*)', 'mnemonic'], ['[^]', 'mnemonic'], ['A{2}', 'mnemonic'], ['$^', 'mnemonic'],
    ['/X/', 'mnemonic'], ['?+', 'mnemonic'], ['\\X41', 'mnemonic'], ['A.B', 'mnemonic']]],
  ['AXB AAB (X) Q"', [['AXB', 'name'], ['AAB', 'name'], ['(X)', 'name'], ['Q"', 'name']]],
];

const SETS = [
  { name: 'bundled', table: BUNDLED_TABLE, textmate: path.join(tree, 'editors/vscode/syntaxes/z7.tmLanguage.json'), vim: path.join(tree, 'editors/vim/pack/z7/start/z7/syntax/z7.vim') },
  { name: 'generated', table: HIDING_TABLE, isa: path.join(tree, 'tests/editors/hiding.isa') },
  { name: 'metacharacters', table: HOSTILE_TABLE, isa: path.join(tree, 'tests/editors/hostile.isa') },
];

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'z7-engines-'));
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true }));

function grammarFiles(set) {
  if (!set.isa) return set;
  const out = { ...set };
  for (const format of ['textmate', 'vim']) {
    const file = path.join(work, format === 'textmate' ? `${set.name}.tmLanguage.json` : `${set.name}.vim`);
    execFileSync(t7tool, ['grammar', set.isa, '--format', format, '-o', file]);
    out[format] = file;
  }
  return out;
}

let wasmLoaded = null;
async function textmateKinds(file, lines) {
  if (!wasmLoaded) {
    const wasm = fs.readFileSync(path.join(modules, 'vscode-oniguruma/release/onig.wasm')).buffer;
    wasmLoaded = oniguruma.loadWASM(wasm);
  }
  await wasmLoaded;
  const registry = new vsctm.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (sources) => new oniguruma.OnigScanner(sources),
      createOnigString: (s) => new oniguruma.OnigString(s),
    }),
    loadGrammar: async () => vsctm.parseRawGrammar(fs.readFileSync(file, 'utf8'), file),
  });
  const grammar = await registry.loadGrammar('source.z7');
  let state = vsctm.INITIAL;
  return lines.map((line) => {
    const r = grammar.tokenizeLine(line, state);
    state = r.ruleStack;
    // The kind at each column ('' where only the source scope is).
    const kinds = new Array(line.length).fill('');
    for (const t of r.tokens) {
      const scopes = t.scopes.filter((s) => s !== 'source.z7');
      assert.ok(scopes.length <= 1, `nested scopes ${scopes} in ${JSON.stringify(line)}`);
      const kind = scopes.length ? kindOfScope[scopes[0]] : '';
      assert.notStrictEqual(kind, undefined, `unknown scope ${scopes[0]}`);
      for (let c = t.startIndex; c < Math.min(t.endIndex, line.length); ++c) kinds[c] = kind;
    }
    return kinds;
  });
}

// Vim's syntax item at each column of each line, and the group each item links to. No
// "syntax on": the file type of the lines must not bring a syntax of its own.
function vimKinds(file, lines) {
  const source = path.join(work, 'lines.z7');
  const out = path.join(work, 'vim-items.txt');
  fs.writeFileSync(source, lines.join('\n') + '\n');
  const script = path.join(work, 'dump.vim');
  fs.writeFileSync(script, [
    'let s:out = []',
    'for s:l in range(1, line("$"))',
    '  let s:row = []',
    '  for s:c in range(1, col([s:l, "$"]) - 1)',
    '    let s:id = synID(s:l, s:c, 1)',
    '    let s:name = synIDattr(s:id, "name")',
    "    let s:link = s:name == '' ? '' : matchstr(execute('highlight ' . s:name), 'links to \\zs\\S\\+')",
    '    call add(s:row, s:name . "=" . s:link)',
    '  endfor',
    '  call add(s:out, join(s:row, " "))',
    'endfor',
    `call writefile(s:out, "${out}")`,
  ].join('\n') + '\n');
  execFileSync('vim', ['-N', '-u', 'NONE', '-i', 'NONE', '-n', '-es', '-c', `source ${file}`,
    '-c', `source ${script}`, '-c', 'qa!', source], { stdio: ['ignore', 'pipe', 'pipe'], cwd: work });
  const rows = fs.readFileSync(out, 'utf8').split('\n').slice(0, lines.length);
  return rows.map((row) => (row === '' ? [] : row.split(' ')).map((cell) => {
    const [item, group] = cell.split('=');
    if (item === '') return '';
    const kind = kindOfItem[item];
    assert.ok(kind, `unknown Vim item ${item}`);
    assert.strictEqual(group, KINDS[kind][2], `${item} links to ${group}`);
    return kind;
  }));
}

// The tokens of a line, split as the assembler splits them: [text, start] pairs.
function tokens(line) {
  const out = [];
  const re = /[^\t\r\n ,]+/g;
  for (let m; (m = re.exec(line));) out.push([m[0], m.index]);
  return out;
}

function checkTable(kindsOf, table, engine) {
  table.forEach(([line, expected], i) => {
    const kinds = kindsOf[i];
    let from = 0;
    const seen = [];
    for (const [text, kind] of expected) {
      const at = line.indexOf(text, from);
      assert.ok(at >= 0, `${text} not in ${line}`);
      const got = new Set(kinds.slice(at, at + text.length));
      seen.push([text, got.size === 1 ? [...got][0] : [...got].join('|')]);
      from = at + text.length;
    }
    assert.deepStrictEqual(seen, expected, `${engine}: ${JSON.stringify(line)}`);
  });
}

// Every token of a line has one kind over its whole length, separators none, and a
// comment holds the rest of the line.
function checkWholeTokens(line, kinds, where) {
  let comment = false;
  for (const [text, start] of tokens(line)) {
    const got = new Set(kinds.slice(start, start + text.length));
    assert.strictEqual(got.size, 1, `${where}: ${text} has ${[...got]}`);
    const kind = [...got][0];
    assert.notStrictEqual(kind, '', `${where}: ${text} has no class`);
    if (comment) assert.strictEqual(kind, 'comment', `${where}: ${text} after a comment`);
    if (kind === 'comment') comment = true;
  }
}

for (const set of SETS) {
  test(`${set.name} set: the table of lines in both engines`, async () => {
    const files = grammarFiles(set);
    const lines = set.table.map(([line]) => line);
    checkTable(await textmateKinds(files.textmate, lines), set.table, 'TextMate');
    checkTable(vimKinds(files.vim, lines), set.table, 'Vim');
  });
}

// Description names that would break out of where the grammar writes them: each control
// byte, quotes, a backslash, a bar, metacharacters, bytes 0x80 to 0xFF, and Vim commands
// after a line end. The TextMate file is JSON in UTF-8 that the engine loads; the Vim
// file sources with no command run: the canary file it would write never appears.
test('a description of any name gives grammars that load and run nothing', async () => {
  // Named without a folder, as a file name holds no "/": Vim runs in `work`.
  const canary = path.join(work, 'CANARY');
  const bytes = (from, to) => Buffer.from(Array.from({ length: to - from + 1 }, (_, i) => from + i).filter((b) => b !== 0x2f));
  const names = [
    bytes(0x01, 0x1f),
    Buffer.from([0x7f]),
    bytes(0x80, 0xff),
    Buffer.from(`x.isa\ncall writefile(['pwned'], 'CANARY')\n"`),
    Buffer.from(`x.isa\r|call writefile(['pwned'], 'CANARY')|"`),
    Buffer.from(`a"b\\c'd|e\\u000a(.*)[^]{2}$^?+`),
  ];
  const description = fs.readFileSync(path.join(tree, 'tests/editors/hostile.isa'));
  for (const [i, name] of names.entries()) {
    const where = `name ${JSON.stringify(name.toString('latin1'))}`;
    const folder = path.join(work, `names-${i}`);
    fs.mkdirSync(folder);
    // The name as bytes: Node hands its own strings over as UTF-8, so a shell does it.
    const isa = Buffer.concat([Buffer.from(folder + '/'), name]);
    fs.writeFileSync(isa, description);
    const hex = [...name].map((b) => `\\x${b.toString(16).padStart(2, '0')}`).join('');
    for (const format of ['textmate', 'vim']) {
      const out = path.join(folder, format === "textmate" ? "grammar.tmLanguage.json" : "grammar.vim");
      execFileSync('bash', ['-c', `exec "$T7TOOL" grammar "$FOLDER/$(printf '${hex}')" --format ${format} -o "$OUT"`],
        { env: { ...process.env, T7TOOL: t7tool, FOLDER: folder, OUT: out } });
      if (format === 'textmate') {
        const text = new TextDecoder('utf-8', { fatal: true }).decode(fs.readFileSync(out));
        assert.match(JSON.parse(text).comment, /^Written by t7tool grammar from /, where);
        checkTable(await textmateKinds(out, HOSTILE_TABLE.map(([line]) => line)), HOSTILE_TABLE, `TextMate, ${where}`);
      } else {
        checkTable(vimKinds(out, HOSTILE_TABLE.map(([line]) => line)), HOSTILE_TABLE, `Vim, ${where}`);
        assert.ok(!fs.existsSync(canary), `Vim ran a command of the ${where}`);
      }
    }
  }
});

test('bundled set: every token of the examples has one class, the same in both engines', async () => {
  const examples = fs.readdirSync(path.join(tree, 'examples')).filter((f) => f.endsWith('.asm'));
  assert.ok(examples.length > 0);
  for (const name of examples) {
    const lines = fs.readFileSync(path.join(tree, 'examples', name), 'latin1').split('\n').map((l) => l.replace(/\r$/, ''));
    const tm = await textmateKinds(SETS[0].textmate, lines);
    const vim = vimKinds(SETS[0].vim, lines);
    lines.forEach((line, i) => {
      const where = `${name}:${i + 1}`;
      checkWholeTokens(line, tm[i], `TextMate ${where}`);
      checkWholeTokens(line, vim[i], `Vim ${where}`);
      for (const [text, start] of tokens(line)) {
        assert.strictEqual(tm[i][start], vim[i][start], `${where}: ${text} is ${tm[i][start]} in TextMate, ${vim[i][start]} in Vim`);
      }
    });
    const kinds = new Set(tm.flat());
    for (const k of ['mnemonic', 'register', 'labeldef', 'directive', 'db', 'constant', 'comment']) {
      assert.ok(kinds.has(k) || name !== 'tabela.asm', `${name} shows no ${k}`);
    }
  }
});

// The extension's problem matchers against what t7tool prints: the findings of check
// (errors and warnings) and an assembly error from explain, each with its file and line.
test('the problem matchers read t7tool findings', () => {
  const pkg = JSON.parse(fs.readFileSync(path.join(tree, 'editors/vscode/package.json'), 'utf8'));
  const matchers = Object.fromEntries(pkg.contributes.problemMatchers.map((m) => [m.name, m]));
  const read = (name, line) => {
    const p = matchers[name].pattern;
    const m = new RegExp(p.regexp).exec(line);
    return m && { file: m[p.file], line: m[p.line], column: m[p.column], code: m[p.code], message: m[p.message] };
  };
  const isa = path.join(work, 'bad.isa');
  fs.writeFileSync(isa, '$INST\nsub - 2 0 0 1 2 1 -1 -1 1 OP RD RS F OP RD RS F\n$ENDFLAGS\n' +
    'MOV - 2 0 0 1 1 1 -1 -1 5 OP RD RS F OP RD RS FF\n$ENDFLAGS\n$ENDINST\n');
  let out = '';
  try { execFileSync(t7tool, ['check', isa], { encoding: 'utf8' }); } catch (e) { out = e.stdout; }
  const lines = out.split(/\r?\n/).filter(Boolean);
  assert.strictEqual(lines.length, 2, out);
  assert.deepStrictEqual(read('t7tool-aviso', lines[0]), { file: isa, line: '2', column: undefined, code: undefined, message: lines[0].slice(lines[0].indexOf('aviso: ') + 7) });
  assert.strictEqual(read('t7tool-erro', lines[0]), null);
  assert.strictEqual(read('t7tool-erro', lines[1]).line, '4');

  const source = path.join(work, 'erro.asm');
  fs.writeFileSync(source, '        .CODE\n        LDL R1\n        .ENDCODE\n');
  let err = '';
  try { execFileSync(t7tool, ['explain', path.join(tree, 'examples/z7.isa'), source], { encoding: 'utf8', stdio: 'pipe' }); } catch (e) { err = e.stderr; }
  const found = read('t7tool-erro', err.split(/\r?\n/)[0]);
  assert.ok(found, err);
  assert.strictEqual(found.file, source);
  assert.strictEqual(found.line, '2');
  // The form with a column and a code, for findings that carry them.
  assert.deepStrictEqual(read('t7tool-erro', 'prog.asm:7:12: erro [E108]: texto'), { file: 'prog.asm', line: '7', column: '12', code: 'E108', message: 'texto' });
});
