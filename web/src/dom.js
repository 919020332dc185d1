// The few helpers every module of the page builds its elements with.

// An element: `attrs` sets properties (className, id, type, textContent, hidden...) or, for
// names with a dash and "role", attributes; `children` are elements or texts.
export function h(tag, attrs = {}, ...children) {
  const e = document.createElement(tag);
  for (const [name, value] of Object.entries(attrs)) {
    if (value === undefined || value === null || value === false) continue;
    if (name.includes('-') || name === 'role' || name === 'for') e.setAttribute(name, value === true ? '' : String(value));
    else if (name === 'on') for (const [event, fn] of Object.entries(value)) e.addEventListener(event, fn);
    else e[name] = value;
  }
  for (const c of children.flat()) if (c !== null && c !== undefined && c !== false) e.append(c);
  return e;
}

export const $ = (id) => document.getElementById(id);

// "1.234.567": a count as the page writes numbers.
export const count = (n) => Math.round(n).toLocaleString('pt-BR');

export const plural = (n, one, many) => `${count(n)} ${n === 1 ? one : many}`;
