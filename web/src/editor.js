// The two code editors of the page (the source and the description), on CodeMirror: line
// numbers, the source's colours from the core's own token classes, findings on their
// lines and columns, help on hover, completion of the description's mnemonics,
// breakpoints in the gutter and the line the simulator stands on.
import { EditorState, StateEffect, StateField, RangeSet, RangeSetBuilder } from '@codemirror/state';
import {
  EditorView, Decoration, ViewPlugin, GutterMarker, gutter, hoverTooltip, keymap, lineNumbers,
  highlightActiveLine, highlightActiveLineGutter, drawSelection,
} from '@codemirror/view';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { setDiagnostics, lintGutter } from '@codemirror/lint';
import { autocompletion } from '@codemirror/autocomplete';
import { TC } from './core.js';
import { describeInstruction, guideLine } from './help.js';

const CLASS_NAMES = {
  [TC.INSTRUCTION]: 'instrucao', [TC.REGISTER]: 'registrador', [TC.CONSTANT]: 'constante', [TC.LABEL_DEF]: 'rotulo',
  [TC.DIRECTIVE]: 'diretiva', [TC.ORG]: 'diretiva', [TC.DB]: 'diretiva', [TC.COMMENT]: 'comentario', [TC.NAME]: 'nome',
};
const marks = Object.fromEntries(Object.entries(CLASS_NAMES).map(([c, n]) => [c, Decoration.mark({ class: 'z7-' + n })]));

// The tokens of the document as the core read them, one record per token; `tokensOf`
// asks the core for the text of a state.
const setTokens = StateEffect.define();
const tokenField = StateField.define({
  create: () => [],
  update(value, tr) {
    for (const e of tr.effects) if (e.is(setTokens)) return e.value;
    return tr.docChanged ? value.map((t) => ({ ...t, from: tr.changes.mapPos(t.from), to: tr.changes.mapPos(t.to, 1) })) : value;
  },
});

function tokenDecorations(tokens) {
  const b = new RangeSetBuilder();
  for (const t of tokens) if (t.to > t.from && marks[t.cls]) b.add(t.from, t.to, marks[t.cls]);
  return b.finish();
}

const highlight = ViewPlugin.fromClass(class {
  constructor(view) { this.decorations = tokenDecorations(view.state.field(tokenField)); }
  update(u) {
    if (u.transactions.some((tr) => tr.effects.some((e) => e.is(setTokens))) || u.docChanged) {
      this.decorations = tokenDecorations(u.state.field(tokenField));
    }
  }
}, { decorations: (v) => v.decorations });

// The token that covers `pos` (its end included), found by halving: tokens are in order.
export function tokenAt(state, pos) {
  const tokens = state.field(tokenField);
  let lo = 0;
  let hi = tokens.length - 1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    const t = tokens[mid];
    if (t.to < pos) lo = mid + 1;
    else if (t.from > pos) hi = mid - 1;
    else return t.to > t.from ? t : null;
  }
  return null;
}

// Breakpoints: line starts, kept through edits.
const toggleBreak = StateEffect.define({ map: (pos, m) => m.mapPos(pos) });
const breakMarker = new class extends GutterMarker {
  toDOM() {
    const s = document.createElement('span');
    s.className = 'z7-break';
    s.textContent = '●';
    return s;
  }
}();
const breakField = StateField.define({
  create: () => RangeSet.empty,
  update(set, tr) {
    set = set.map(tr.changes);
    for (const e of tr.effects) {
      if (!e.is(toggleBreak)) continue;
      let has = false;
      set.between(e.value, e.value, () => { has = true; });
      set = has ? set.update({ filter: (from) => from !== e.value }) : set.update({ add: [breakMarker.range(e.value)] });
    }
    return set;
  },
});
const breakGutter = gutter({
  class: 'z7-break-gutter',
  markers: (v) => v.state.field(breakField),
  initialSpacer: () => breakMarker,
  domEventHandlers: {
    mousedown(view, line) {
      view.dispatch({ effects: toggleBreak.of(line.from) });
      return true;
    },
  },
});

// The line where the simulator stands.
const setCurrent = StateEffect.define();
const currentLine = Decoration.line({ class: 'z7-current' });
const currentField = StateField.define({
  create: () => Decoration.none,
  update(value, tr) {
    value = value.map(tr.changes);
    for (const e of tr.effects) {
      if (!e.is(setCurrent)) continue;
      if (e.value === null || e.value < 1 || e.value > tr.state.doc.lines) value = Decoration.none;
      else value = Decoration.set([currentLine.range(tr.state.doc.line(e.value).from)]);
    }
    return value;
  },
  provide: (f) => EditorView.decorations.from(f),
});

// A finding of lint or check as CodeMirror shows it: the token at its column underlined
// (the whole line when it has no column), its notes and ajuda in the hover.
function diagnosticOf(state, f, tokensKnown) {
  const line = state.doc.line(Math.min(Math.max(f.line, 1), state.doc.lines));
  let from = line.from;
  let to = line.to;
  if (f.column) {
    from = Math.min(line.from + f.column - 1, line.to);
    const t = tokensKnown ? tokenAt(state, from) : null;
    to = t && t.from === from ? t.to : Math.min(line.to, from + Math.max(1, /^[^\s,]*/.exec(state.sliceDoc(from, line.to))[0].length));
  }
  return {
    from, to,
    severity: f.severity === 'erro' ? 'error' : 'warning',
    message: f.title,
    renderMessage: () => findingNode(f, 'div'),
  };
}

// The message of a finding with its notes and its ajuda (lint's "help", when it gives it).
export function findingNode(f, tag) {
  const box = document.createElement(tag);
  box.className = 'z7-finding';
  const head = document.createElement('div');
  head.className = 'z7-finding-head';
  head.textContent = f.title;
  box.appendChild(head);
  for (const [kind, label] of [['notes', 'nota'], ['help', 'ajuda']]) {
    for (const text of f[kind] || []) {
      const d = document.createElement('div');
      d.className = 'z7-' + label;
      d.textContent = label + ': ' + text;
      box.appendChild(d);
    }
  }
  return box;
}

const theme = EditorView.theme({
  '&': { height: '100%', fontSize: '13px' },
  '.cm-scroller': { fontFamily: 'ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, monospace', overflow: 'auto' },
  '.cm-content': { caretColor: 'var(--fg)' },
  '&.cm-focused .cm-cursor': { borderLeftColor: 'var(--fg)' },
  '.cm-gutters': { background: 'var(--panel)', color: 'var(--muted)', borderRight: '1px solid var(--line)' },
  '.cm-activeLine': { background: 'var(--active-line)' },
  '.cm-activeLineGutter': { background: 'var(--active-line)' },
  '&.cm-focused .cm-selectionBackground, .cm-selectionBackground, ::selection': { background: 'var(--selection) !important' },
  '.cm-tooltip': { background: 'var(--panel)', color: 'var(--fg)', border: '1px solid var(--line)', maxWidth: 'min(36em, 90vw)' },
});

function baseExtensions(label, onChange) {
  return [
    lineNumbers(), highlightActiveLineGutter(), highlightActiveLine(), drawSelection(), history(), lintGutter(),
    keymap.of([...defaultKeymap, ...historyKeymap]), theme,
    EditorView.contentAttributes.of({ 'aria-label': label, tabindex: '0', spellcheck: 'false', autocorrect: 'off', autocapitalize: 'off' }),
    EditorView.updateListener.of((u) => { if (u.docChanged) onChange(u); }),
  ];
}

// The source's editor. `tokensOf(text)` gives the core's tokens, `help` the
// description's instructions by mnemonic, `guide` the guide's line of another word, `run`
// assembles at once (Ctrl+Enter).
export function sourceEditor(parent, { tokensOf, help, guide, run, onChange }) {
  const refresh = (view) => view.dispatch({ effects: setTokens.of(tokensOf(view.state.doc)) });
  // A long source is read again after a short pause rather than on every keystroke; its
  // colours move with the edits meanwhile.
  let pending = 0;
  const refreshSoon = (view) => {
    clearTimeout(pending);
    if (view.state.doc.length < 100000) refresh(view);
    else pending = setTimeout(() => refresh(view), 150);
  };
  const hover = hoverTooltip((view, pos) => {
    const t = tokenAt(view.state, pos);
    if (!t) return null;
    const text = view.state.sliceDoc(t.from, t.to).toUpperCase();
    const node = t.cls === TC.INSTRUCTION ? describeInstruction(help().get(text)) : guideLine(t, text, guide);
    if (!node) return null;
    return { pos: t.from, end: t.to, above: true, create: () => ({ dom: node }) };
  });
  const complete = (context) => {
    const word = context.matchBefore(/[A-Za-z][A-Za-z0-9_]*/);
    if (!word || (word.from === word.to && !context.explicit)) return null;
    const options = [];
    for (const [name, def] of help()) {
      if (!def.reachable) continue;
      options.push({ label: name, type: 'keyword', detail: formText(def) });
    }
    return { from: word.from, options, validFor: /^[A-Za-z0-9_]*$/ };
  };
  const view = new EditorView({
    parent,
    state: EditorState.create({
      doc: '',
      extensions: [
        keymap.of([
          { key: 'Mod-Enter', run: () => { run(); return true; } },
          { key: 'F9', run: (v) => { v.dispatch({ effects: toggleBreak.of(v.state.doc.lineAt(v.state.selection.main.head).from) }); return true; } },
        ]),
        breakField, breakGutter, currentField, tokenField, highlight, hover,
        autocompletion({ override: [complete], activateOnTyping: true }),
        baseExtensions('Fonte', (u) => { refreshSoon(u.view); onChange(u); }),
      ],
    }),
  });
  return {
    view,
    refresh: () => refresh(view),
    getText: () => view.state.doc.toString(),
    setText(text) {
      view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text }, selection: { anchor: 0 } });
    },
    setFindings(findings) {
      view.dispatch(setDiagnostics(view.state, findings.map((f) => diagnosticOf(view.state, f, true))));
    },
    goTo(line, column) {
      const l = view.state.doc.line(Math.min(Math.max(line, 1), view.state.doc.lines));
      const pos = Math.min(l.from + Math.max(column || 1, 1) - 1, l.to);
      view.dispatch({ selection: { anchor: pos }, scrollIntoView: true });
      view.focus();
    },
    // The source lines that hold a breakpoint, from 1.
    breakpoints() {
      const lines = new Set();
      const iter = view.state.field(breakField).iter();
      for (; iter.value; iter.next()) lines.add(view.state.doc.lineAt(iter.from).number);
      return lines;
    },
    toggleBreakpoint(line) {
      view.dispatch({ effects: toggleBreak.of(view.state.doc.line(line).from) });
    },
    cursorLine: () => view.state.doc.lineAt(view.state.selection.main.head).number,
    setCurrentLine(line) {
      const effects = [setCurrent.of(line)];
      if (line) effects.push(EditorView.scrollIntoView(view.state.doc.line(Math.min(line, view.state.doc.lines)).from, { y: 'nearest' }));
      view.dispatch({ effects });
    },
  };
}

// "LDL R, #k": the form of a line that uses the instruction.
export function formText(def) {
  const parts = [];
  for (let i = 0; i < def.registers; ++i) parts.push('R');
  for (let j = 0; j < def.constants; ++j) parts.push(def.label ? '#k|rótulo' : '#k');
  return def.name + (parts.length ? ' ' + parts.join(', ') : '');
}

// The description's editor, its findings (t7tool check) on their lines.
export function descriptionEditor(parent, { onChange }) {
  const view = new EditorView({ parent, state: EditorState.create({ doc: '', extensions: baseExtensions('Descrição', onChange) }) });
  return {
    view,
    getText: () => view.state.doc.toString(),
    setText(text) { view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } }); },
    setFindings(findings) {
      view.dispatch(setDiagnostics(view.state, findings.map((f) => diagnosticOf(view.state, f, false))));
    },
    goTo(line) {
      const l = view.state.doc.line(Math.min(Math.max(line, 1), view.state.doc.lines));
      view.dispatch({ selection: { anchor: l.from }, scrollIntoView: true });
      view.focus();
    },
  };
}
