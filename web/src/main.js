// The playground: runs the assembler's core (z7.wasm, the same sources as the console
// program) on the source and description of the page's editors, in the module's in-memory
// file system, after each pause in typing and on Ctrl+Enter, and hands what the runs leave
// to the tabs (tabs.js), the findings to the editor and the list under it. This file is the
// start-up and the assembling pipeline; keeping and sharing are keep.js's. Every byte stays
// in the browser.
import { Core, Simulator, decode, encode, baseName } from './core.js';
import { h, $, count } from './dom.js';
import { sourceEditor, descriptionEditor, findingNode, LARGEST_DOCUMENT_LINES } from './editor.js';
import { buildTabs, drawTabs, openTab, keptTabs, restoreTabs, showTab } from './tabs.js';
import runTab from './tabs/run.js';
import memoryTab from './tabs/memory.js';
import testsTab, { isExercise } from './tabs/tests.js';
import { setupKeeping, save, saveSoon, shareLink, replaceProgram, boot } from './keep.js';

const IMAGE_FORMATS = [['logisim', '.logisim'], ['mif', '.mif'], ['coe', '.coe'], ['readmemh', '.mem'], ['bin', '.bin']];
const EXAMPLES = [
  ['exemplos/soma.asm', 'soma.asm: somar duas palavras'],
  ['exemplos/contagem.asm', 'contagem.asm: um laço que conta'],
  ['exemplos/org.asm', 'org.asm: .ORG e a imagem HEX'],
  ['examples/tabela.asm', 'tabela.asm'],
  ['examples/maximo.asm', 'maximo.asm'],
  ['examples/multiplica.asm', 'multiplica.asm'],
];
// The exercises of examples/exercicios/, as t7tool corrige --enunciado writes them (the
// site holds no hidden test): each opens the Testes tab beside the program.
const EXERCISES = [
  ['exercicios/soma.exercicio', 'soma: a soma de uma tabela'],
  ['exercicios/maximo.exercicio', 'maximo: a maior palavra de uma tabela'],
  ['exercicios/multiplica.exercicio', 'multiplica: o produto por uma subrotina'],
];
const PAUSE_MS = 400;
// A description is checked before the page takes it: one larger than this, or whose check
// takes longer, is refused, and the browser does not keep it.
// The time is a member so that the browser test can lower it.
const LARGEST_DESCRIPTION = 1000000;
const limits = { checkMs: 3000 };

let core = null;
let sim = null;
let source = null;
let description = null;
let bundledDescription = '';
let descriptionName = 'z7.isa';
let loadedDescription = null;  // the text the core holds, and what it says of it
let help = new Map();
let timer = 0;
let pristine = null;  // the text of the example or file last opened, while it is not edited
const urls = [];
let firstExample = null;  // the bytes of the example the page opens with when it has no program
const listeners = new Map();

// What the tabs and the other modules share of the page.
const page = {
  on(event, fn) {
    if (!listeners.has(event)) listeners.set(event, []);
    listeners.get(event).push(fn);
  },
  emit(event, value) { for (const fn of listeners.get(event) || []) fn(value); },
  get core() { return core; },
  get sim() { return sim; },
  editors: () => ({ source, description }),
  lastRun: () => window.z7.lastRun,
  goToFinding: (f) => source.goTo(f.line, f.column),
  openTab: (id) => openTab(id),
  showTab: (id, on) => showTab(id, on),
  changed: () => saveSoon(),
  machine: () => runTab.mapState(memoryTab.writtenWindow),
};

// A message about the program as a whole (a link that does not read, a file refused).
function notice(text) {
  $('notice').textContent = text;
  $('notice').hidden = !text;
}

// --- the editors' questions -----------------------------------------------------------
// The description the core reads, checked first: null (with the reason) when it is refused.
function ensureDescription(text) {
  if (loadedDescription && loadedDescription.text === text) return loadedDescription;
  const refuse = (why) => {
    loadedDescription = { text, refused: why, instructions: [], check: [] };
    return loadedDescription;
  };
  if (text.length > LARGEST_DESCRIPTION) {
    return refuse(`a descrição tem ${count(text.length)} caracteres, mais do que os ${count(LARGEST_DESCRIPTION)} que a página aceita`);
  }
  const started = performance.now();
  const instructions = core.setDescription(encode(text));
  const check = core.check();
  // The bundled description is the page's own: the way back from one refused is never refused.
  if (text !== bundledDescription && performance.now() - started > limits.checkMs) {
    core.setDescription(encode(bundledDescription));
    return refuse(`o exame da descrição levou mais de ${count(limits.checkMs / 1000)} s`);
  }
  help = new Map();
  for (const def of instructions) if (def.reachable && !help.has(def.name)) help.set(def.name, def);
  loadedDescription = { text, instructions, check };
  if (source) source.refresh();
  return loadedDescription;
}

// The core's tokens of `text`, whose first line is line `firstLine` (from 0).
function tokenize(text, firstLine) {
  ensureDescription(description.getText());
  return core.tokens(encode(text), firstLine);
}

// Hover on a name where lint finds an erro (a mistyped mnemonic, ADDD): it is no label's
// value, whatever the guide says of names; the finding says what it is.
function hoverName(text, line, column) {
  const run = window.z7.lastRun;
  if (!run || !run.findings.some((f) => f.severity === 'erro' && f.line === line && f.column === column)) return null;
  return h('div', { className: 'z7-help', textContent: `${text}: não é uma instrução da descrição (o erro desta linha diz o que escrever).` });
}

// --- showing a run --------------------------------------------------------------------
// A link that saves `bytes` as `fileName`. Its blob's address is made when the link is
// followed, not on each pause: making ten of them took most of a pause's time.
function download(label, fileName, bytes) {
  const a = h('a', { href: '#', download: fileName, textContent: label });
  a.addEventListener('click', () => {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    urls.push(url);
    a.href = url;
  });
  $('downloads').appendChild(a);
}

function findingTitle(f) {
  return f.severity === 'erro' ? `erro [${f.code}]: ${f.message}` : `aviso [${f.id}]: ${f.message}`;
}

function showFindings(findings) {
  const list = $('findings');
  list.textContent = '';
  findings.forEach((f, i) => {
    list.append(h('li', { className: f.severity === 'erro' ? 'erro' : 'aviso' },
      h('button', { type: 'button', className: 'finding', id: 'finding-' + i, textContent: `${f.line}:${f.column}`,
        'aria-label': `Ir para a linha ${f.line}, coluna ${f.column}`, on: { click: () => source.goTo(f.line, f.column) } }),
      findingNode(f, 'div')));
  });
  const errors = findings.filter((f) => f.severity === 'erro').length;
  const warnings = findings.length - errors;
  $('summary').textContent = findings.length === 0 ? 'Nenhum erro, nenhum aviso.'
    : `${errors} ${errors === 1 ? 'erro' : 'erros'}, ${warnings} ${warnings === 1 ? 'aviso' : 'avisos'}`;
  $('summary').className = errors ? 'erro' : warnings ? 'aviso' : 'ok';
}

function showDescriptionFindings(d) {
  const list = $('description-findings');
  list.textContent = '';
  for (const f of d.check) {
    list.append(h('li', { className: f.severity },
      h('button', { type: 'button', className: 'finding', textContent: String(f.line), 'aria-label': `Ir para a linha ${f.line} da descrição`,
        on: { click: () => description.goTo(f.line) } }),
      `${f.severity}: ${f.text}`));
  }
  const errors = d.check.filter((f) => f.severity === 'erro').length;
  $('description-summary').textContent = d.refused ? ': recusada'
    : d.check.length ? `: ${errors} erro(s), ${d.check.length - errors} aviso(s) do t7tool check` : '';
  $('description-refused').textContent = d.refused ? `A descrição não foi aceita: ${d.refused}. O programa não é montado com ela.` : '';
  $('description-refused').hidden = !d.refused;
}

function show(run, lap) {
  const findings = run.findings.map((f) => ({ ...f, title: findingTitle(f) }));
  source.setFindings(findings);
  showFindings(findings);
  description.setFindings(run.check.map((f) => ({ line: f.line, severity: f.severity, title: `${f.severity}: ${f.text}` })));
  lap('findings');
  while (urls.length) URL.revokeObjectURL(urls.pop());
  $('downloads').textContent = '';
  const base = baseName(run.sourceName);
  download('console', base + '-console.txt', run.console);
  if (run.hex) download(base + '.hex', base + '.hex', run.hex);
  if (run.listing) download(base + '.txt', base + '.txt', run.listing);
  if (run.symbols) download(base + '.sym', base + '.sym', run.symbols);
  if (run.debugInf) download('debug.inf', 'debug.inf', run.debugInf);
  for (const [format, suffix] of IMAGE_FORMATS) {
    const image = run.images[format];
    if (image && image.status === 0) download('imagem ' + format, base + suffix, image.bytes);
  }
  lap('downloads');
  // The tab with the error opens by itself: the console holds the report.
  if (run.status !== 0) openTab('console');
  if (run.check.some((f) => f.severity === 'erro')) $('description-box').open = true;
  drawTabs(run);
  lap('tabs');
}

// --- assembling -----------------------------------------------------------------------
// The name a run gives a file of its folder: the last part of `name`, so that a name from
// a link or a field never reaches another folder of the module's file system.
function fileName(name, fallback) {
  const base = String(name || '').split(/[/\\]/).pop();
  return base && base !== '.' && base !== '..' ? base : fallback;
}

function assemble() {
  clearTimeout(timer);
  const started = performance.now();
  // Where the time goes, for web/bench.js: milliseconds of each step.
  const parts = {};
  let at = started;
  const lap = (name) => {
    const now = performance.now();
    parts[name] = now - at;
    at = now;
  };
  const sourceName = fileName($('source-name').value, 'programa.ASM');
  const descriptionText = description.getText();
  const d = ensureDescription(descriptionText);
  showDescriptionFindings(d);
  if (d.refused) return null;
  lap('description');
  const descriptionBytes = encode(descriptionText);
  const sourceBytes = encode(source.getText());
  const files = { [sourceName]: sourceBytes, [descriptionName]: descriptionBytes };
  const base = baseName(sourceName);
  const consoleRun = core.runFiles(files, [], [sourceName, '-l', '-', descriptionName], () => {
    const explain = core.explain(descriptionName, sourceName);
    const lint = core.lint(descriptionName, sourceName);
    const images = {};
    if (core.exists(base + '.hex')) for (const [format] of IMAGE_FORMATS) images[format] = core.image(format, base + '.hex');
    return { explain, lint, images };
  });
  lap('console run, explain, lint, images');
  const debug = core.runFiles(files, [], [sourceName, '-l', '-D', descriptionName]);
  lap('debug run');
  const layout = core.layout(sourceBytes);
  const run = {
    sourceName,
    descriptionName,
    status: consoleRun.status,
    console: consoleRun.stdout,
    hex: consoleRun.files[base + '.hex'] || null,
    listing: consoleRun.files[base + '.txt'] || null,
    symbols: debug.files[base + '.sym'] || null,
    debugInf: debug.files['debug.inf'] || null,
    explain: consoleRun.extra.explain,
    lint: consoleRun.extra.lint,
    images: consoleRun.extra.images,
    findings: consoleRun.extra.lint.findings,
    check: d.check,
    layout,
    runnable: consoleRun.status === 0 && !layout.failed,
    descriptionText,
    descriptionBytes,
    sourceBytes,
    ms: 0,
    parts,
  };
  lap('layout');
  window.z7.lastRun = run;
  show(run, lap);
  page.emit('assembled', run);
  run.ms = performance.now() - started;
  return run;
}

function schedule() {
  clearTimeout(timer);
  timer = setTimeout(assemble, PAUSE_MS);
}

// --- the program in the editors -------------------------------------------------------
// What the editors hold, as the browser keeps it and a link carries it.
function program() {
  const p = { source: source.getText(), name: $('source-name').value };
  const text = description.getText();
  if (text !== bundledDescription) {
    p.description = text;
    p.descriptionName = descriptionName;
  }
  if (loadedDescription && loadedDescription.text === text && loadedDescription.refused) p.descriptionRefused = true;
  p.setup = { tabs: keptTabs(), breakpoints: [...source.breakpoints()] };
  return p;
}

function setDescription(text, name) {
  description.setText(text);
  descriptionName = fileName(name, 'descricao.isa');
  $('description-name').textContent = name;
}

// A text the editor takes: up to LARGEST_DOCUMENT_LINES lines. Null (having said why) for
// a longer one.
function fitsEditor(text, what) {
  // A line end at the end of the text opens no line of its own.
  let lines = text.endsWith('\n') ? 0 : 1;
  for (let i = text.indexOf('\n'); i >= 0 && lines <= LARGEST_DOCUMENT_LINES; i = text.indexOf('\n', i + 1)) ++lines;
  if (lines <= LARGEST_DOCUMENT_LINES) return true;
  notice(`${what} tem mais de ${count(LARGEST_DOCUMENT_LINES)} linhas, mais do que o editor da página aceita: não foi aberto.`);
  return false;
}

// Puts a program into the editors (a link's, one kept or put aside): false, having said
// why, when the page refuses it. A description it cannot take is left out, and said.
function apply(p) {
  if (!fitsEditor(p.source, `O programa ${p.name}`)) return false;
  if (p.description !== undefined) {
    const d = ensureDescription(p.description);
    if (d.refused) {
      notice(`A descrição ${p.descriptionName || ''} não foi aceita (${d.refused}): o programa abre com a descrição que acompanha a página.`);
      setDescription(bundledDescription, 'z7.isa');
    } else {
      setDescription(p.description, p.descriptionName || 'descricao.isa');
    }
  } else {
    setDescription(bundledDescription, 'z7.isa');
  }
  setSource(p.source, p.name || 'programa.ASM');
  pristine = null;
  const setup = p.setup && typeof p.setup === 'object' ? p.setup : {};
  source.setBreakpoints(Array.isArray(setup.breakpoints) ? setup.breakpoints.filter(Number.isInteger) : []);
  restoreTabs(setup.tabs);
  return true;
}

// A source that is not an example picked from the list: the list shows none.
function setSource(text, name) {
  $('example').value = '';
  if (name !== undefined) $('source-name').value = name;
  source.setText(text);
}

// Whether the editors hold work that opening another program would lose.
const changedByStudent = () => source.getText() !== pristine;

async function fetchBytes(path) {
  const response = await fetch(path);
  if (!response.ok) throw new Error(path + ': ' + response.status);
  return new Uint8Array(await response.arrayBuffer());
}

async function readFile(input) {
  const file = input.files[0];
  return file ? { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) } : null;
}

// `name` is a file of examples/ (the test's hook) or a path of the list. The program it
// replaces is put aside, with the way back, when the student changed it.
async function pickExample(name) {
  const path = name.includes('/') ? name : 'examples/' + name;
  const text = decode(await fetchBytes(path));
  const fileOf = path.slice(path.lastIndexOf('/') + 1);
  const p = { ...program(), source: text, name: fileOf };
  delete p.setup;
  if (!await replaceProgram(p, `O exemplo ${fileOf}`, changedByStudent())) {
    $('example').value = '';
    return false;
  }
  $('example').value = fileOf;
  pristine = text;
  save();
  return true;
}

async function start() {
  performance.mark('z7-start');
  // The bundled description and the first example arrive while the module compiles.
  const bundled = fetchBytes('examples/z7.isa');
  firstExample = fetchBytes('examples/tabela.asm');
  firstExample.catch(() => {});
  const module = await createZ7();
  performance.mark('z7-module');
  core = new Core(module);
  sim = new Simulator(core);
  bundledDescription = decode(await bundled);
  description = descriptionEditor($('description-editor'), { onChange: () => { saveSoon(); schedule(); } });
  source = sourceEditor($('source-editor'), {
    tokenize,
    help: () => help,
    guide: (cls, text, value) => core.guideLine(cls, text, value),
    hoverName,
    run: () => assemble(),
    onChange: () => { saveSoon(); schedule(); },
    onBreakpoints: () => saveSoon(),
  });
  performance.mark('z7-editors');
  buildTabs(page);
  performance.mark('z7-tabs');
  setupKeeping({ program, apply, notice, assemble });

  const select = $('example');
  select.appendChild(new Option('(escolha)', ''));
  for (const [path, label] of EXAMPLES) select.appendChild(new Option(label, path.slice(path.lastIndexOf('/') + 1)));
  const offered = h('optgroup', { label: 'Exercícios (abrem a aba Testes)' });
  for (const [path, label] of EXERCISES) offered.appendChild(new Option(label, path.slice(path.lastIndexOf('/') + 1)));
  select.appendChild(offered);
  // One example after the other, in the order they were picked (the arrows of the list pick
  // each in turn).
  let picking = Promise.resolve();
  select.addEventListener('change', () => {
    const exercise = EXERCISES.find(([p]) => p.endsWith('/' + select.value));
    if (exercise) {
      const name = select.value;
      fetchBytes(exercise[0]).then((bytes) => testsTab.open(name, bytes));
      return;
    }
    const entry = EXAMPLES.find(([p]) => p.endsWith('/' + select.value));
    if (!entry) return;
    picking = picking.then(async () => { if (await pickExample(entry[0])) assemble(); });
  });
  $('description-reset').addEventListener('click', () => { setDescription(bundledDescription, 'z7.isa'); save(); assemble(); });
  $('description-file').addEventListener('change', async () => {
    const f = await readFile($('description-file'));
    if (!f) return;
    const text = decode(f.bytes);
    const d = ensureDescription(text);
    if (d.refused) {
      notice(`A descrição ${f.name} não foi aceita: ${d.refused}.`);
      ensureDescription(description.getText());
      return;
    }
    setDescription(text, f.name);
    save();
    assemble();
  });
  $('source-file').addEventListener('change', async () => {
    const f = await readFile($('source-file'));
    if (!f) return;
    if (isExercise(f.name)) {
      testsTab.open(f.name, f.bytes);
      return;
    }
    const text = decode(f.bytes);
    if (!fitsEditor(text, `O arquivo ${f.name}`)) return;
    if (await replaceProgram({ ...program(), source: text, name: f.name, setup: undefined }, `O arquivo ${f.name}`, changedByStudent())) {
      pristine = text;
      save();
      assemble();
    }
  });
  $('theme').addEventListener('change', () => {
    const theme = $('theme').value;
    document.documentElement.dataset.theme = theme;
    try {
      localStorage.setItem('z7.playground.theme', theme);
    } catch {
      // The choice holds for this page only.
    }
  });
  const theme = localStorage.getItem('z7.playground.theme');
  if (theme === 'claro' || theme === 'escuro') {
    $('theme').value = theme;
    document.documentElement.dataset.theme = theme;
  }

  // A shared link wins over what the browser kept; then what it kept; then an example.
  setDescription(bundledDescription, 'z7.isa');
  await boot(async () => {
    const text = decode(await firstExample);
    apply({ source: text, name: 'programa.ASM' });
    pristine = text;
  });
  $('source-name').addEventListener('input', () => { saveSoon(); schedule(); });
  $('assemble').addEventListener('click', assemble);
  $('share').addEventListener('click', shareLink);
  performance.mark('z7-boot');
  source.refresh();
  assemble();
  window.z7.readyAt = performance.now();
  window.z7.ready = true;
}

window.z7 = {
  ready: false,
  readyAt: null,
  limits,
  lastRun: null,
  assemble,
  runFiles: (files, dirs, args, then) => core.runFiles(files, dirs, args, then),
  encode,
  decode,
  pickExample,
  setSource: (text, name) => { setSource(text, name); save(); },
  getSource: () => source.getText(),
  shareLink,
  openTab,
  editors: () => ({ source, description }),
  simulate: (what, options) => runTab.act(what, options),
  showTab,
  testsTab,
};
start().catch((e) => { $('notice').hidden = false; $('notice').textContent = 'erro ao iniciar: ' + e; });
