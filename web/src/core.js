// The page's side of the WebAssembly module: the assembler's byte text (Windows-1252) and
// its inverse, t7tool's text (UTF-8), runs of z7ari and t7tool in folders of the module's
// in-memory file system, and the editors' questions (token classes, the description's
// instructions, check, where the passes put each word), whose answers come back as bytes.

const decoder = new TextDecoder('windows-1252');
const utf8 = new TextDecoder('utf-8');
const encodeTable = new Map();
for (let b = 255; b >= 0; --b) encodeTable.set(decoder.decode(new Uint8Array([b])), b);

export const decode = (bytes) => decoder.decode(bytes);
// t7tool's text (explain, lint) is UTF-8 here, as it is on a Linux terminal.
export const decodeTool = (bytes) => utf8.decode(bytes);

// A character that Windows-1252 cannot hold becomes "?", as a file saved in that code page.
export function encode(text) {
  const out = new Uint8Array(text.length);
  let n = 0;
  for (const ch of text) out[n++] = encodeTable.has(ch) ? encodeTable.get(ch) : 0x3f;
  return out.slice(0, n);
}

export const baseName = (source) => source.slice(0, Math.max(0, source.length - 4));

export class Core {
  constructor(module) {
    this.module = module;
    this.runCount = 0;
  }

  mkdirs(path) {
    const FS = this.module.FS;
    let at = '';
    for (const part of path.split('/').filter(Boolean)) {
      at += '/' + part;
      if (!FS.analyzePath(at).exists) FS.mkdir(at);
    }
  }

  listFiles(dir, prefix, out) {
    const FS = this.module.FS;
    for (const name of FS.readdir(dir)) {
      if (name === '.' || name === '..') continue;
      const path = dir + '/' + name;
      const rel = prefix + name;
      if (FS.isDir(FS.stat(path).mode)) this.listFiles(path, rel + '/', out);
      else out[rel] = FS.readFile(path);
    }
    return out;
  }

  // What the last call of wasm_main.cpp printed or made.
  output() {
    const m = this.module;
    const ptr = m._z7_output_data();
    return m.HEAPU8.slice(ptr, ptr + m._z7_output_size());
  }

  // What the last call of wasm_editor.cpp answered.
  answer() {
    const m = this.module;
    const ptr = m._z7_answer_data();
    return m.HEAPU8.slice(ptr, ptr + m._z7_answer_size());
  }

  // One run of z7ari with four arguments in a fresh folder that holds `files` (path ->
  // bytes) and the folders `dirs`: its exit status, what it printed, and every file the
  // folder holds afterwards. `then(dir)` runs in that folder before it is left, and the
  // folder is removed afterwards.
  runFiles(files, dirs, args, then) {
    const FS = this.module.FS;
    const dir = '/run' + ++this.runCount;
    this.mkdirs(dir);
    for (const [path, bytes] of Object.entries(files)) {
      const slash = path.lastIndexOf('/');
      if (slash > 0) this.mkdirs(dir + '/' + path.slice(0, slash));
      FS.writeFile(dir + '/' + path, bytes);
    }
    for (const d of dirs || []) this.mkdirs(dir + '/' + d);
    FS.chdir(dir);
    try {
      const status = this.module.ccall('z7_assemble', 'number', ['string', 'string', 'string', 'string'], args);
      const stdout = this.output();
      const extra = then ? then(dir) : undefined;
      return { status, stdout, files: this.listFiles(dir, '', {}), extra };
    } finally {
      FS.chdir('/');
      this.remove(dir);
    }
  }

  // The run folders would otherwise stay in the module's memory, one pair per pause.
  remove(path) {
    const FS = this.module.FS;
    if (FS.isDir(FS.stat(path).mode)) {
      for (const name of FS.readdir(path)) if (name !== '.' && name !== '..') this.remove(path + '/' + name);
      FS.rmdir(path);
    } else {
      FS.unlink(path);
    }
  }

  tool(name, args) {
    const status = this.module.ccall(name, 'number', args.map(() => 'string'), args);
    return { status, bytes: this.output() };
  }

  // Calls `fn(ptr, size)` with `bytes` copied into the module's memory.
  withBytes(bytes, fn) {
    const m = this.module;
    const ptr = m._malloc(Math.max(1, bytes.length));
    try {
      m.HEAPU8.set(bytes, ptr);
      return fn(ptr, bytes.length);
    } finally {
      m._free(ptr);
    }
  }

  // The description that the editors' questions read; its instructions, in order.
  setDescription(bytes) {
    this.withBytes(bytes, (p, n) => this.module._z7_editor_description(p, n));
    this.module._z7_describe();
    return JSON.parse(utf8.decode(this.answer()));
  }

  // The guide's line for a word that is no mnemonic (its class, text and, for a constant,
  // value), the text the language server shows as well; "" for none.
  guideLine(cls, text, value) {
    const bytes = new TextEncoder().encode(text);
    this.withBytes(bytes, (p, n) => this.module._z7_guide_line(cls, value | 0, p, n));
    return utf8.decode(this.answer());
  }

  // t7tool check of that description: [{line, severity, text}].
  check() {
    this.module._z7_check();
    return JSON.parse(utf8.decode(this.answer()));
  }

  // The tokens of a source: an Int32Array of (line, column, length, class, value).
  tokens(bytes) {
    this.withBytes(bytes, (p, n) => this.module._z7_tokens(p, n));
    const a = this.answer();
    return new Int32Array(a.buffer, a.byteOffset, a.length / 4);
  }

  // t7tool lint --json on two files of the current folder: its findings.
  lint(descriptionName, sourceName) {
    const { bytes } = this.tool('z7_lint_json', [descriptionName, sourceName]);
    return utf8.decode(bytes).split('\n').filter((line) => line.startsWith('{')).map((line) => JSON.parse(line));
  }

  // What the last call of wasm_sim.cpp answered, as text.
  simAnswer() {
    const m = this.module;
    const ptr = m._z7_sim_answer_data();
    return utf8.decode(m.HEAPU8.slice(ptr, ptr + m._z7_sim_answer_size()));
  }

  // Where the passes put each code line, DB line and symbol.
  layout(bytes) {
    this.withBytes(bytes, (p, n) => this.module._z7_layout(p, n));
    return JSON.parse(utf8.decode(this.answer()));
  }
}

// The token classes of the core (TokenClass).
export const TC = {
  INSTRUCTION: 10, REGISTER: 11, CONSTANT: 12, LABEL_DEF: 13, DIRECTIVE: 14, ORG: 15, DB: 16, COMMENT: 17, NAME: 19,
};
