// The Testes tab: the visible tests of an exercise beside the program, each with what its
// run starts with and what it expects, passed or failed by the grader of t7tool corrige
// (through core.js) after each assembly, with the grader's reason. It keeps only the
// exercise as t7tool corrige --enunciado writes it: a hidden test never reaches the page's
// state, the browser's storage or a link.
import { h, $, count, plural } from '../dom.js';
import { Exercises } from '../core.js';

const SUFFIX = '.exercicio';

let page = null;
let exercises = null;
let box = null;
let exercise = null;  // { name, text (without hidden tests), title, hidden } or { name, problems }
let graded = null;    // { run, answer }: the last grading, for the run it was made on

export const isExercise = (name) => String(name).toLowerCase().endsWith(SUFFIX);

// An exercise file's bytes as text: UTF-8 when they are, else Windows-1252, as sources are.
function textOf(bytes) {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder('windows-1252').decode(bytes);
  }
}

function label(answer) {
  const tab = $('tab-tests');
  if (!answer || !answer.tests) {
    tab.textContent = 'Testes';
    return;
  }
  const passed = answer.tests.filter((t) => t.passed).length;
  tab.textContent = `Testes ${passed}/${answer.tests.length}`;
}

function grade(run) {
  if (!exercise || !exercise.text || !run) return null;
  if (graded && graded.run === run && graded.text === exercise.text) return graded.answer;
  const answer = exercises.grade(exercise.text, run.descriptionBytes, run.descriptionName, run.sourceBytes, run.sourceName);
  graded = { run, text: exercise.text, answer };
  label(answer);
  return answer;
}

const lineList = (cls, lines) => h('ul', { className: 'lines ' + cls }, lines.map((l) => h('li', {}, h('code', { textContent: l }))));

function testItem(t) {
  const state = t.passed ? 'passou' : t.outcome ? 'falhou' : 'nao-rodou';
  const verdict = t.passed ? 'passou' : t.outcome ? `falhou: ${t.outcome}` : 'não rodou';
  return h('li', { className: 'test ' + state },
    h('div', { className: 'test-head' },
      h('strong', { textContent: t.name }),
      h('span', { className: 'verdict', textContent: verdict }),
      h('span', { className: 'points', textContent: `${t.outcome ? t.got : 0} de ${plural(t.points, 'ponto', 'pontos')}` })),
    t.outcome && !t.passed && t.reason ? h('p', { className: 'reason', textContent: t.reason }) : null,
    t.outcome === 'nao-parou' && t.limit > t.steps ? h('p', { className: 'muted',
      textContent: `A página para cada teste em ${plural(t.steps, 'passo', 'passos')}; o exercício permite ${count(t.limit)}, e t7tool corrige roda até lá.` }) : null,
    h('div', { className: 'test-lines' },
      h('div', {}, h('span', { className: 'lines-head', textContent: 'Começa com' }),
        t.given.length ? lineList('given', t.given) : h('p', { className: 'muted', textContent: 'o programa como foi montado' })),
      h('div', {}, h('span', { className: 'lines-head', textContent: 'Espera' }),
        t.expected.length ? lineList('expected', t.expected) : h('p', { className: 'muted', textContent: 'só o fim da execução' }))));
}

function drawAnswer(answer, run) {
  box.textContent = '';
  if (!exercise) return;
  const close = h('button', { type: 'button', id: 'tests-close', textContent: 'Fechar o exercício', on: { click: () => closeExercise() } });
  if (exercise.problems) {
    box.append(h('p', { className: 'erro', textContent: `O exercício ${exercise.name} não pôde ser lido:` }),
      h('ul', { id: 'tests-problems' }, exercise.problems.map((p) => h('li', { textContent: `linha ${p.line}: ${p.text}` }))), close);
    return;
  }
  const title = exercise.title || exercise.name;
  const head = h('p', { id: 'tests-summary' });
  box.append(h('div', { className: 'row' }, h('strong', { textContent: `Exercício ${title}` }), close), head);
  if (exercise.hidden > 0) {
    box.append(h('p', { className: 'muted', id: 'tests-hidden',
      textContent: `O arquivo tem ${plural(exercise.hidden, 'teste oculto', 'testes ocultos')}: a página não os guarda nem os roda, só os visíveis.` }));
  }
  if (!answer) {
    head.textContent = 'Os testes rodam quando o programa for montado.';
    return;
  }
  if (answer.problems && answer.problems.length) {
    box.append(h('ul', { id: 'tests-problems' }, answer.problems.map((p) => h('li', { textContent: `linha ${p.line}: ${p.text}` }))));
    return;
  }
  if (answer.descriptionErrors && answer.descriptionErrors.length) {
    head.textContent = `A descrição ${run.descriptionName} tem erros nas linhas de efeito: os testes não rodam.`;
    box.append(h('ul', {}, answer.descriptionErrors.map((e) => h('li', { textContent: e }))));
    return;
  }
  const passed = answer.tests.filter((t) => t.passed).length;
  head.textContent = `${passed} de ${plural(answer.tests.length, 'teste visível', 'testes visíveis')} passam: ` +
    `${answer.points} de ${plural(answer.max, 'ponto', 'pontos')}, com ${run.sourceName} e a descrição ${run.descriptionName}.`;
  if (answer.whole !== 'passou') {
    box.append(h('p', { className: 'erro', id: 'tests-whole', textContent: `Nenhum teste rodou (${answer.whole}): ${answer.problem}.` }));
    if (answer.findings.length) {
      box.append(h('ul', { className: 'lines' }, answer.findings.map((f) =>
        h('li', {}, h('button', { type: 'button', className: 'finding', textContent: `${f.line}:${f.column}`,
          'aria-label': `Ir para a linha ${f.line}`, on: { click: () => page.goToFinding(f) } }), ' ', f.text))));
    }
  }
  if (answer.tests.length === 0) box.append(h('p', { textContent: 'O exercício não tem testes visíveis.' }));
  box.append(h('ol', { id: 'tests-list' }, answer.tests.map(testItem)));
}

function closeExercise() {
  exercise = null;
  graded = null;
  label(null);
  box.textContent = '';
  page.showTab('tests', false);
  page.changed();
}

// Takes an exercise's text: only what --enunciado keeps of it.
function take(name, text) {
  const read = exercises.read(text);
  graded = null;
  if (read.problems.length) {
    exercise = { name, problems: read.problems };
  } else {
    exercise = { name, text: read.published, title: read.title, hidden: read.hidden };
  }
  page.showTab('tests', true);
}

export default {
  id: 'tests',
  label: 'Testes',
  hiddenAtStart: true,
  build(panel, pageServices) {
    page = pageServices;
    exercises = new Exercises(page.core);
    panel.tabIndex = 0;
    box = h('div', { id: 'tests' });
    panel.append(box);
    // Graded after every assembly, so that the tab's name says how many pass while another
    // tab is open.
    page.on('assembled', (run) => { if (exercise) grade(run); });
  },
  draw(run) { drawAnswer(grade(run), run); },
  // An exercise file the student opened (`bytes`), or one the page offers: the tab opens
  // on it, graded on the last assembly.
  open(name, bytes) {
    take(name, textOf(bytes));
    page.changed();
    page.openTab('tests');
    const run = page.lastRun();
    drawAnswer(grade(run), run);
  },
  kept() { return exercise && exercise.text !== undefined ? { name: exercise.name, text: exercise.text } : null; },
  restore(kept) {
    if (kept && typeof kept.name === 'string' && typeof kept.text === 'string') {
      take(kept.name, kept.text);
    } else if (exercise) {
      exercise = null;
      graded = null;
      label(null);
      page.showTab('tests', false);
    }
  },
};
