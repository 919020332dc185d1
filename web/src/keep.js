// Keeping and sharing: what the browser keeps of the program (the source, its name, the
// description when it is not the bundled one, and the run's setup: inputs, breakpoints,
// step limit, "Como na placa", the open tab), the link that carries the same (share.js
// writes and reads it), and the way back to a program that a link or an example replaced:
// it is put aside first, and when the browser has no room for it the page asks before
// replacing it. The way back only ever brings the program that was just replaced.
import { $ } from './dom.js';
import { encodeShare, decodeShare } from './share.js';

const STORE = 'z7.playground.';
const KEYS = ['source', 'sourceName', 'description', 'descriptionName', 'setup'];

let shell = null;
let booting = true;

const get = (key) => localStorage.getItem(STORE + key);

// The program as the storage keeps it, or null when it keeps none.
function kept() {
  const source = get('source');
  if (source === null) return null;
  let setup;
  try {
    setup = JSON.parse(get('setup') || 'null') || undefined;
  } catch {
    setup = undefined;
  }
  const description = get('description');
  return { source, name: get('sourceName') || 'programa.ASM', description: description === null ? undefined : description,
    descriptionName: get('descriptionName') || undefined, setup };
}

function write(program) {
  localStorage.setItem(STORE + 'source', program.source);
  localStorage.setItem(STORE + 'sourceName', program.name);
  if (program.description === undefined) {
    localStorage.removeItem(STORE + 'description');
    localStorage.removeItem(STORE + 'descriptionName');
  } else {
    localStorage.setItem(STORE + 'description', program.description);
    localStorage.setItem(STORE + 'descriptionName', program.descriptionName || 'descricao.isa');
  }
  localStorage.setItem(STORE + 'setup', JSON.stringify(program.setup || {}));
}

// `shell` gives program() (what the editors hold, as a link carries it), apply(program,
// why) (puts a program into the editors; false, having said why, when it refuses it) and
// assemble().
export function setupKeeping(s) {
  shell = s;
}

// Keeps what the editors hold; says so when the browser refuses it.
export function save() {
  if (booting) return;
  const program = shell.program();
  try {
    if (program.descriptionRefused) throw new Error('refused');
    write(program);
    $('keep-status').textContent = '';
  } catch (e) {
    // A full or refused storage: the editor keeps the text, and the page says it is not kept.
    $('keep-status').textContent = e.message === 'refused'
      ? 'A descrição não foi aceita: o navegador não guardou este programa.'
      : 'O navegador não guardou o programa (armazenamento cheio ou recusado): use Copiar link ou baixe o fonte.';
  }
}

let saveTimer = 0;
export function saveSoon() {
  clearTimeout(saveTimer);
  saveTimer = setTimeout(save, 150);
}

export async function shareLink() {
  const url = location.href.split('#')[0] + (await encodeShare(shell.program()));
  $('share-box').hidden = false;
  $('share-link').value = url;
  $('share-link').select();
  try {
    await navigator.clipboard.writeText(url);
    $('share-status').textContent = 'Link copiado.';
  } catch {
    $('share-status').textContent = 'Copie o link do campo acima (Ctrl+C).';
  }
  return url;
}

// A question with two answers, in the page: resolves to true for the first.
function ask(text, yes, no) {
  const box = $('confirm-box');
  $('confirm-text').textContent = text;
  $('confirm-yes').textContent = yes;
  $('confirm-no').textContent = no;
  box.hidden = false;
  $('confirm-yes').focus();
  return new Promise((resolve) => {
    const answer = (value) => {
      box.hidden = true;
      $('confirm-yes').onclick = null;
      $('confirm-no').onclick = null;
      resolve(value);
    };
    $('confirm-yes').onclick = () => answer(true);
    $('confirm-no').onclick = () => answer(false);
  });
}

// Puts the program the editors hold aside, for the way back; false when the browser has no
// room for it (an older one put aside is gone either way: it would be stale).
function putAside(why) {
  localStorage.removeItem(STORE + 'previous');
  $('previous-box').hidden = true;
  try {
    localStorage.setItem(STORE + 'previous', JSON.stringify({ ...shell.program(), why }));
    return true;
  } catch {
    return false;
  }
}

// The button that brings back the program put aside.
function offerPrevious() {
  const text = get('previous');
  if (text === null) return;
  let previous;
  try {
    previous = JSON.parse(text);
  } catch {
    return;
  }
  $('previous-text').textContent = `${previous.why} trocou o programa ${previous.name}.`;
  $('previous-box').hidden = false;
  $('previous-restore').onclick = () => {
    $('previous-box').hidden = true;
    localStorage.removeItem(STORE + 'previous');
    if (shell.apply(previous)) {
      save();
      shell.assemble();
    }
  };
}

// Replaces the program the editors hold by `program`: the one it replaces is put aside
// first, with a button that brings it back; when it cannot be, the page asks. False when
// the student keeps the program, or the page refuses the new one.
export async function replaceProgram(program, why, changed) {
  if (changed) {
    if (!putAside(why)) {
      const go = await ask(`Não há espaço neste navegador para guardar o programa aberto (${shell.program().name}) antes de trocá-lo: ` +
        `${why} o substitui, e não haverá como voltar a ele.`, 'Trocar assim mesmo', 'Ficar com o meu programa');
      if (!go) return false;
    }
  }
  if (!shell.apply(program)) return false;
  if (changed) offerPrevious();
  return true;
}

// A link of the address: its program replaces the one kept, which is put aside, and the
// link leaves the address, so that a reload keeps what the student does next. A link that
// does not read says so, and the page opens as it would without it.
async function openLink(hash, keptProgram) {
  const shared = await decodeShare(hash);
  if (shared === null) return false;
  history.replaceState(null, '', location.pathname + location.search);
  if (shared.error) {
    shell.notice(`O link não pôde ser lido: ${shared.error}.`);
    return false;
  }
  const changed = keptProgram !== null && keptProgram.source !== shared.program.source;
  return replaceProgram(shared.program, 'O link', changed);
}

// What the page opens with: a link, else what the browser kept, else `fallback()`.
export async function boot(fallback) {
  const keptProgram = kept();
  booting = true;
  let opened = false;
  if (keptProgram !== null) opened = shell.apply(keptProgram);
  if (await openLink(location.hash, keptProgram)) opened = true;
  if (!opened) await fallback();
  booting = false;
  save();
  // A link pasted into the address of the open page arrives without a new load.
  window.addEventListener('hashchange', async () => {
    if (await openLink(location.hash, shell.program())) {
      save();
      shell.assemble();
    }
  });
}

export const keptKeys = KEYS.map((k) => STORE + k);
