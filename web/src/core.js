// The page's side of the WebAssembly module, and the only file that calls it: the
// assembler's byte text (Windows-1252) and its inverse, t7tool's text (UTF-8), runs of z7ari
// and t7tool in folders of the module's in-memory file system, the editors' questions (token
// classes by name, the description's instructions, check, where the passes put each word,
// the image's words), the simulator, and the grader of an exercise's tests. The answers
// come back as bytes or JSON; the page only draws them.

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
    // The names of the token classes that tokens() gives by number.
    this.module._z7_token_classes();
    this.classNames = JSON.parse(utf8.decode(this.answer()));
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

  bytesAt(ptr, size) {
    return this.module.HEAPU8.slice(ptr, ptr + size);
  }

  // What the last call of wasm_main.cpp printed or made, and the second form of it.
  output() { return this.bytesAt(this.module._z7_output_data(), this.module._z7_output_size()); }
  second() { return this.bytesAt(this.module._z7_second_data(), this.module._z7_second_size()); }

  // What the last call of wasm_editor.cpp answered.
  answer() { return this.bytesAt(this.module._z7_answer_data(), this.module._z7_answer_size()); }
  json() { return JSON.parse(utf8.decode(this.answer())); }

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

  exists(path) { return this.module.FS.analyzePath(path).exists; }

  tool(name, args) {
    const status = this.module.ccall(name, 'number', args.map(() => 'string'), args);
    return { status, bytes: this.output() };
  }

  // t7tool explain and image on files of the current folder (within runFiles' `then`).
  explain(descriptionName, sourceName) { return this.tool('z7_explain', [descriptionName, sourceName]); }
  image(format, hexName) { return this.tool('z7_image', [format, hexName]); }

  // t7tool lint on two files of the current folder, once: its text (bytes), and its
  // findings as lint --json gives them.
  lint(descriptionName, sourceName) {
    const { status, bytes } = this.tool('z7_lint', [descriptionName, sourceName]);
    const findings = utf8.decode(this.second()).split('\n').filter((line) => line.startsWith('{')).map((line) => JSON.parse(line));
    return { status, bytes, findings };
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
    return this.json();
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
    return this.json();
  }

  // The tokens of a source whose first line is line `firstLine` (from 0): for each, its
  // line (from firstLine), column and length in bytes, class (`cls`, the core's number, and
  // `kind`, its name) and, for a constant, its value.
  tokens(bytes, firstLine = 0) {
    this.withBytes(bytes, (p, n) => this.module._z7_tokens(p, n));
    const answer = this.answer();
    const a = new Int32Array(answer.buffer, answer.byteOffset, answer.length / 4);
    const out = [];
    for (let i = 0; i < a.length; i += 5) {
      out.push({ line: a[i] + firstLine, column: a[i + 1], length: a[i + 2], cls: a[i + 3], kind: this.classNames[a[i + 3]], value: a[i + 4] });
    }
    return out;
  }

  // Where the passes put each code line, DB line and symbol, the DB words with their lines,
  // and the HEX image's words.
  layout(bytes) {
    this.withBytes(bytes, (p, n) => this.module._z7_layout(p, n));
    return this.json();
  }
}

// The exercise of the Testes tab (src/cli/wasm_grade.cpp): the grader of t7tool corrige.
export class Exercises {
  constructor(core) {
    this.core = core;
    this.m = core.module;
  }

  answer() {
    return JSON.parse(utf8.decode(this.core.bytesAt(this.m._z7_grade_answer_data(), this.m._z7_grade_answer_size())));
  }

  // An exercise file's text: { problems: [{line, text}], published (the text without its
  // hidden tests), hidden (how many were dropped), title }.
  read(text) {
    this.core.withBytes(new TextEncoder().encode(text), (p, n) => this.m._z7_exercise_read(p, n));
    return this.answer();
  }

  // The source graded on the exercise's visible tests with the description: { problems,
  // descriptionErrors, points, max, whole, problem, findings, tests: [{name, line, points,
  // given, expected, outcome, passed, got, reason, steps, limit}] }.
  grade(text, descriptionBytes, descriptionName, sourceBytes, sourceName) {
    const c = this.core;
    c.withBytes(new TextEncoder().encode(text), (ep, en) => c.withBytes(descriptionBytes, (dp, dn) =>
      c.withBytes(sourceBytes, (sp, sn) => this.m.ccall('z7_exercise_grade', 'number',
        ['number', 'number', 'number', 'number', 'string', 'number', 'number', 'string'],
        [ep, en, dp, dn, descriptionName, sp, sn, sourceName]))));
    return this.answer();
  }
}

// The simulator of the module (src/cli/wasm_sim.cpp): one machine at a time.
export class Simulator {
  constructor(core) {
    this.core = core;
    this.m = core.module;
  }

  answer() {
    return JSON.parse(utf8.decode(this.core.bytesAt(this.m._z7_sim_answer_data(), this.m._z7_sim_answer_size())));
  }

  // A machine made from the description and loaded with the source's program, at its
  // addresses or (`image`) as the board loads the HEX image: { status, problems, error },
  // status 0 when it is loaded.
  load(description, source, image) {
    const status = this.core.withBytes(description, (dp, dn) => this.core.withBytes(source, (sp, sn) =>
      this.m._z7_sim_load(dp, dn, sp, sn, image ? 1 : 0)));
    return { status, ...this.answer() };
  }

  // The inputs of the page's field: every port from its first word when `fresh`, else each
  // port going on after the words it already gave. The problems of the parts that do not read.
  inputs(text, fresh) {
    const bytes = new TextEncoder().encode(text);
    this.core.withBytes(bytes, (p, n) => this.m._z7_sim_inputs(p, n, fresh ? 1 : 0));
    return this.answer().problems;
  }

  // A breakpoint at every word of these source lines, and none elsewhere.
  breakpoints(lines) {
    const m = this.m;
    const ptr = m._malloc(Math.max(4, lines.length * 4));
    try {
      m.HEAP32.set(lines, ptr >> 2);
      m._z7_sim_breakpoints(ptr, lines.length);
    } finally {
      m._free(ptr);
    }
  }

  reset() { this.m._z7_sim_reset(); }
  step() { return this.m._z7_sim_step(); }
  // A run of at most `limit` steps, made of slices: runSlice(n) returns 0 while it goes on.
  // Its last steps are kept for undo unless `keep` is false. False, and nothing runs, for a
  // limit that is not a whole number from 1 to maxSteps().
  runStart(limit, keep = true) { return this.m._z7_sim_run_start(limit, keep ? 1 : 0) !== -2; }
  maxSteps() { return this.m._z7_sim_max_steps(); }
  runSlice(steps) { return this.m._z7_sim_run_slice(steps); }
  runStop() { this.m._z7_sim_run_stop(); }
  steps() { return this.m._z7_sim_steps(); }
  undo() { return this.m._z7_sim_undo() === 1; }

  // The state, with t7tool run --json's names and the page's members (src/cli/wasm_sim.cpp):
  // the outputs from number `outputsFrom` on, the changed words from `memoryFrom` on, at most
  // `memoryCount` of them.
  state(outputsFrom, memoryFrom, memoryCount) {
    this.m._z7_sim_state(outputsFrom, memoryFrom, memoryCount);
    return this.answer();
  }
}
