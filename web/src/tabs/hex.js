// The HEX tab: the image z7ari writes, as text.
import { h } from '../dom.js';
import { decode } from '../core.js';

let box = null;

export default {
  id: 'hex',
  label: 'HEX',
  build(panel) {
    panel.tabIndex = 0;
    box = h('pre', { id: 'hex' });
    panel.append(box);
  },
  draw(run) { box.textContent = run.hex ? decode(run.hex) : ''; },
};
