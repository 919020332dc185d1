// The Explicação tab: t7tool explain's text, each code word digit by digit.
import { h } from '../dom.js';
import { decodeTool } from '../core.js';

let box = null;

export default {
  id: 'explain',
  label: 'Explicação',
  build(panel) {
    panel.tabIndex = 0;
    box = h('pre', { id: 'explain' });
    panel.append(box);
  },
  draw(run) { box.textContent = decodeTool(run.explain.bytes); },
};
