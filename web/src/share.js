// The link that opens the same program: the source, its name, (when it is not the bundled
// one) the description, and the run's setup (inputs, breakpoints, step limit, "Como na
// placa", the open tab), as JSON compressed with the browser's CompressionStream in the "#"
// part of the address, which never leaves the browser. A link that cannot be read is
// refused whole, with the reason: nothing of it reaches the editors. Links made before the
// setup was carried open as they did.

const PREFIX = '#p=';
const MAX_LINK = 2000000;     // characters; a link longer than this is not read
const MAX_PROGRAM = 8000000;  // bytes once decompressed; a link that gives more is refused

// The bytes through a (de)compression stream, refusing an output past `limit` bytes.
async function through(stream, bytes, limit = Infinity) {
  const reader = new Blob([bytes]).stream().pipeThrough(stream).getReader();
  const parts = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (size > limit) {
      await reader.cancel();
      throw new Error('too large');
    }
    parts.push(value);
  }
  const out = new Uint8Array(size);
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

function toBase64Url(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  const s = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  const bytes = new Uint8Array(s.length);
  for (let i = 0; i < s.length; ++i) bytes[i] = s.charCodeAt(i);
  return bytes;
}

// { source, name, description?, descriptionName?, setup? } -> the "#" part.
export async function encodeShare(program) {
  const json = new TextEncoder().encode(JSON.stringify(program));
  return PREFIX + toBase64Url(await through(new CompressionStream('deflate-raw'), json));
}

// The "#" part -> null when it holds no program link, else { program } or { error }: why it
// does not read.
export async function decodeShare(hash) {
  if (!hash.startsWith(PREFIX)) return null;
  if (hash.length > MAX_LINK) return { error: `o link tem ${hash.length} caracteres, mais do que os ${MAX_LINK} que a página lê` };
  let json;
  try {
    json = new TextDecoder('utf-8', { fatal: true }).decode(
      await through(new DecompressionStream('deflate-raw'), fromBase64Url(hash.slice(PREFIX.length)), MAX_PROGRAM));
  } catch (e) {
    return { error: e.message === 'too large' ? `o programa do link passa de ${MAX_PROGRAM / 1000000} MB`
      : 'o link está incompleto ou foi alterado (copie-o de novo)' };
  }
  let p;
  try {
    p = JSON.parse(json);
  } catch {
    return { error: 'o link não traz um programa' };
  }
  if (typeof p !== 'object' || p === null || typeof p.source !== 'string' || typeof p.name !== 'string') {
    return { error: 'o link não traz um programa' };
  }
  if (p.description !== undefined && typeof p.description !== 'string') return { error: 'a descrição do link não é um texto' };
  const descriptionName = typeof p.descriptionName === 'string' ? p.descriptionName : undefined;
  const setup = typeof p.setup === 'object' && p.setup !== null ? p.setup : undefined;
  return { program: { source: p.source, name: p.name, description: p.description, descriptionName, setup } };
}
