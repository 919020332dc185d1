// The Listagem tab: the listing z7ari writes, one element a line, so that a cell of the
// memory map can mark its line. Also the listing under the map (tabs/memory.js).
import { h } from '../dom.js';
import { decode } from '../core.js';

// Draws the listing's lines into `box`: for each, its element and its address.
export function showListing(box, bytes) {
  box.textContent = '';
  const lines = bytes ? decode(bytes).split('\r\n') : [];
  if (lines.length && lines[lines.length - 1] === '') lines.pop();
  return lines.map((line, i) => {
    const span = h('span', { className: 'listing-line', textContent: line + '\n' });
    span.dataset.line = String(i + 1);
    box.append(span);
    return { span, address: line.split('\t')[0] };
  });
}

// The line of a map's cell (a code line by its index, a data word by its address) in the
// lines of a listing of `run`: marked, and its box scrolled only when it is out of sight.
export function markLine(run, lines, item) {
  for (const l of lines) l.span.classList.remove('hit');
  if (!item) return;
  let hit = null;
  if (item.kind === 'code') {
    hit = lines[item.index] || null;
  } else {
    const address = item.address.toString(16).toUpperCase().padStart(4, '0');
    hit = lines.slice(run.layout.failed ? 0 : run.layout.code.length).find((l) => l.address === address) || null;
  }
  if (!hit) return;
  hit.span.classList.add('hit');
  const box = hit.span.parentElement;
  if (box.offsetParent === null) return;
  const top = hit.span.offsetTop - box.offsetTop;
  if (top < box.scrollTop || top + hit.span.offsetHeight > box.scrollTop + box.clientHeight) {
    box.scrollTop = Math.max(0, top - box.clientHeight / 2);
  }
}

let box = null;
let lines = [];
let marked = null;
let drawn = null;

export default {
  id: 'listing',
  label: 'Listagem',
  build(panel, page) {
    panel.tabIndex = 0;
    box = h('pre', { id: 'listing' });
    panel.append(box);
    // A cell picked in the map marks its line here too.
    page.on('pick', (item) => {
      marked = { run: page.lastRun(), item };
      if (drawn === marked.run) markLine(drawn, lines, item);
    });
  },
  draw(run) {
    drawn = run;
    lines = showListing(box, run.listing);
    if (marked && marked.run === run) markLine(run, lines, marked.item);
  },
};
