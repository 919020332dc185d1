// The output tabs: one list, which builds the tab bar and the panels, and the switching
// between them. A tab is a module of tabs/ with one way in: `build(panel, page)` once at
// start-up (its elements and its events), `draw(run)` with each assembly (only while it is
// open: a tab that is not is drawn when it opens), and optionally `kept()`/`restore(kept)`,
// what it keeps with the source, and `shown(open)` when it opens or closes.
import { h, $ } from './dom.js';
import consoleTab from './tabs/console.js';
import listingTab from './tabs/listing.js';
import explainTab from './tabs/explain.js';
import hexTab from './tabs/hex.js';
import symbolsTab from './tabs/symbols.js';
import memoryTab from './tabs/memory.js';
import runTab from './tabs/run.js';
import testsTab from './tabs/tests.js';

export const TABS = [consoleTab, listingTab, explainTab, hexTab, symbolsTab, memoryTab, runTab, testsTab];

let page = null;
let current = null;
const stale = new Set();

const buttonOf = (tab) => $('tab-' + tab.id);
const visible = () => TABS.filter((t) => !buttonOf(t).hidden);

export function openTab(id) {
  const tab = TABS.find((t) => t.id === id || 'tab-' + t.id === id);
  if (!tab || buttonOf(tab).hidden) return;
  const before = current;
  current = tab;
  for (const t of TABS) {
    const on = t === tab;
    const b = buttonOf(t);
    b.setAttribute('aria-selected', on ? 'true' : 'false');
    b.tabIndex = on ? 0 : -1;
    $('panel-' + t.id).hidden = !on;
  }
  if (stale.has(tab) && page.lastRun()) {
    stale.delete(tab);
    tab.draw(page.lastRun());
  }
  if (before !== tab) {
    if (before && before.shown) before.shown(false);
    if (tab.shown) tab.shown(true);
    page.changed();
  }
}

export const openTabId = () => (current ? current.id : null);

// A tab that has nothing to show (Testes without an exercise) leaves the bar.
export function showTab(id, on) {
  const tab = TABS.find((t) => t.id === id);
  buttonOf(tab).hidden = !on;
  if (!on && current === tab) openTab(TABS[0].id);
}

// Each assembly: the open tab is drawn at once, the others when they open.
export function drawTabs(run) {
  for (const t of TABS) {
    if (t === current) t.draw(run);
    else stale.add(t);
  }
}

export function buildTabs(pageServices) {
  page = pageServices;
  const bar = $('tabs');
  const panels = $('panels');
  for (const t of TABS) {
    const b = h('button', { role: 'tab', id: 'tab-' + t.id, 'aria-controls': 'panel-' + t.id, type: 'button', textContent: t.label,
      hidden: Boolean(t.hiddenAtStart) });
    b.addEventListener('click', () => openTab(t.id));
    bar.append(b);
    const panel = h('div', { role: 'tabpanel', id: 'panel-' + t.id, 'aria-labelledby': 'tab-' + t.id, hidden: true });
    panels.append(panel);
    t.build(panel, page);
  }
  bar.addEventListener('keydown', (e) => {
    const list = visible().map(buttonOf);
    const i = list.indexOf(document.activeElement);
    const step = { ArrowRight: 1, ArrowLeft: -1, Home: -i, End: list.length - 1 - i }[e.key];
    if (i < 0 || step === undefined) return;
    e.preventDefault();
    const next = list[(i + step + list.length) % list.length];
    openTab(next.id);
    next.focus();
  });
  openTab(TABS[0].id);
}

// What the tabs keep with the source, by tab, and the open one.
export function keptTabs() {
  const out = { open: openTabId() };
  for (const t of TABS) if (t.kept) out[t.id] = t.kept();
  return out;
}

export function restoreTabs(kept) {
  if (!kept || typeof kept !== 'object') return;
  for (const t of TABS) if (t.restore && kept[t.id] !== undefined) t.restore(kept[t.id]);
  if (typeof kept.open === 'string') openTab(kept.open);
}
