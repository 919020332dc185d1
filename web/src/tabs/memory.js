// The Memória tab: the memory map in two views of one program. "Imagem HEX": the words in
// the order the image holds them (word k is the k-th code line, whatever its address),
// which is what the board receives. "Endereços": the occupied words at their addresses,
// code and DB data apart, long runs of free words folded, and the words a run of the
// simulator wrote. Where the two disagree (a .ORG, data between code lines, code past the
// image) the cells say so and point at lint's finding. A click on a cell marks its listing
// line; no other line moves. The words come from the core (the image's, the DB words with
// their lines); this file only lays them out.
import { h } from '../dom.js';
import { showListing, markLine } from './listing.js';

// How many written words the map shows: the first ones by address (the Executar tab lists
// them all, a page at a time).
const MAP_WRITTEN = 512;

const hex4 = (n) => (n & 0xffff).toString(16).toUpperCase().padStart(4, '0');

// The map's model: the cells of both views, each with what it disagrees about. `written`
// holds the words a run changed ({address, after}, four hex digits each): in the addresses
// view they show their new value, where the program has no word too (the stack near FFFF).
export function memoryModel(layout, findings, written = []) {
  const code = layout.code.map((c, k) => ({ kind: 'code', index: k, address: parseInt(c.address, 16), word: c.code, line: c.line, text: c.text.trim() }));
  const data = layout.data_words.map((d) => ({ kind: 'data', address: d.address, word: d.word, line: d.line, text: d.label }));
  const image = layout.image;
  const finding = (id) => findings.find((f) => f.id === id) || null;
  const moved = finding('fora-de-posicao');
  const beyond = finding('alem-da-imagem');
  const imageCells = image.map((word, k) => {
    const c = code[k];
    const cell = { view: 'image', slot: k, word: hex4(word), kind: c ? 'code' : 'free', item: c || null, issue: null };
    if (c && c.address !== k) {
      cell.issue = { finding: moved, text: `a palavra ${hex4(k)} da imagem é a linha ${c.line}, cujo endereço é ${hex4(c.address)}` };
    }
    return cell;
  });
  const byAddress = new Map();
  for (const w of [...code, ...data]) {
    if (!byAddress.has(w.address)) byAddress.set(w.address, []);
    byAddress.get(w.address).push(w);
  }
  for (const w of written) {
    const address = parseInt(w.address, 16);
    const here = byAddress.get(address);
    if (here) {
      for (const x of here) x.now = w.after;
    } else {
      byAddress.set(address, [{ kind: 'written', address, word: w.after, line: 0, text: 'escrita pela execução' }]);
    }
  }
  const addressCells = [];
  for (const address of [...byAddress.keys()].sort((a, b) => a - b)) {
    for (const w of byAddress.get(address)) {
      const cell = { view: 'addresses', address, word: w.now || w.word, kind: w.kind, item: w, issue: null, written: w.now !== undefined };
      const others = byAddress.get(address).filter((o) => o !== w);
      if (w.kind === 'code' && w.index >= image.length) {
        cell.issue = { finding: beyond, text: `a linha ${w.line} é a ${w.index + 1}ª linha de código: fica fora da imagem HEX` };
      } else if (w.kind === 'code' && w.index !== address) {
        cell.issue = { finding: moved, text: `no endereço ${hex4(address)}, mas na palavra ${hex4(w.index)} da imagem` };
      } else if (others.length) {
        cell.issue = { finding: null, text: `o endereço ${hex4(address)} também é da linha ${others[0].line}` };
      } else if (w.kind === 'data' && address < image.length) {
        cell.issue = { finding: null, text: `dados DB: a imagem HEX tem ${hex4(image[address])} na palavra ${hex4(address)}, não este valor`, quiet: true };
      }
      addressCells.push(cell);
    }
  }
  return { imageCells, addressCells, code, data };
}

function cellButton(cell, onPick) {
  const b = document.createElement('button');
  b.type = 'button';
  b.tabIndex = -1;
  b.className = 'cell ' + cell.kind + (cell.issue && !cell.issue.quiet ? ' issue' : '') + (cell.written ? ' written' : '');
  b.textContent = cell.word;
  const at = cell.view === 'image' ? `palavra ${hex4(cell.slot)} da imagem` : `endereço ${hex4(cell.address)}`;
  const what = !cell.item ? 'não usada (0000)'
    : cell.kind === 'written' ? 'escrita pela execução'
      : `${cell.kind === 'code' ? 'código' : 'dados'}, linha ${cell.item.line}${cell.item.text ? ': ' + cell.item.text : ''}` +
        (cell.written ? `; a execução escreveu ${cell.word} (era ${cell.item.word})` : '');
  b.title = `${at}: ${cell.word}, ${what}` + (cell.issue ? ` — ${cell.issue.text}` : '');
  b.setAttribute('aria-label', b.title);
  if (cell.view === 'image') b.dataset.slot = hex4(cell.slot);
  else b.dataset.address = hex4(cell.address);
  b.addEventListener('click', () => onPick(cell, b));
  return b;
}

// Arrow keys move between the cells of a view; only one cell is a tab stop.
function rovingFocus(container) {
  const cells = () => [...container.querySelectorAll('button.cell')];
  const first = cells()[0];
  if (first) first.tabIndex = 0;
  if (container.dataset.roving) return;
  container.dataset.roving = '1';
  container.addEventListener('keydown', (e) => {
    const list = cells();
    const i = list.indexOf(document.activeElement);
    if (i < 0) return;
    const step = { ArrowRight: 1, ArrowDown: 8, ArrowLeft: -1, ArrowUp: -8, Home: -list.length, End: list.length }[e.key];
    if (step === undefined) return;
    e.preventDefault();
    const j = Math.min(list.length - 1, Math.max(0, i + step));
    list[i].tabIndex = -1;
    list[j].tabIndex = 0;
    list[j].focus();
  });
}

// Draws both views into `image` and `addresses`, and the disagreements into `issues`;
// `onPick(cell)` runs on a click, `onFinding(f)` on the link to a finding.
function drawMemory(model, { image, addresses, issues, onPick, onFinding, more }) {
  let picked = null;
  const pick = (cell, button) => {
    if (picked) picked.classList.remove('picked');
    picked = button;
    button.classList.add('picked');
    onPick(cell);
  };
  image.textContent = '';
  for (const cell of model.imageCells) image.appendChild(cellButton(cell, pick));
  rovingFocus(image);

  addresses.textContent = '';
  let last = -1;
  let row = null;
  for (const cell of model.addressCells) {
    if (row === null || cell.address > last + 1) {
      if (last >= 0 && cell.address > last + 1) {
        const gap = cell.address - last - 1;
        addresses.appendChild(h('div', { className: 'fold',
          textContent: `… ${gap} ${gap === 1 ? 'palavra livre' : 'palavras livres'} (${hex4(last + 1)} a ${hex4(cell.address - 1)}) …` }));
      }
      row = h('div', { className: 'run' }, h('span', { className: 'run-start', textContent: hex4(cell.address) }));
      addresses.appendChild(row);
    }
    row.appendChild(cellButton(cell, pick));
    last = cell.address;
  }
  if (!model.addressCells.length) addresses.textContent = 'Nenhuma palavra ocupada.';
  if (more > 0) {
    addresses.appendChild(h('p', { className: 'note',
      textContent: `E mais ${more} ${more === 1 ? 'palavra escrita' : 'palavras escritas'} pela execução: a aba Executar lista todas.` }));
  }
  rovingFocus(addresses);

  // One line for each kind of disagreement in each view: how many cells, the first one,
  // and the finding that explains it.
  issues.textContent = '';
  const groups = new Map();
  for (const cell of [...model.imageCells, ...model.addressCells]) {
    if (!cell.issue || cell.issue.quiet) continue;
    const key = cell.view + ' ' + (cell.issue.finding ? cell.issue.finding.id : cell.issue.text);
    if (!groups.has(key)) groups.set(key, { cell, count: 0 });
    groups.get(key).count += 1;
  }
  for (const { cell, count } of groups.values()) {
    const where = cell.view === 'image' ? 'Imagem HEX' : 'Endereços';
    const others = count > 1 ? ` (e mais ${count - 1} ${count === 2 ? 'palavra' : 'palavras'})` : '';
    const li = h('li', {}, `${where}: ${cell.issue.text}${others}`);
    const f = cell.issue.finding;
    if (f) {
      li.append(' — ', h('button', { type: 'button', className: 'link', textContent: `aviso ${f.id}, linha ${f.line}`, on: { click: () => onFinding(f) } }));
    }
    issues.appendChild(li);
  }
}

const el = {};
let page = null;
let run = null;
let listingLines = [];
let open = false;
let machineChanged = false;

const EMPTY = { code: [], data: [], data_words: [], symbols: [], image: [] };

function draw() {
  if (!run) return;
  const s = page.machine();
  const written = s ? Object.keys(s.memoria).map((address) => ({ address, after: s.memoria[address] })) : [];
  const model = memoryModel(run.layout.failed ? EMPTY : run.layout, run.findings, written);
  drawMemory(model, {
    image: el.image, addresses: el.addresses, issues: el.issues,
    onPick: (cell) => page.emit('pick', cell.item), onFinding: (f) => page.goToFinding(f),
    more: s ? s.memoria_total - written.length : 0,
  });
  machineChanged = false;
}

export default {
  id: 'memory',
  label: 'Memória',
  build(panel, p) {
    page = p;
    const view = (value, label, checked) => h('label', {}, h('input', { type: 'radio', name: 'memory-view', value, checked }), ' ' + label);
    const views = h('fieldset', { className: 'row views' }, h('legend', { textContent: 'Vista' }),
      view('image', 'Imagem HEX', true), view('addresses', 'Endereços', false));
    el.noteImage = h('p', { id: 'memory-note-image', className: 'note',
      textContent: 'As 128 palavras na ordem em que a imagem HEX as guarda: é o que a placa recebe. A palavra k é a k-ésima linha de código, qualquer que seja o seu endereço; os dados DB não estão na imagem.' });
    el.noteAddresses = h('p', { id: 'memory-note-addresses', className: 'note', hidden: true,
      textContent: 'As palavras ocupadas nos seus endereços, como na listagem e no arquivo de símbolos; trechos livres dobrados.' });
    el.image = h('div', { id: 'memory-image', className: 'map', role: 'group', 'aria-label': 'Imagem HEX' });
    el.addresses = h('div', { id: 'memory-addresses', className: 'map', role: 'group', 'aria-label': 'Endereços', hidden: true });
    el.issues = h('ul', { id: 'memory-issues', 'aria-label': 'Onde as vistas discordam' });
    el.listing = h('pre', { id: 'memory-listing' });
    const legend = h('p', { className: 'legend' }, ...[['code', 'código'], ['data', 'dados (DB)'], ['free', 'não usada'], ['issue', 'fora do lugar']]
      .flatMap(([c, t]) => [h('span', { className: 'cell ' + c, textContent: t }), ' ']));
    panel.append(views, legend, el.noteImage, el.noteAddresses, el.image, el.addresses, el.issues, h('h2', { textContent: 'Listagem' }), el.listing);
    for (const radio of views.querySelectorAll('input')) {
      radio.addEventListener('change', () => {
        const image = radio.value === 'image' ? radio.checked : !radio.checked;
        el.image.hidden = !image;
        el.noteImage.hidden = !image;
        el.addresses.hidden = image;
        el.noteAddresses.hidden = image;
      });
    }
    page.on('pick', (item) => markLine(run, listingLines, item));
    // Each state of the machine: drawn at once while the tab is open, else when it opens.
    page.on('machine', () => {
      machineChanged = true;
      if (open) draw();
    });
  },
  draw(r) {
    run = r;
    listingLines = showListing(el.listing, r.listing);
    draw();
  },
  shown(on) {
    open = on;
    if (on && machineChanged) draw();
  },
  // The window of written words the map asks of the machine.
  writtenWindow: MAP_WRITTEN,
};
