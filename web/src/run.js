// The Executar tab: the core's simulator run on the program of the last assembly. Executar
// runs to a stop, a breakpoint or the step limit; Passo does one step, Voltar um passo takes
// it back, Reiniciar loads the program again. It shows the registers, the flags, PC and SP
// with what the last step changed, the port outputs as a log, the words the run wrote, and
// marks the current line in the editor; "como na placa" loads only the HEX image.

const STOPS = {
  hlt: 'parou em HLT', passos: 'parou no limite de passos', entrada: 'parou: IN sem entrada na porta',
  invalida: 'parou: palavra que nenhuma instrução decodifica', 'sem-efeito': 'parou: instrução sem efeito na descrição',
  parada: 'parou no ponto de parada',
};

const hex4 = (n) => (n & 0xffff).toString(16).toUpperCase().padStart(4, '0');
// 9007199254740991 as "9.007.199.254.740.991".
const grouped = (n) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, '.');
const signed = (w) => (w >= 0x8000 ? w - 0x10000 : w);

// "3: 5, -2, 0FFH; 4: 1": the words of each port, as t7tool run's --entrada reads them;
// a list of problems when a part does not read.
export function parseInputs(text) {
  const ports = new Map();
  const problems = [];
  for (const part of text.split(/[;\n]/).map((p) => p.trim()).filter(Boolean)) {
    const m = /^(\d+)\s*:\s*(.*)$/.exec(part);
    if (!m || Number(m[1]) > 15) {
      problems.push(`"${part}": escreva P: V, V... com P a porta de 0 a 15`);
      continue;
    }
    const port = Number(m[1]);
    if (ports.has(port)) problems.push(`a porta ${port} aparece duas vezes`);
    const words = [];
    for (const item of m[2].split(',').map((v) => v.trim())) {
      let v = null;
      if (/^[0-9A-Fa-f]+[Hh]$/.test(item)) v = parseInt(item.slice(0, -1), 16);
      else if (/^-?\d+$/.test(item)) v = Number(item);
      if (v === null || v < -32768 || v > 65535) {
        problems.push(`"${item}" não é uma palavra (decimal de -32768 a 65535, ou hexadecimal com H no fim)`);
        continue;
      }
      words.push(v & 0xffff);
    }
    ports.set(port, words);
  }
  return { ports, problems };
}

// The words a run changed, by address ({address, before, after}, four hex digits each), from
// the state's "memoria" (each word as it is now) and "memoria_antes" (as loaded).
export function changedMemory(s) {
  return Object.keys(s.memoria).sort().map((address) => ({ address, before: s.memoria_antes[address], after: s.memoria[address] }));
}

export class Runner {
  // `core` the module, `el(id)` the page's elements, `program()` what the last assembly
  // gives ({ description, source, layout, imageWords, ok }), `editor` the source editor.
  constructor(core, el, program, editor, onState) {
    this.core = core;
    this.el = el;
    this.program = program;
    this.editor = editor;
    this.onState = onState;
    this.loaded = null;  // the program the machine holds
    this.outputs = [];
    this.previous = null;
    this.breaks = new Set();
    el('run-limit').max = String(core.module._z7_sim_max_steps());
  }

  // The machine is made again from the program; false (with the reason shown) when it cannot run.
  load() {
    const p = this.program();
    const m = this.core.module;
    const image = this.el('run-image').checked;
    this.outputs = [];
    this.breaks = new Set();
    if (!p.ok) {
      this.loaded = null;
      this.say('O programa não monta: corrija os erros antes de executar.');
      return false;
    }
    const words = image ? p.imageWords : [];
    const lines = image ? p.imageLines : [];
    const status = this.core.withBytes(p.description, (dp, dn) => this.core.withBytes(p.source, (sp, sn) => {
      const wp = m._malloc(Math.max(2, words.length * 2));
      const lp = m._malloc(Math.max(4, lines.length * 4));
      try {
        m.HEAPU16.set(words, wp >> 1);
        m.HEAP32.set(lines, lp >> 2);
        return m._z7_sim_load(dp, dn, sp, sn, wp, words.length, lp);
      } finally {
        m._free(wp);
        m._free(lp);
      }
    }));
    const answer = JSON.parse(this.core.simAnswer());
    if (status !== 0) {
      this.loaded = null;
      const problems = (answer.problems || []).filter((q) => q.error).map((q) => `descrição, linha ${q.line}: ${q.text}`);
      this.say(status === 1 ? 'Os efeitos da descrição têm erros: ' + problems.join('; ') : 'O programa não carrega: ' + answer.error);
      return false;
    }
    this.loaded = { program: p, image };
    this.applyInputs();
    this.previous = null;
    return true;
  }

  ready() {
    const p = this.program();
    if (!this.loaded || this.loaded.program !== p || this.loaded.image !== this.el('run-image').checked) return this.load();
    return true;
  }

  applyInputs() {
    const { ports, problems } = parseInputs(this.el('run-inputs').value);
    this.el('run-inputs-problems').textContent = problems.join('; ');
    const m = this.core.module;
    for (let port = 0; port < 16; ++port) {
      const words = ports.get(port) || [];
      const ptr = m._malloc(Math.max(2, words.length * 2));
      m.HEAPU16.set(words, ptr >> 1);
      m._z7_sim_input(port, ptr, words.length);
      m._free(ptr);
    }
  }

  // The breakpoints of the editor's gutter, as addresses of the loaded program.
  syncBreakpoints() {
    const m = this.core.module;
    const lines = this.editor.breakpoints();
    const want = new Set();
    const p = this.loaded.program;
    const code = p.layout.code;
    code.forEach((c, k) => {
      if (!lines.has(c.line)) return;
      if (this.loaded.image) { if (k < p.imageWords.length) want.add(k); } else want.add(parseInt(c.address, 16));
    });
    for (const a of this.breaks) if (!want.has(a)) m._z7_sim_breakpoint(a, 0);
    for (const a of want) if (!this.breaks.has(a)) m._z7_sim_breakpoint(a, 1);
    this.breaks = want;
  }

  say(text) { this.el('run-status').textContent = text; }

  // The machine's state, with t7tool run --json's names, and the page's members: the
  // outputs are those from the ones already shown on ("saidas_de"), "ultimo_passo" what
  // the last step changed, as run --traco --json gives a step.
  state() {
    this.core.module._z7_sim_state(this.outputs.length);
    const s = JSON.parse(this.core.simAnswer());
    if (s.saidas_de > this.outputs.length) this.outputs.length = 0;
    this.outputs.push(...s.saidas);
    return s;
  }

  act(what) {
    if (what === 'reset') {
      if (!this.load()) return this.show(null);
      return this.show(this.state());
    }
    if (!this.ready()) return this.show(null);
    const m = this.core.module;
    this.applyInputs();
    this.syncBreakpoints();
    this.previous = this.state();
    if (what === 'run') {
      // The core refuses a limit that is not a whole number from 1 to its largest (0, a
      // fraction, 1e20, an empty field): nothing runs, and the page says so.
      const text = this.el('run-limit').value.trim();
      if (m._z7_sim_run(text === '' ? NaN : Number(text)) === -2) {
        this.say(`O limite de passos é um número inteiro de 1 a ${grouped(m._z7_sim_max_steps())}: nada foi executado.`);
        return null;
      }
    } else if (what === 'step') {
      m._z7_sim_step();
    } else if (what === 'back') {
      if (!m._z7_sim_undo()) this.say('Não há passo para voltar.');
      this.outputs.length = 0;
    }
    return this.show(this.state());
  }

  show(s) {
    const regs = this.el('run-registers');
    regs.textContent = '';
    this.editor.setCurrentLine(s && s.linha ? s.linha : null);
    if (!s) return null;
    const last = s.ultimo_passo;
    const row = (name, value, changed, extra) => {
      const tr = document.createElement('tr');
      if (changed) tr.className = 'changed';
      for (const text of [name, value, extra]) {
        const td = document.createElement(text === name ? 'th' : 'td');
        td.textContent = text;
        tr.appendChild(td);
      }
      regs.appendChild(tr);
    };
    s.registradores.forEach((r, i) => {
      const w = parseInt(r, 16);
      row(`R${i}`, r, Boolean(last && last.registradores && `R${i}` in last.registradores),
        String(signed(w)) + (w >= 0x8000 ? ` (${w})` : ''));
    });
    row('PC', s.pc, false, `linha ${s.linha || '-'}`);
    row('SP', s.sp, Boolean(last && last.sp !== undefined), '');
    const flags = ['Z', 'N', 'C', 'V'].map((f) => `${f}=${s.flags[f]}`).join(' ');
    row('flags', flags, Boolean(last && last.flags), '');

    const log = this.el('run-outputs');
    log.textContent = '';
    for (const o of this.outputs) {
      const li = document.createElement('li');
      const v = parseInt(o.valor, 16);
      li.textContent = `passo ${o.passo}: porta ${o.porta} ← ${o.valor} (${v}${v >= 0x8000 ? ', ' + signed(v) : ''})`;
      log.appendChild(li);
    }
    if (s.saidas_total > this.outputs.length) {
      const li = document.createElement('li');
      li.textContent = `(${s.saidas_total - this.outputs.length} saídas antes destas)`;
      log.prepend(li);
    }
    const mem = this.el('run-memory');
    mem.textContent = '';
    const written = new Set(last && last.memoria ? Object.keys(last.memoria) : []);
    for (const c of changedMemory(s)) {
      const tr = document.createElement('tr');
      if (written.has(c.address)) tr.className = 'changed';
      for (const text of [c.address, c.before, '→', c.after]) {
        const td = document.createElement('td');
        td.textContent = text;
        tr.appendChild(td);
      }
      mem.appendChild(tr);
    }
    let status = `${s.passos} ${s.passos === 1 ? 'passo' : 'passos'}`;
    if (s.parou) {
      const d = s.detalhe;
      status += '; ' + (STOPS[s.parou] || s.parou);
      if (s.parou === 'entrada') status += ` ${d.porta}`;
      if (s.parou === 'invalida') status += ` (${d.palavra} em ${d.endereco})`;
      if (s.parou === 'sem-efeito') status += ` (${d.instrucao}, linha ${d.linha_da_descricao} da descrição)`;
    }
    this.say(status + '.');
    this.onState(s);
    return s;
  }
}
