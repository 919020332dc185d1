// The Símbolos tab: the symbol file z7ari writes with -D.
import { h } from '../dom.js';
import { decode } from '../core.js';

let box = null;

export default {
  id: 'symbols',
  label: 'Símbolos',
  build(panel) {
    panel.tabIndex = 0;
    box = h('pre', { id: 'symbols' });
    panel.append(box);
  },
  draw(run) { box.textContent = run.symbols ? decode(run.symbols) : ''; },
};
