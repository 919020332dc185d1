// The two code editors of the page (the source and the description), on CodeMirror: line
// numbers, the source's colours from the core's token classes (the lines an edit touches
// read again, the visible ones coloured), findings on their spans with the fixes of their
// ajuda as actions, help on hover, completion of the description's mnemonics, Tab to the
// guide's columns, breakpoints in the gutter and the line the simulator stands on.
import { EditorState, StateEffect, StateField, RangeSet, RangeSetBuilder, EditorSelection } from '@codemirror/state';
import {
  EditorView, Decoration, ViewPlugin, GutterMarker, gutter, hoverTooltip, keymap, lineNumbers,
  highlightActiveLine, highlightActiveLineGutter, drawSelection, closeHoverTooltips,
} from '@codemirror/view';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { setDiagnostics, lintGutter } from '@codemirror/lint';
import { autocompletion } from '@codemirror/autocomplete';
import { describeInstruction, guideLine } from './help.js';

// The columns of the guide's layout: a label at 1, the mnemonic at 9, its operands at 14,
// the comment at 28; past them, every 8 columns.
const COLUMNS = [8, 13, 27];
export const LARGEST_DOCUMENT_LINES = 20000;

const marks = new Map();
const markOf = (kind) => {
  if (!marks.has(kind)) marks.set(kind, Decoration.mark({ class: 'z7-' + kind }));
  return marks.get(kind);
};

// The offset in `text` of its character number `column` (from 0) as the core counts them:
// code points, where the editor counts UTF-16 units.
function offsetOf(text, column) {
  if (!/[\uD800-\uDFFF]/.test(text)) return Math.min(column, text.length);
  let at = 0;
  for (let n = 0; n < column && at < text.length; ++n) at += text.codePointAt(at) > 0xffff ? 2 : 1;
  return at;
}

// The core's tokens of lines [first, last] (from 1) of `doc`, at their positions.
function tokensOfLines(doc, first, last, tokenize) {
  const start = doc.line(first).from;
  const text = doc.sliceString(start, doc.line(last).to);
  const out = [];
  let lineNumber = -1;
  let line = null;
  for (const t of tokenize(text, first - 1)) {
    if (t.line + 1 !== lineNumber) {
      lineNumber = t.line + 1;
      line = doc.line(lineNumber);
    }
    const from = line.from + offsetOf(line.text, t.column);
    out.push({ from, to: line.from + offsetOf(line.text, t.column + t.length), kind: t.kind, cls: t.cls, value: t.value });
  }
  return out;
}

// The first token that ends after `pos` (tokens are in order).
function firstEndingAfter(tokens, pos) {
  let lo = 0;
  let hi = tokens.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (tokens[mid].to <= pos) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// The tokens of the document as the core reads them, in order. An edit reads again only
// the lines it touches; setTokens gives them all (a new description, a new text).
const setTokens = StateEffect.define();
const tokenizer = StateField.define({ create: () => null, update: (v) => v });
const tokenField = StateField.define({
  create: () => [],
  update(tokens, tr) {
    for (const e of tr.effects) if (e.is(setTokens)) return e.value;
    if (!tr.docChanged) return tokens;
    const tokenize = tr.state.field(tokenizer);
    const doc = tr.state.doc;
    let first = Infinity;
    let last = 0;
    tr.changes.iterChangedRanges((fromA, toA, fromB, toB) => {
      first = Math.min(first, doc.lineAt(fromB).number);
      last = Math.max(last, doc.lineAt(toB).number);
    });
    const start = doc.line(first).from;
    const end = doc.line(last).to;
    const mapped = tokens.map((t) => ({ ...t, from: tr.changes.mapPos(t.from, 1), to: tr.changes.mapPos(t.to, -1) }));
    const before = mapped.slice(0, firstEndingAfter(mapped, start - 1)).filter((t) => t.to < start);
    const after = mapped.slice(firstEndingAfter(mapped, end)).filter((t) => t.from > end);
    if (!tokenize) return [...before, ...after];
    return [...before, ...tokensOfLines(doc, first, last, tokenize), ...after];
  },
});

// Colours for the visible part of the document only.
function tokenDecorations(view) {
  const tokens = view.state.field(tokenField);
  const b = new RangeSetBuilder();
  for (const { from, to } of view.visibleRanges) {
    for (let i = firstEndingAfter(tokens, from); i < tokens.length && tokens[i].from <= to; ++i) {
      const t = tokens[i];
      if (t.to > t.from) b.add(t.from, t.to, markOf(t.kind));
    }
  }
  return b.finish();
}

const highlight = ViewPlugin.fromClass(class {
  constructor(view) { this.decorations = tokenDecorations(view); }
  update(u) {
    if (u.docChanged || u.viewportChanged || u.startState.field(tokenField) !== u.state.field(tokenField)) {
      this.decorations = tokenDecorations(u.view);
    }
  }
}, { decorations: (v) => v.decorations });

// The token that covers `pos` (its end included).
export function tokenAt(state, pos) {
  const tokens = state.field(tokenField);
  const i = firstEndingAfter(tokens, pos - 1);
  const t = tokens[i];
  return t && t.from <= pos && t.to > t.from ? t : null;
}

// Breakpoints: line starts, kept through edits.
const toggleBreak = StateEffect.define({ map: (pos, m) => m.mapPos(pos) });
const setBreaks = StateEffect.define();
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
      if (e.is(setBreaks)) set = RangeSet.of(e.value.map((pos) => breakMarker.range(pos)), true);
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

// The position of column `column` (from 1, counted as the core counts) of `line`.
function columnPos(line, column) {
  return line.from + offsetOf(line.text, Math.max(column, 1) - 1);
}

// A finding of lint or check as CodeMirror shows it: its span underlined (the whole line
// when it has no column), its notes and ajuda in the hover, and one action for each ajuda
// that names sure edits, which makes them.
function diagnosticOf(state, f) {
  const line = state.doc.line(Math.min(Math.max(f.line, 1), state.doc.lines));
  let from = line.from;
  let to = line.to;
  if (f.column) {
    from = columnPos(line, f.column);
    to = f.end_column > f.column ? columnPos(line, f.end_column) : Math.min(line.to, from + 1);
  }
  const actions = [];
  for (const fix of f.fixes || []) {
    let action = actions.find((a) => a.label === fix.label);
    if (!action) {
      action = { label: fix.label, edits: [] };
      actions.push(action);
    }
    action.edits.push(fix);
  }
  return {
    from, to,
    severity: f.severity === 'erro' ? 'error' : 'warning',
    message: f.title,
    renderMessage: () => findingNode(f, 'div'),
    actions: actions.map((a) => ({
      name: a.label,
      apply(view) {
        const changes = a.edits.map((e) => {
          if (e.line < 1 || e.line > view.state.doc.lines) return null;
          const l = view.state.doc.line(e.line);
          return { from: columnPos(l, e.column), to: columnPos(l, e.end_column), insert: e.text };
        }).filter(Boolean);
        view.dispatch({ changes });
      },
    })),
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
  '.cm-tooltip': {
    background: 'var(--panel)', color: 'var(--fg)', border: '1px solid var(--line)', maxWidth: 'min(36em, 90vw)',
    maxHeight: '40vh', overflow: 'auto',
  },
  // Clear of the line it explains, whose box is taller than its text.
  '.cm-tooltip.cm-tooltip-below': { marginTop: '4px' },
  '.cm-tooltip.cm-tooltip-above': { marginTop: '-4px' },
});

// Tab: spaces to the next column of the guide's layout; Shift+Tab: back to the one before,
// over spaces only. Escape then Tab leaves the editor, as in every CodeMirror editor.
function toColumn(view, forward) {
  const { state } = view;
  const changes = state.changeByRange((range) => {
    const line = state.doc.lineAt(range.head);
    const column = range.head - line.from;
    if (forward) {
      const next = COLUMNS.find((c) => c > column) ?? (Math.floor(column / 8) + 1) * 8;
      const spaces = ' '.repeat(next - column);
      return { changes: { from: range.from, to: range.to, insert: spaces }, range: EditorSelection.cursor(range.from + spaces.length) };
    }
    const previous = [...COLUMNS].reverse().find((c) => c < column) ?? 0;
    let from = range.head;
    while (from > line.from + previous && line.text[from - line.from - 1] === ' ') --from;
    return { changes: { from, to: range.head }, range: EditorSelection.cursor(from) };
  });
  view.dispatch(state.update(changes, { scrollIntoView: true, userEvent: 'input' }));
  return true;
}

// Hover tooltips close on a tap or a click anywhere but on a tooltip.
function closeTooltipsOnTapElsewhere(views) {
  document.addEventListener('pointerdown', (e) => {
    if (e.target.closest && e.target.closest('.cm-tooltip')) return;
    for (const v of views()) v.dispatch({ effects: closeHoverTooltips });
  }, true);
}

function baseExtensions(label, onChange) {
  return [
    lineNumbers(), highlightActiveLineGutter(), highlightActiveLine(), drawSelection(), history(), lintGutter(),
    keymap.of([{ key: 'Tab', run: (v) => toColumn(v, true) }, { key: 'Shift-Tab', run: (v) => toColumn(v, false) },
      ...defaultKeymap, ...historyKeymap]),
    theme,
    EditorView.contentAttributes.of({ 'aria-label': label, tabindex: '0', spellcheck: 'false', autocorrect: 'off', autocapitalize: 'off' }),
    EditorView.updateListener.of((u) => { if (u.docChanged) onChange(u); }),
  ];
}

// Replaces the whole text of `view` (its history keeps the edit), `selection` where given.
function replaceText(view, text, selection) {
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text }, selection });
}

const editors = [];
closeTooltipsOnTapElsewhere(() => editors);

// The source's editor. `tokenize(text, firstLine)` gives the core's tokens, `help` the
// description's instructions by mnemonic, `guide(cls, text, value)` the guide's line of
// another word, `hoverName(text, line, column)` what to say of a name that the guide's line
// would not (null to leave it to the guide), `run` assembles at once (Ctrl+Enter),
// `onBreakpoints` is told when the student sets or clears one.
export function sourceEditor(parent, { tokenize, help, guide, hoverName, run, onChange, onBreakpoints }) {
  const hover = hoverTooltip((view, pos) => {
    const t = tokenAt(view.state, pos);
    if (!t) return null;
    const text = view.state.sliceDoc(t.from, t.to).toUpperCase();
    const line = view.state.doc.lineAt(t.from);
    const column = [...line.text.slice(0, t.from - line.from)].length + 1;
    const node = t.kind === 'instrucao' ? describeInstruction(help().get(text))
      : (t.kind === 'nome' && hoverName(text, line.number, column)) || guideLine(t, text, guide);
    if (!node) return null;
    return { pos: t.from, end: t.to, above: true, create: () => ({ dom: node }) };
  });
  const complete = (context) => {
    const word = context.matchBefore(/[A-Za-z][A-Za-z0-9_]*/);
    if (!word || (word.from === word.to && !context.explicit)) return null;
    const options = [];
    for (const [name, def] of help()) {
      if (!def.reachable) continue;
      options.push({ label: name, type: 'keyword', detail: def.operands });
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
        tokenizer.init(() => tokenize), breakField, breakGutter, currentField, tokenField, highlight, hover,
        // No option is chosen until the student moves into the list: Enter ends the line.
        autocompletion({ override: [complete], activateOnTyping: true, selectOnOpen: false }),
        baseExtensions('Fonte', onChange),
        EditorView.updateListener.of((u) => {
          if (u.transactions.some((t) => t.effects.some((e) => e.is(toggleBreak)))) onBreakpoints();
        }),
      ],
    }),
  });
  editors.push(view);
  const refresh = () => view.dispatch({ effects: setTokens.of(view.state.doc.lines ? tokensOfLines(view.state.doc, 1, view.state.doc.lines, tokenize) : []) });
  return {
    view,
    refresh,
    getText: () => view.state.doc.toString(),
    setText(text) { replaceText(view, text, { anchor: 0 }); },
    setFindings(findings) {
      view.dispatch(setDiagnostics(view.state, findings.map((f) => diagnosticOf(view.state, f))));
    },
    goTo(line, column) {
      const l = view.state.doc.line(Math.min(Math.max(line, 1), view.state.doc.lines));
      view.dispatch({ selection: { anchor: columnPos(l, column || 1) }, scrollIntoView: true });
      view.focus();
    },
    // The source lines that hold a breakpoint, from 1.
    breakpoints() {
      const lines = new Set();
      const iter = view.state.field(breakField).iter();
      for (; iter.value; iter.next()) lines.add(view.state.doc.lineAt(iter.from).number);
      return lines;
    },
    setBreakpoints(lines) {
      const doc = view.state.doc;
      view.dispatch({ effects: setBreaks.of([...new Set(lines)].filter((l) => l >= 1 && l <= doc.lines).sort((a, b) => a - b).map((l) => doc.line(l).from)) });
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
    // The element of the line the simulator stands on, when it is drawn.
    currentLineElement: () => view.dom.querySelector('.z7-current'),
  };
}

// The description's editor, its findings (t7tool check) on their lines.
export function descriptionEditor(parent, { onChange }) {
  const view = new EditorView({ parent, state: EditorState.create({ doc: '', extensions: baseExtensions('Descrição', onChange) }) });
  editors.push(view);
  return {
    view,
    getText: () => view.state.doc.toString(),
    setText(text) { replaceText(view, text); },
    setFindings(findings) {
      view.dispatch(setDiagnostics(view.state, findings.map((f) => diagnosticOf(view.state, f))));
    },
    goTo(line) {
      const l = view.state.doc.line(Math.min(Math.max(line, 1), view.state.doc.lines));
      view.dispatch({ selection: { anchor: l.from }, scrollIntoView: true });
      view.focus();
    },
  };
}
