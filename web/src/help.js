// The help shown on hover in the source: for a mnemonic, what the description says of it
// (its form with the operands' ranges, its code word digit by digit, its size and cycles,
// the free lines of its block: flags and effects); for the other tokens, one line of the
// student's guide. The texts are the core's (tool/guide.cpp), which the language server
// shows as well; this file only lays them out.

function el(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

export function describeInstruction(def) {
  if (!def) return null;
  const box = el('div', 'z7-help');
  const head = el('div', 'z7-help-head');
  head.appendChild(el('code', null, def.name));
  if (def.other && def.other !== '-') head.appendChild(document.createTextNode(` (${def.other})`));
  box.appendChild(head);
  box.appendChild(el('div', null, def.help.form));
  box.appendChild(el('div', null, def.help.counts));
  box.appendChild(el('div', null, def.help.code));
  for (const note of def.help.notes) box.appendChild(el('div', 'z7-help-note', note));
  box.appendChild(el('div', 'z7-help-where', def.help.where));
  return box;
}

// One line of the guide for a token that is not a mnemonic; `guide(cls, text, value)`
// asks the core for it.
export function guideLine(t, text, guide) {
  const line = guide(t.cls, text, t.value || 0);
  return line ? el('div', 'z7-help', line) : null;
}
