// The Console tab: what z7ari printed, its banner (the leading lines of "#") folded into
// one line that opens; under it lint's text, folded, since the list under the editor shows
// the same findings.
import { h } from '../dom.js';
import { decode, decodeTool } from '../core.js';

let box = null;
let lint = null;
let lintSummary = null;

export default {
  id: 'console',
  label: 'Console',
  build(panel) {
    panel.tabIndex = 0;
    box = h('div', { id: 'console', className: 'text' });
    lint = h('pre', { id: 'lint', className: 'wrap' });
    lintSummary = h('summary', { textContent: 't7tool lint' });
    panel.append(box, h('details', { id: 'lint-box' }, lintSummary, lint));
  },
  draw(run) {
    box.textContent = '';
    const lines = decode(run.console).split(/(?<=\n)/);
    let n = 0;
    while (n < lines.length && lines[n].startsWith('#')) ++n;
    if (n > 1) {
      box.append(h('details', { className: 'banner' },
        h('summary', { textContent: lines[0], 'aria-label': `Faixa do montador (${n} linhas)` }),
        lines.slice(1, n).join('')));
    } else {
      n = 0;
    }
    box.append(lines.slice(n).join(''));
    const text = decodeTool(run.lint.bytes);
    lint.textContent = text;
    const last = text.trimEnd().split('\n').pop() || '';
    lintSummary.textContent = `t7tool lint: ${last} (o texto dos achados da lista acima)`;
  },
};
