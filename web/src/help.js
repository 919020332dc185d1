// The help shown on hover in the source: for a mnemonic, what the description says of it
// (its form with the operands' ranges, its code word digit by digit, its size and cycles,
// the free lines of its block: flags and effects); for the other tokens, one line of the
// student's guide.

function el(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;

// "dígito 1 = 2, dígito 2 = 1º registrador, dígitos 3-4 = 1ª constante (bits 7-0)".
function digitsText(def) {
  const parts = [];
  def.digits.forEach((d, i) => {
    const at = `dígito ${i + 1}`;
    if (!d) parts.push(`${at}: sem campo`);
    else if (d.kind === 'literal') parts.push(`${at} = ${d.text}`);
    else if (d.kind === 'registrador') parts.push(`${at} = ${d.operand + 1}º registrador`);
    else if (d.kind === 'constante') parts.push(`${at} = ${d.operand + 1}ª constante, bits ${4 * d.nibble + 3}-${4 * d.nibble}`);
    else parts.push(`${at}: marcador ${d.text} não preenchido`);
  });
  return parts.join('; ');
}

export function describeInstruction(def) {
  if (!def) return null;
  const box = el('div', 'z7-help');
  const head = el('div', 'z7-help-head');
  head.appendChild(el('code', null, def.name));
  if (def.other && def.other !== '-') head.appendChild(document.createTextNode(` (${def.other})`));
  box.appendChild(head);
  box.appendChild(el('div', null, 'Forma: ' + def.form));
  const ranges = def.ranges.map((r, j) => `${def.constants > 1 ? `#k${j + 1}` : '#k'} (${r.bits} bits: de ${r.lowest} a ${r.highest})`);
  if (ranges.length) box.appendChild(el('div', null, 'Constantes: ' + ranges.join(', ')));
  box.appendChild(el('div', null, `${plural(def.registers, 'registrador', 'registradores')}, ` +
    `${plural(def.constants, 'constante', 'constantes')}; ${plural(def.words, 'palavra', 'palavras')}, ` +
    `${plural(def.clock, 'ciclo', 'ciclos')}`));
  // The word digit by digit: a literal digit as written, r1 for the first register, k1 for
  // the first constant.
  const pattern = def.digits.map((d) => (!d ? '?' : d.kind === 'literal' ? d.text : d.kind === 'registrador' ? `r${d.operand + 1}`
    : d.kind === 'constante' ? `k${d.operand + 1}` : d.text)).join(' ');
  box.appendChild(el('div', null, 'Código: ' + (def.code ? pattern : '(um campo não tem dígito: erro 119)') + ' — ' + digitsText(def)));
  for (const note of def.notes) box.appendChild(el('div', 'z7-help-note', note.trim()));
  box.appendChild(el('div', 'z7-help-where', `Definida na linha ${def.line} da descrição.`));
  return box;
}

const DIRECTIVES = {
  '.CODE': 'Marca o início do código (no máximo uma vez). O montador não separa nada por causa dela.',
  '.ENDCODE': 'Marca o fim do código: vem depois de .CODE, no máximo uma vez.',
  '.DATA': 'Marca o início dos dados (no máximo uma vez).',
  '.ENDDATA': 'Marca o fim dos dados: vem depois de .DATA, no máximo uma vez.',
  '.ORG': '.ORG #N: as linhas seguintes ficam a partir do endereço N. A imagem HEX não muda de ordem: depois de um .ORG no código as palavras saem do lugar (aviso fora-de-posicao).',
  DB: 'DB: palavras de dados a partir do endereço da linha; o rótulo da linha recebe o valor da primeira. Os dados não vão para a imagem HEX.',
};

// One line of the guide for a token that is not a mnemonic.
export function guideLine(t, text) {
  let line = null;
  switch (t.kind) {
    case 'registrador': line = `Registrador ${text.slice(1)} de 16 (R0 a R15).`; break;
    case 'constante': {
      const v = t.value;
      const hex = (v & 0xffff).toString(16).toUpperCase().padStart(4, '0');
      line = `Constante: ${v} em decimal, ${hex}H em 16 bits.`;
      break;
    }
    case 'rotulo': line = 'Rótulo: vale o endereço desta linha. #NOME dá o endereço; NOME sem # dá o valor (o primeiro DB).'; break;
    case 'diretiva': case 'org': case 'db': line = DIRECTIVES[text] || 'Diretiva desconhecida: o montador só conhece .CODE, .ENDCODE, .DATA, .ENDDATA e .ORG.'; break;
    case 'nome':
      line = text.startsWith('#')
        ? `#${text.slice(1)}: o endereço do rótulo ${text.slice(1)}.`
        : `${text}: o valor do rótulo ${text} (o do seu primeiro DB, ou 0000); para o endereço, #${text}. Nos seis saltos relativos, as duas formas dão o endereço.`;
      break;
    default: return null;
  }
  return el('div', 'z7-help', line);
}
