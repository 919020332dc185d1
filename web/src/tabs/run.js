// The Executar tab: the core's simulator run on the program of the last assembly. Executar
// runs to a stop, a breakpoint or the step limit in slices, with a progress line and Parar,
// the page answering all the while; Passo does one step, Voltar um passo takes one back
// (the last 10,000 steps of any run), Reiniciar loads the program again. The inputs are
// given once per reset and taken as IN takes them. It shows the registers, the flags, PC
// and SP with what the last step changed, the port outputs as a log, the words the run
// wrote a page at a time, and marks the current line in the editor; "Como na placa" loads
// only the HEX image. On a narrow screen its controls and registers stay at the foot of
// the screen while the editor shows the current line.
import { h, count, plural } from '../dom.js';

const STOPS = {
  hlt: 'parou em HLT', passos: 'parou no limite de passos', entrada: 'parou: IN sem entrada na porta',
  invalida: 'parou: palavra que nenhuma instrução decodifica', 'sem-efeito': 'parou: instrução sem efeito na descrição',
  parada: 'parou no ponto de parada', 'fim-da-imagem': 'parou: o programa saiu das 128 palavras da imagem',
};

// The step limit the field starts with.
const DEFAULT_LIMIT = 1000000;
const HISTORY = 10000;
// How many written words the table shows at a time.
const TABLE_ROWS = 100;
// A slice of a run aims at this many milliseconds, so that the page answers between two.
const SLICE_MS = 20;

const signed = (w) => (w >= 0x8000 ? w - 0x10000 : w);
const narrow = () => window.matchMedia('(max-width: 700px)').matches;

// The next task of the page's event loop: what the page has to do meanwhile (a keystroke,
// a click on Parar) is done first.
const channel = new MessageChannel();
const waiting = [];
channel.port1.onmessage = () => waiting.shift()();
const nextTask = () => new Promise((resolve) => { waiting.push(resolve); channel.port2.postMessage(0); });

const el = {};
let page = null;
let loaded = null;  // the assembly and the mode the machine holds
let inputsGiven = null;
let outputs = [];
let tableFrom = 0;
let running = false;
let stopAsked = false;
let state = null;
const memoryRows = [];  // the rows of the written words' table, made once

function say(text) { el.status.textContent = text; }

// The step limit of the field, as a number for the module, which refuses one that is not a
// whole number from 1 to its largest (0, a fraction, 1e20, an empty field).
function limit() {
  const text = el.limit.value.trim();
  return text === '' ? NaN : Number(text);
}

function giveInputs(fresh) {
  const text = el.inputs.value;
  if (!fresh && text === inputsGiven) return;
  el.problems.textContent = page.sim.inputs(text, fresh).join('; ');
  inputsGiven = text;
}

// The machine is made again from the last assembly; false (with the reason shown) when it
// cannot run. Whatever an earlier program left is cleared.
function load() {
  const run = page.lastRun();
  const image = el.image.checked;
  loaded = null;
  outputs = [];
  tableFrom = 0;
  state = null;
  if (!run || !run.runnable) {
    show(null, 'O programa não monta: corrija os erros antes de executar.');
    return false;
  }
  const r = page.sim.load(run.descriptionBytes, run.sourceBytes, image);
  if (r.status !== 0) {
    const problems = (r.problems || []).filter((q) => q.error).map((q) => `descrição, linha ${q.line}: ${q.text}`);
    show(null, r.status === 1 ? 'Os efeitos da descrição têm erros: ' + problems.join('; ') : 'O programa não carrega: ' + r.error);
    return false;
  }
  loaded = { run, image };
  giveInputs(true);
  return true;
}

function ready() {
  if (!loaded || loaded.run !== page.lastRun() || loaded.image !== el.image.checked) return load();
  return true;
}

function syncBreakpoints() {
  page.sim.breakpoints([...page.editors().source.breakpoints()]);
}

// The machine's state, with t7tool run --json's names and the page's members: the outputs
// from those already shown on, the written words of the table's page.
function readState() {
  const s = page.sim.state(outputs.length, tableFrom, TABLE_ROWS);
  if (s.saidas_de > outputs.length) outputs.length = 0;
  outputs.push(...s.saidas);
  if (tableFrom > 0 && tableFrom >= s.memoria_total) {
    tableFrom = Math.max(0, Math.floor((s.memoria_total - 1) / TABLE_ROWS) * TABLE_ROWS);
    return readState();
  }
  return s;
}

function registerCell(name, value, changed, extra) {
  return h('div', { className: 'reg' + (changed ? ' changed' : ''), role: 'row' },
    h('span', { className: 'reg-name', role: 'rowheader', textContent: name }),
    h('span', { className: 'reg-value', role: 'cell', textContent: value }),
    h('span', { className: 'reg-extra', role: 'cell', textContent: extra }));
}

function show(s, note) {
  state = s;
  const source = page.editors().source;
  source.setCurrentLine(s && s.linha ? s.linha : null);
  el.registers.textContent = '';
  el.outputs.textContent = '';
  el.pager.hidden = true;
  page.emit('machine', s);
  if (!s) {
    el.memory.textContent = '';
    if (note !== undefined) say(note);
    return null;
  }
  const last = s.ultimo_passo;
  s.registradores.forEach((r, i) => {
    const w = parseInt(r, 16);
    el.registers.append(registerCell(`R${i}`, r, Boolean(last && last.registradores && `R${i}` in last.registradores),
      String(signed(w)) + (w >= 0x8000 ? ` (${w})` : '')));
  });
  el.registers.append(registerCell('PC', s.pc, false, `linha ${s.linha || '-'}`));
  el.registers.append(registerCell('SP', s.sp, Boolean(last && last.sp !== undefined), ''));
  el.registers.append(registerCell('flags', ['Z', 'N', 'C', 'V'].map((f) => `${f}=${s.flags[f]}`).join(' '), Boolean(last && last.flags), ''));

  for (const o of outputs) {
    const v = parseInt(o.valor, 16);
    el.outputs.append(h('li', { textContent: `passo ${o.passo}: porta ${o.porta} ← ${o.valor} (${v}${v >= 0x8000 ? ', ' + signed(v) : ''})` }));
  }
  if (s.saidas_total > outputs.length) el.outputs.prepend(h('li', { textContent: `(${s.saidas_total - outputs.length} saídas antes destas)` }));

  // The table's rows are kept from one state to the next and only their texts change: a
  // step redraws at most a page of them, whatever the run wrote.
  const written = new Set(last && last.memoria ? Object.keys(last.memoria) : []);
  const addresses = Object.keys(s.memoria).sort();
  addresses.forEach((address, i) => {
    const tr = memoryRows[i] || (memoryRows[i] = h('tr', {}, h('td'), h('td'), h('td', { textContent: '→' }), h('td')));
    tr.className = written.has(address) ? 'changed' : '';
    const [a, before, , now] = tr.children;
    if (a.textContent !== address) a.textContent = address;
    if (before.textContent !== s.memoria_antes[address]) before.textContent = s.memoria_antes[address];
    if (now.textContent !== s.memoria[address]) now.textContent = s.memoria[address];
  });
  while (el.memory.children.length > addresses.length) el.memory.lastChild.remove();
  for (let i = el.memory.children.length; i < addresses.length; ++i) el.memory.append(memoryRows[i]);
  if (s.memoria_total > TABLE_ROWS) {
    el.pager.hidden = false;
    const shown = Object.keys(s.memoria).length;
    el.pagerText.textContent = `palavras ${count(tableFrom + 1)} a ${count(tableFrom + shown)} de ${count(s.memoria_total)}`;
    el.previous.disabled = tableFrom === 0;
    el.next.disabled = tableFrom + shown >= s.memoria_total;
  }

  let status = plural(s.passos, 'passo', 'passos');
  if (s.parou) {
    const d = s.detalhe;
    status += '; ' + (STOPS[s.parou] || s.parou);
    if (s.parou === 'entrada') status += ` ${d.porta}`;
    if (s.parou === 'invalida') status += ` (${d.palavra} em ${d.endereco})`;
    if (s.parou === 'sem-efeito') status += ` (${d.instrucao}, linha ${d.linha_da_descricao} da descrição)`;
    if (s.parou === 'fim-da-imagem') status += ` (em ${d.endereco})`;
  }
  say(status + '.' + (note ? ' ' + note : ''));
  keepLineInSight();
  return s;
}

// On a narrow screen the controls and registers stand at the foot of the screen: the
// current line is scrolled into the part of the screen above them.
function keepLineInSight() {
  if (!narrow() || el.panel.hidden) return;
  requestAnimationFrame(() => {
    const line = page.editors().source.currentLineElement();
    if (!line) return;
    const r = line.getBoundingClientRect();
    const bottom = el.dock.getBoundingClientRect().top;
    if (r.top < 0 || r.bottom > bottom) window.scrollBy(0, r.top - Math.max(0, (bottom - r.height) / 2));
  });
}

function setRunning(on) {
  running = on;
  el.go.hidden = on;
  el.stop.hidden = !on;
  for (const b of [el.step, el.back, el.reset]) b.disabled = on;
  el.progress.hidden = !on;
  if (on) el.stop.focus({ preventScroll: true });
  else if (document.activeElement === el.stop || document.activeElement === document.body) el.go.focus({ preventScroll: true });
}

// Executar: slices of the run, each of about SLICE_MS, until it stops or Parar. With
// `history` false (web/bench.js's measure of what keeping it costs) its last steps are not kept.
async function runToStop({ history = true } = {}) {
  if (running) return state;
  if (!ready()) return null;
  giveInputs(false);
  syncBreakpoints();
  if (!page.sim.runStart(limit(), history)) {
    say(`O limite de passos é um número inteiro de 1 a ${count(page.sim.maxSteps())}: nada foi executado.`);
    return state;
  }
  stopAsked = false;
  setRunning(true);
  const started = performance.now();
  const first = page.sim.steps();
  let slice = 200000;
  let shown = started;
  let stopped = false;
  try {
    for (;;) {
      if (stopAsked) break;
      const t0 = performance.now();
      if (page.sim.runSlice(slice) !== 0) {
        stopped = true;
        break;
      }
      const t1 = performance.now();
      slice = Math.min(5e7, Math.max(10000, Math.round(slice * SLICE_MS / Math.max(1, t1 - t0))));
      if (t1 - shown > 100) {
        shown = t1;
        const done = page.sim.steps() - first;
        el.progress.textContent = `Executando: ${plural(done, 'passo', 'passos')}, ${count(done / ((t1 - started) / 1000))} passos por segundo.`;
      }
      await nextTask();
    }
  } finally {
    if (!stopped) page.sim.runStop();
    setRunning(false);
  }
  const s = readState();
  // Stopped with Parar: the limit its last slice reached is not the run's stop.
  if (!stopped) s.parou = null;
  return show(s, stopped ? undefined : 'Parado com Parar.');
}

function act(what, options) {
  if (what === 'run') return runToStop(options);
  if (what === 'stop') {
    stopAsked = true;
    return state;
  }
  if (running) return state;
  if (what === 'reset') return load() ? show(readState()) : null;
  if (!ready()) return null;
  giveInputs(false);
  syncBreakpoints();
  let note;
  if (what === 'step') {
    page.sim.step();
  } else if (what === 'back') {
    if (!page.sim.undo()) {
      note = page.sim.steps() === 0 ? 'Não há passo para voltar: a máquina está no começo.'
        : `Não há mais passos para voltar: a execução guarda os últimos ${count(HISTORY)} passos.`;
    }
    outputs.length = 0;
  }
  return show(readState(), note);
}

// The shortcuts, from anywhere in the page: they open the tab.
const KEYS = { F8: () => (running ? 'stop' : 'run'), F10: () => 'step', F7: () => 'back' };

export default {
  id: 'run',
  label: 'Executar',
  build(panel, p) {
    page = p;
    el.panel = panel;
    const button = (id, label, key, what) => h('button', { id, type: 'button', 'aria-keyshortcuts': key || undefined,
      on: { click: () => act(what) } }, label, key ? h('kbd', { textContent: key }) : null);
    el.go = button('run-go', 'Executar', 'F8', 'run');
    el.stop = button('run-stop', 'Parar', 'F8', 'stop');
    el.stop.hidden = true;
    el.step = button('run-step', 'Passo', 'F10', 'step');
    el.back = button('run-back', 'Voltar um passo', 'F7', 'back');
    el.reset = button('run-reset', 'Reiniciar', null, 'reset');
    const toggle = h('button', { id: 'run-break', type: 'button', title: 'Também F9 no editor', textContent: 'Ponto de parada na linha do cursor',
      on: { click: () => { const s = page.editors().source; s.toggleBreakpoint(s.cursorLine()); } } });
    el.limit = h('input', { id: 'run-limit', type: 'number', min: '1', max: String(p.sim.maxSteps()), value: String(DEFAULT_LIMIT), size: 9,
      on: { change: () => page.changed() } });
    el.image = h('input', { id: 'run-image', type: 'checkbox', on: { change: () => { act('reset'); page.changed(); } } });
    el.inputs = h('input', { id: 'run-inputs', placeholder: '3: 5, -2, 0FFH; 4: 1', spellcheck: false, on: { change: () => page.changed() } });
    el.problems = h('p', { id: 'run-inputs-problems', className: 'note', role: 'status' });
    el.status = h('p', { id: 'run-status', role: 'status',
      textContent: 'Um ponto de parada: clique na margem do editor, à esquerda do número da linha, ou tecle F9 na linha.' });
    el.progress = h('p', { id: 'run-progress', className: 'note', hidden: true, 'aria-live': 'off' });
    el.registers = h('div', { id: 'run-registers', role: 'table', 'aria-label': 'Registradores' });
    el.dock = h('div', { className: 'run-dock' },
      h('div', { className: 'row run-controls' }, el.go, el.stop, el.step, el.back, el.reset),
      el.progress, el.registers);
    el.outputs = h('ol', { id: 'run-outputs', 'aria-label': 'Saídas das portas' });
    el.memory = h('tbody');
    el.pagerText = h('span');
    el.previous = h('button', { type: 'button', textContent: 'Anteriores',
      on: { click: () => { tableFrom = Math.max(0, tableFrom - TABLE_ROWS); show(readState()); } } });
    el.next = h('button', { type: 'button', textContent: 'Seguintes',
      on: { click: () => { tableFrom += TABLE_ROWS; show(readState()); } } });
    el.pager = h('div', { className: 'row pager', hidden: true }, el.previous, el.pagerText, el.next);
    panel.append(
      h('div', { className: 'row' }, toggle),
      h('div', { className: 'row' }, h('label', {}, 'Limite de passos ', el.limit),
        h('label', {}, el.image, ' Como na placa (só a imagem HEX)')),
      h('label', { className: 'wide' }, 'Entradas de IN (porta: valores; outra porta depois de ;) ', el.inputs),
      el.problems, el.status, el.dock,
      h('div', { className: 'run-state' },
        h('div', {}, h('h2', { textContent: 'Saídas' }), el.outputs),
        h('div', {}, h('h2', { textContent: 'Memória escrita' }), el.pager,
          h('table', { id: 'run-memory', 'aria-label': 'Palavras que a execução mudou' }, el.memory))));
    document.addEventListener('keydown', (e) => {
      const key = KEYS[e.key];
      if (!key || e.ctrlKey || e.altKey || e.metaKey || e.shiftKey) return;
      e.preventDefault();
      page.openTab('run');
      act(key());
    });
    // A new assembly: a run of the program before it stops.
    page.on('assembled', () => {
      if (running) stopAsked = true;
    });
  },
  draw(run) {
    // What the machine showed belongs to the program before this one: the next action
    // loads this one.
    if (loaded && loaded.run !== run) {
      loaded = null;
      show(null, run.runnable ? 'O programa mudou: Executar, Passo ou Reiniciar o carrega de novo.'
        : 'O programa não monta: corrija os erros antes de executar.');
    }
  },
  shown(on) {
    document.body.classList.toggle('run-open', on);
    if (on) keepLineInSight();
  },
  kept: () => ({ inputs: el.inputs.value, limit: el.limit.value, image: el.image.checked }),
  restore(k) {
    if (typeof k.inputs === 'string') el.inputs.value = k.inputs;
    if (typeof k.limit === 'string' || typeof k.limit === 'number') el.limit.value = String(k.limit);
    if (typeof k.image === 'boolean') el.image.checked = k.image;
  },
  act,
  // The machine's state for the memory map: its first written words, none of its outputs.
  mapState(written) { return loaded ? page.sim.state(0x7fffffff, 0, written) : null; },
};
