// The memory map in two views of one program. "Imagem HEX": the 128 words in the order
// the image holds them (word k is the k-th code line, whatever its address), which is
// what the board receives. "Endereços": the occupied words at their addresses, code and
// DB data apart, long runs of free words folded. Where the two disagree (a .ORG, data
// between code lines, code past the 128th line) the cells say so and point at lint's
// finding. A click on a cell marks its listing line; no other line moves.

export const IMAGE_WORDS = 128;

const hex4 = (n) => (n & 0xffff).toString(16).toUpperCase().padStart(4, '0');

// The 128 words of an Intel HEX image (its data records, two bytes a word).
export function imageWords(hexText) {
  const words = new Array(IMAGE_WORDS).fill(0);
  for (const line of hexText.split(/\r?\n/)) {
    if (!line.startsWith(':') || line.slice(7, 9) !== '00') continue;
    const count = parseInt(line.slice(1, 3), 16);
    const at = parseInt(line.slice(3, 7), 16);
    for (let i = 0; i + 1 < count; i += 2) {
      const w = (at + i) >> 1;
      if (w < IMAGE_WORDS) words[w] = parseInt(line.slice(9 + 2 * i, 13 + 2 * i), 16);
    }
  }
  return words;
}

// The words of the program: every code line at its address and, from the symbol list,
// every DB word (the labels of DB lines and the memory words after them; the labels of
// other lines only name an address).
export function programWords(layout) {
  const code = layout.code.map((c, k) => ({ kind: 'code', index: k, address: parseInt(c.address, 16), word: c.code, line: c.line, text: c.text.trim() }));
  const dbLabels = new Map();
  const ranges = [];
  for (const d of layout.data) {
    const address = parseInt(d.address, 16);
    const m = /^([^:\s]*):/.exec(d.text);
    if (m) dbLabels.set(m[1], d.line);
    const after = d.text.replace(/^[^:\s]*:\s*/, '').replace(/^DB\s*/, '');
    ranges.push({ address, count: after ? after.split(',').length : 1, line: d.line });
  }
  const lineOf = (address) => {
    for (let i = ranges.length - 1; i >= 0; --i) {
      const r = ranges[i];
      if (address >= r.address && address < r.address + r.count) return r.line;
    }
    return 0;
  };
  const data = [];
  for (const s of layout.symbols) {
    if (s.name && !dbLabels.has(s.name)) continue;
    const address = parseInt(s.address, 16);
    data.push({ kind: 'data', address, word: s.value, line: s.name ? dbLabels.get(s.name) : lineOf(address), text: s.name });
  }
  return { code, data };
}

// The map's model: the cells of both views, each with what it disagrees about. `written`
// holds the words a run of the simulator changed ({address, after}, four hex digits each):
// in the addresses view they show their new value, where the program has no word too
// (the stack near FFFF).
export function memoryModel(layout, hexText, findings, written = []) {
  const { code, data } = programWords(layout);
  const image = imageWords(hexText || '');
  const finding = (id) => findings.find((f) => f.id === id) || null;
  const moved = finding('fora-de-posicao');
  const beyond = finding('alem-da-imagem');
  const imageCells = [];
  for (let k = 0; k < IMAGE_WORDS; ++k) {
    const c = code[k];
    const cell = { view: 'image', slot: k, word: hex4(image[k]), kind: c ? 'code' : 'free', item: c || null, issue: null };
    if (c && c.address !== k) {
      cell.issue = { finding: moved, text: `a palavra ${hex4(k)} da imagem é a linha ${c.line}, cujo endereço é ${hex4(c.address)}` };
    }
    imageCells.push(cell);
  }
  const byAddress = new Map();
  for (const w of [...code, ...data]) {
    if (!byAddress.has(w.address)) byAddress.set(w.address, []);
    byAddress.get(w.address).push(w);
  }
  for (const w of written) {
    const address = parseInt(w.address, 16);
    const here = byAddress.get(address);
    if (here) {
      for (const h of here) h.now = w.after;
    } else {
      byAddress.set(address, [{ kind: 'written', address, word: w.after, line: 0, text: 'escrita pela execução' }]);
    }
  }
  const addressCells = [];
  for (const address of [...byAddress.keys()].sort((a, b) => a - b)) {
    for (const w of byAddress.get(address)) {
      const cell = { view: 'addresses', address, word: w.now || w.word, kind: w.kind, item: w, issue: null, written: w.now !== undefined };
      const others = byAddress.get(address).filter((o) => o !== w);
      if (w.kind === 'code' && w.index >= IMAGE_WORDS) {
        cell.issue = { finding: beyond, text: `a linha ${w.line} é a ${w.index + 1}ª linha de código: fica fora da imagem HEX` };
      } else if (w.kind === 'code' && w.index !== address) {
        cell.issue = { finding: moved, text: `no endereço ${hex4(address)}, mas na palavra ${hex4(w.index)} da imagem` };
      } else if (others.length) {
        cell.issue = { finding: null, text: `o endereço ${hex4(address)} também é da linha ${others[0].line}` };
      } else if (w.kind === 'data' && address < IMAGE_WORDS) {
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
export function drawMemory(model, { image, addresses, issues, onPick, onFinding }) {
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
        const fold = document.createElement('div');
        fold.className = 'fold';
        fold.textContent = `… ${gap} ${gap === 1 ? 'palavra livre' : 'palavras livres'} (${hex4(last + 1)} a ${hex4(cell.address - 1)}) …`;
        addresses.appendChild(fold);
      }
      row = document.createElement('div');
      row.className = 'run';
      const head = document.createElement('span');
      head.className = 'run-start';
      head.textContent = hex4(cell.address);
      row.appendChild(head);
      addresses.appendChild(row);
    }
    row.appendChild(cellButton(cell, pick));
    last = cell.address;
  }
  if (!model.addressCells.length) addresses.textContent = 'Nenhuma palavra ocupada.';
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
    const li = document.createElement('li');
    const where = cell.view === 'image' ? 'Imagem HEX' : 'Endereços';
    const more = count > 1 ? ` (e mais ${count - 1} ${count === 2 ? 'palavra' : 'palavras'})` : '';
    li.appendChild(document.createTextNode(`${where}: ${cell.issue.text}${more}`));
    const f = cell.issue.finding;
    if (f) {
      const b = document.createElement('button');
      b.type = 'button';
      b.className = 'link';
      b.textContent = `aviso ${f.id}, linha ${f.line}`;
      b.addEventListener('click', () => onFinding(f));
      li.appendChild(document.createTextNode(' — '));
      li.appendChild(b);
    }
    issues.appendChild(li);
  }
}
