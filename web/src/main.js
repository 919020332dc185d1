// The playground: runs the assembler's core (z7.wasm, the same sources as the console
// program) on the source and description of the page's editors, in the module's
// in-memory file system, after each pause in typing and on Ctrl+Enter; shows what the
// runs leave in tabs, lint's findings on their lines and the memory map. Every byte stays
// in the browser.
import { Core, decode, decodeTool, encode, baseName } from './core.js';
import { sourceEditor, descriptionEditor, findingNode } from './editor.js';
import { memoryModel, drawMemory, imageWords, IMAGE_WORDS } from './memory.js';
import { Runner, changedMemory } from './run.js';
import { encodeShare, decodeShare } from './share.js';

const $ = (id) => document.getElementById(id);
const STORE = 'z7.playground.';
const IMAGE_FORMATS = [['logisim', '.logisim'], ['mif', '.mif'], ['coe', '.coe'], ['readmemh', '.mem'], ['bin', '.bin']];
const EXAMPLES = [
  ['exemplos/soma.asm', 'soma.asm: somar duas palavras'],
  ['exemplos/contagem.asm', 'contagem.asm: um laço que conta'],
  ['exemplos/org.asm', 'org.asm: .ORG e a imagem HEX'],
  ['examples/tabela.asm', 'tabela.asm'],
  ['examples/maximo.asm', 'maximo.asm'],
  ['examples/multiplica.asm', 'multiplica.asm'],
];
const PAUSE_MS = 400;

let core = null;
let source = null;
let description = null;
let bundledDescription = '';
let descriptionName = 'z7.isa';
let loadedDescription = null;  // the text the core holds, and what it says of it
let help = new Map();
let runner = null;
let timer = 0;
let booting = true;  // the editors are being filled from what was kept: nothing to save yet
const urls = [];

// --- tabs ---------------------------------------------------------------------------
const tabs = () => [...document.querySelectorAll('#tabs [role="tab"]')];
function openTab(id) {
  for (const t of tabs()) {
    const on = t.id === id;
    t.setAttribute('aria-selected', on ? 'true' : 'false');
    t.tabIndex = on ? 0 : -1;
    $(t.getAttribute('aria-controls')).hidden = !on;
  }
}
function setupTabs() {
  for (const t of tabs()) t.addEventListener('click', () => openTab(t.id));
  $('tabs').addEventListener('keydown', (e) => {
    const list = tabs();
    const i = list.indexOf(document.activeElement);
    const step = { ArrowRight: 1, ArrowLeft: -1, Home: -i, End: list.length - 1 - i }[e.key];
    if (i < 0 || step === undefined) return;
    e.preventDefault();
    const next = list[(i + step + list.length) % list.length];
    openTab(next.id);
    next.focus();
  });
  openTab('tab-console');
}

// --- the editors' questions -----------------------------------------------------------
function ensureDescription(text) {
  if (loadedDescription && loadedDescription.text === text) return loadedDescription;
  const instructions = core.setDescription(encode(text));
  help = new Map();
  for (const def of instructions) if (def.reachable && !help.has(def.name)) help.set(def.name, def);
  loadedDescription = { text, instructions, check: core.check() };
  return loadedDescription;
}

function tokensOf(doc) {
  if (!core) return [];
  ensureDescription(description.getText());
  const a = core.tokens(encode(doc.toString()));
  const tokens = [];
  for (let i = 0; i < a.length; i += 5) {
    const line = doc.line(a[i] + 1);
    const from = line.from + a[i + 1];
    tokens.push({ from, to: from + a[i + 2], cls: a[i + 3], value: a[i + 4] });
  }
  return tokens;
}

// --- showing a run --------------------------------------------------------------------
// A link that saves `bytes` as `fileName`. Its blob's address is made when the link is
// followed, not on each pause: making ten of them took most of a pause's time.
function download(label, fileName, bytes) {
  const a = document.createElement('a');
  a.href = '#';
  a.download = fileName;
  a.textContent = label;
  a.addEventListener('click', () => {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    urls.push(url);
    a.href = url;
  });
  $('downloads').appendChild(a);
}

// The console with its banner (the leading lines of "#") folded into one line that opens;
// the element's text stays the console's text.
function showConsole(text) {
  const box = $('console');
  box.textContent = '';
  const lines = text.split(/(?<=\n)/);
  let n = 0;
  while (n < lines.length && lines[n].startsWith('#')) ++n;
  if (n > 1) {
    const d = document.createElement('details');
    d.className = 'banner';
    const s = document.createElement('summary');
    s.textContent = lines[0];
    s.setAttribute('aria-label', 'Faixa do montador (' + n + ' linhas)');
    d.appendChild(s);
    d.appendChild(document.createTextNode(lines.slice(1, n).join('')));
    box.appendChild(d);
  } else {
    n = 0;
  }
  box.appendChild(document.createTextNode(lines.slice(n).join('')));
}

// A listing with one element per line, so that the map can mark a line.
function showListing(box, bytes) {
  box.textContent = '';
  const lines = bytes ? decode(bytes).split('\r\n') : [];
  if (lines.length && lines[lines.length - 1] === '') lines.pop();
  return lines.map((line, i) => {
    const span = document.createElement('span');
    span.className = 'listing-line';
    span.dataset.line = String(i + 1);
    span.textContent = line + '\n';
    box.appendChild(span);
    return { span, address: line.split('\t')[0] };
  });
}

// Marks the listing line of a map cell in both listings, scrolling each box only when the
// line is out of its sight: no line moves within its box.
function markListing(cell) {
  for (const old of document.querySelectorAll('.listing-line.hit')) old.classList.remove('hit');
  const run = window.z7.lastRun;
  if (!run || !cell.item) return;
  for (const lines of [run.listingLines, run.memoryListingLines]) {
    let hit = null;
    if (cell.item.kind === 'code') {
      hit = lines[cell.item.index] || null;
    } else {
      const address = cell.item.address.toString(16).toUpperCase().padStart(4, '0');
      hit = lines.slice(run.codeCount).find((l) => l.address === address) || null;
    }
    if (!hit) continue;
    hit.span.classList.add('hit');
    const box = hit.span.parentElement;
    const top = hit.span.offsetTop - box.offsetTop;
    if (top < box.scrollTop || top + hit.span.offsetHeight > box.scrollTop + box.clientHeight) {
      box.scrollTop = Math.max(0, top - box.clientHeight / 2);
    }
  }
}

function findingTitle(f) {
  return f.severity === 'erro' ? `erro [${f.code}]: ${f.message}` : `aviso [${f.id}]: ${f.message}`;
}

function showFindings(findings) {
  const list = $('findings');
  list.textContent = '';
  findings.forEach((f, i) => {
    const li = document.createElement('li');
    li.className = f.severity === 'erro' ? 'erro' : 'aviso';
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'finding';
    b.id = 'finding-' + i;
    b.textContent = `${f.line}:${f.column}`;
    b.setAttribute('aria-label', `Ir para a linha ${f.line}, coluna ${f.column}`);
    b.addEventListener('click', () => source.goTo(f.line, f.column));
    li.appendChild(b);
    li.appendChild(findingNode(f, 'div'));
    list.appendChild(li);
  });
  const errors = findings.filter((f) => f.severity === 'erro').length;
  const warnings = findings.length - errors;
  $('summary').textContent = findings.length === 0 ? 'Nenhum erro, nenhum aviso.'
    : `${errors} ${errors === 1 ? 'erro' : 'erros'}, ${warnings} ${warnings === 1 ? 'aviso' : 'avisos'}`;
  $('summary').className = errors ? 'erro' : warnings ? 'aviso' : 'ok';
}

function showDescriptionFindings(findings) {
  const list = $('description-findings');
  list.textContent = '';
  for (const f of findings) {
    const li = document.createElement('li');
    li.className = f.severity;
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'finding';
    b.textContent = String(f.line);
    b.setAttribute('aria-label', `Ir para a linha ${f.line} da descrição`);
    b.addEventListener('click', () => description.goTo(f.line));
    li.appendChild(b);
    li.appendChild(document.createTextNode(`${f.severity}: ${f.text}`));
    list.appendChild(li);
  }
  const errors = findings.filter((f) => f.severity === 'erro').length;
  $('description-summary').textContent = findings.length ? `: ${errors} erro(s), ${findings.length - errors} aviso(s) do t7tool check` : '';
}

function goToFinding(f) {
  source.goTo(f.line, f.column);
}

// The map of a run, with the words the simulator wrote since its reset.
function drawMap(run, written) {
  run.memory = memoryModel(run.layout.failed ? { code: [], data: [], symbols: [] } : run.layout, run.hex ? decode(run.hex) : '',
    run.findings, written);
  drawMemory(run.memory, {
    image: $('memory-image'), addresses: $('memory-addresses'), issues: $('memory-issues'), onPick: markListing, onFinding: goToFinding,
  });
}

// What the simulator loads: the last run's program, at its addresses or as its image.
function runProgram() {
  const run = window.z7.lastRun;
  if (!run) return { ok: false };
  if (!run.program) {
    const code = run.layout.failed ? [] : run.layout.code;
    run.program = {
      ok: run.status === 0 && !run.layout.failed,
      description: encode(run.descriptionText),
      source: run.sourceBytes,
      layout: run.layout,
      imageWords: imageWords(run.hex ? decode(run.hex) : ''),
      imageLines: Array.from({ length: IMAGE_WORDS }, (_, k) => (code[k] ? code[k].line : 0)),
    };
  }
  return run.program;
}

function show(run, lap) {
  source.setCurrentLine(null);  // the simulator's line belongs to the program before this one
  showConsole(decode(run.console));
  $('lint').textContent = decodeTool(run.lint.bytes);
  $('hex').textContent = run.hex ? decode(run.hex) : '';
  $('symbols').textContent = run.symbols ? decode(run.symbols) : '';
  $('explain').textContent = decodeTool(run.explain.bytes);
  lap('texts');
  run.listingLines = showListing($('listing'), run.listing);
  run.memoryListingLines = showListing($('memory-listing'), run.listing);
  run.codeCount = run.layout.failed ? 0 : run.layout.code.length;
  lap('listings');
  source.setFindings(run.findings.map((f) => ({ ...f, title: findingTitle(f) })));
  showFindings(run.findings.map((f) => ({ ...f, title: findingTitle(f) })));
  description.setFindings(run.check.map((f) => ({ line: f.line, severity: f.severity, title: `${f.severity}: ${f.text}` })));
  showDescriptionFindings(run.check);
  lap('findings');
  drawMap(run, []);
  lap('map');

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
  // The tab with the error opens by itself: the console holds the report.
  if (run.status !== 0) openTab('tab-console');
  if (run.check.some((f) => f.severity === 'erro')) $('description-box').open = true;
  lap('downloads');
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
  const sourceBytes = encode(source.getText());
  const files = { [sourceName]: sourceBytes, [descriptionName]: encode(descriptionText) };
  const base = baseName(sourceName);
  const d = ensureDescription(descriptionText);
  lap('description');
  const consoleRun = core.runFiles(files, [], [sourceName, '-l', '-', descriptionName], () => {
    const explain = core.tool('z7_explain', [descriptionName, sourceName]);
    const lint = core.tool('z7_lint', [descriptionName, sourceName]);
    const findings = core.lint(descriptionName, sourceName);
    const images = {};
    if (core.module.FS.analyzePath(base + '.hex').exists) {
      for (const [format] of IMAGE_FORMATS) images[format] = core.tool('z7_image', [format, base + '.hex']);
    }
    return { explain, lint, findings, images };
  });
  lap('console run, explain, lint in both forms, images');
  const debug = core.runFiles(files, [], [sourceName, '-l', '-D', descriptionName]);
  lap('debug run');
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
    findings: consoleRun.extra.findings,
    check: d.check,
    layout: core.layout(sourceBytes),
    descriptionText,
    sourceBytes,
    ms: 0,
    parts,
  };
  lap('layout');
  show(run, lap);
  run.ms = performance.now() - started;
  window.z7.lastRun = run;
  return run;
}

function schedule() {
  clearTimeout(timer);
  timer = setTimeout(assemble, PAUSE_MS);
}

// --- keeping and sharing --------------------------------------------------------------
function saveState() {
  if (booting) return;
  try {
    keep();
    $('keep-status').textContent = '';
  } catch {
    // A full or refused storage: the editor keeps the text, and the page says it is not kept.
    $('keep-status').textContent = 'O navegador não guardou o programa (armazenamento cheio ou recusado): use Copiar link ou baixe o fonte.';
  }
}

function keep() {
  localStorage.setItem(STORE + 'source', source.getText());
  localStorage.setItem(STORE + 'sourceName', $('source-name').value);
  const text = description.getText();
  if (text === bundledDescription) {
    localStorage.removeItem(STORE + 'description');
    localStorage.removeItem(STORE + 'descriptionName');
  } else {
    localStorage.setItem(STORE + 'description', text);
    localStorage.setItem(STORE + 'descriptionName', descriptionName);
  }
}

function setDescription(text, name) {
  description.setText(text);
  descriptionName = fileName(name, 'descricao.isa');
  $('description-name').textContent = name;
}

async function shareLink() {
  const program = { source: source.getText(), name: $('source-name').value };
  const text = description.getText();
  if (text !== bundledDescription) {
    program.description = text;
    program.descriptionName = descriptionName;
  }
  const url = location.href.split('#')[0] + (await encodeShare(program));
  $('share-box').hidden = false;
  $('share-link').value = url;
  $('share-link').select();
  try {
    await navigator.clipboard.writeText(url);
    $('share-status').textContent = 'Link copiado.';
  } catch {
    $('share-status').textContent = 'Copie o link do campo acima (Ctrl+C).';
  }
  return url;
}

// Puts a shared program into the editors. The program it replaces is put aside, with a
// button that brings it back, and the link leaves the address, so that a reload keeps what
// the student does next.
function openShared(shared) {
  const kept = localStorage.getItem(STORE + 'source');
  if (kept !== null && kept !== shared.source) {
    const previous = {};
    for (const key of ['source', 'sourceName', 'description', 'descriptionName']) previous[key] = localStorage.getItem(STORE + key);
    try {
      localStorage.setItem(STORE + 'previous', JSON.stringify(previous));
    } catch {
      // No room: the page keeps going with the link's program, as it would without one kept.
    }
  }
  setDescription(shared.description !== undefined ? shared.description : bundledDescription,
    shared.description !== undefined ? shared.descriptionName || 'descricao.isa' : 'z7.isa');
  setSource(shared.source, shared.name || 'programa.ASM');
  history.replaceState(null, '', location.pathname + location.search);
}

// After a link replaced the kept program: a button that brings that program back.
function offerPrevious(fromLink) {
  const text = fromLink ? localStorage.getItem(STORE + 'previous') : null;
  const box = $('previous-box');
  box.hidden = text === null;
  if (text === null) return;
  $('previous-restore').onclick = () => {
    const p = JSON.parse(text);
    if (p.description !== null) setDescription(p.description, p.descriptionName || 'descricao.isa');
    else setDescription(bundledDescription, 'z7.isa');
    setSource(p.source, p.sourceName || 'programa.ASM');
    localStorage.removeItem(STORE + 'previous');
    box.hidden = true;
    assemble();
  };
}

async function fetchBytes(path) {
  const response = await fetch(path);
  if (!response.ok) throw new Error(path + ': ' + response.status);
  return new Uint8Array(await response.arrayBuffer());
}

async function readFile(input) {
  const file = input.files[0];
  return file ? { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) } : null;
}

// `name` is a file of examples/ (the test's hook) or a path of the list.
async function pickExample(name) {
  const path = name.includes('/') ? name : 'examples/' + name;
  source.setText(decode(await fetchBytes(path)));
  $('source-name').value = path.slice(path.lastIndexOf('/') + 1);
  saveState();
}

// A source that is not an example picked from the list: the list shows none.
function setSource(text, name) {
  $('example').value = '';
  if (name !== undefined) $('source-name').value = name;
  source.setText(text);
  saveState();
}

async function start() {
  const module = await createZ7();
  core = new Core(module);
  setupTabs();
  bundledDescription = decode(await fetchBytes('examples/z7.isa'));
  description = descriptionEditor($('description-editor'), { onChange: () => { saveState(); schedule(); } });
  source = sourceEditor($('source-editor'), {
    tokensOf,
    help: () => help,
    guide: (cls, text, value) => core.guideLine(cls, text, value),
    run: () => assemble(),
    onChange: () => { saveState(); schedule(); },
  });

  runner = new Runner(core, $, runProgram, source, (state) => drawMap(window.z7.lastRun, changedMemory(state)));
  for (const [id, what] of [['run-go', 'run'], ['run-step', 'step'], ['run-back', 'back'], ['run-reset', 'reset']]) {
    $(id).addEventListener('click', () => runner.act(what));
  }
  $('run-image').addEventListener('change', () => runner.act('reset'));
  $('run-break').addEventListener('click', () => source.toggleBreakpoint(source.cursorLine()));

  const select = $('example');
  select.appendChild(new Option('(escolha)', ''));
  for (const [path, label] of EXAMPLES) select.appendChild(new Option(label, path.slice(path.lastIndexOf('/') + 1)));
  select.addEventListener('change', async () => {
    const entry = EXAMPLES.find(([p]) => p.endsWith('/' + select.value));
    if (entry) {
      await pickExample(entry[0]);
      assemble();
    }
  });

  $('description-reset').addEventListener('click', () => { setDescription(bundledDescription, 'z7.isa'); saveState(); assemble(); });
  $('description-file').addEventListener('change', async () => {
    const f = await readFile($('description-file'));
    if (!f) return;
    setDescription(decode(f.bytes), f.name);
    saveState();
    assemble();
  });
  $('source-file').addEventListener('change', async () => {
    const f = await readFile($('source-file'));
    if (!f) return;
    setSource(decode(f.bytes), f.name);
    assemble();
  });
  for (const radio of document.querySelectorAll('input[name="memory-view"]')) {
    radio.addEventListener('change', () => {
      const image = radio.value === 'image' ? radio.checked : !radio.checked;
      $('memory-image').hidden = !image;
      $('memory-note-image').hidden = !image;
      $('memory-addresses').hidden = image;
      $('memory-note-addresses').hidden = image;
    });
  }

  // A shared link wins over what the browser kept; then what it kept; then an example.
  const shared = await decodeShare(location.hash);
  const kept = localStorage.getItem(STORE + 'source');
  setDescription(bundledDescription, 'z7.isa');
  if (shared) {
    openShared(shared);
  } else if (kept !== null) {
    const keptDescription = localStorage.getItem(STORE + 'description');
    if (keptDescription !== null) setDescription(keptDescription, localStorage.getItem(STORE + 'descriptionName') || 'descricao.isa');
    setSource(kept, localStorage.getItem(STORE + 'sourceName') || 'programa.ASM');
  } else {
    await pickExample('tabela.asm');
    $('source-name').value = 'programa.ASM';
  }
  booting = false;
  saveState();
  offerPrevious(shared !== null);
  // A link pasted into the address of the open page arrives without a new load.
  window.addEventListener('hashchange', async () => {
    const next = await decodeShare(location.hash);
    if (!next) return;
    booting = true;
    openShared(next);
    booting = false;
    saveState();
    offerPrevious(true);
    assemble();
  });
  $('source-name').addEventListener('input', () => { saveState(); schedule(); });
  $('assemble').addEventListener('click', assemble);
  $('share').addEventListener('click', shareLink);
  source.refresh();
  assemble();
  window.z7.ready = true;
}

window.z7 = {
  ready: false,
  lastRun: null,
  assemble,
  runFiles: (files, dirs, args, then) => core.runFiles(files, dirs, args, then),
  encode,
  decode,
  decodeTool,
  pickExample,
  setSource,
  getSource: () => source.getText(),
  shareLink,
  openTab,
  editors: () => ({ source, description }),
  simulate: (what) => runner.act(what),
};
start().catch((e) => { $('console').textContent = 'erro ao iniciar: ' + e; });
