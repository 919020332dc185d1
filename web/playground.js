// The playground: runs the assembler's core (z7.wasm, the same sources as the console
// program) on the source and description of the page, in the module's in-memory file
// system, and shows and offers what the runs leave. Every byte stays in the browser.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const STORE = 'z7.playground.';
  const IMAGE_FORMATS = [['logisim', '.logisim'], ['mif', '.mif'], ['coe', '.coe'], ['readmemh', '.mem'], ['bin', '.bin']];

  // Windows-1252, the assembler's byte text: decoding and its inverse.
  const decoder = new TextDecoder('windows-1252');
  const encodeTable = new Map();
  for (let b = 255; b >= 0; --b) encodeTable.set(decoder.decode(new Uint8Array([b])), b);
  const decode = (bytes) => decoder.decode(bytes);
  // t7tool's text (explain, lint) is UTF-8 here, as it is on a Linux terminal.
  const toolDecoder = new TextDecoder('utf-8');
  const decodeTool = (bytes) => toolDecoder.decode(bytes);
  function encode(text) {
    const out = new Uint8Array(text.length);
    let n = 0;
    for (const ch of text) out[n++] = encodeTable.has(ch) ? encodeTable.get(ch) : 0x3f;
    return out.slice(0, n);
  }

  let module = null;
  let runCount = 0;
  let bundledDescription = null;
  let descriptionName = 'z7.isa';
  const urls = [];

  function mkdirs(path) {
    let at = '';
    for (const part of path.split('/').filter(Boolean)) {
      at += '/' + part;
      if (!module.FS.analyzePath(at).exists) module.FS.mkdir(at);
    }
  }

  function listFiles(dir, prefix, out) {
    for (const name of module.FS.readdir(dir)) {
      if (name === '.' || name === '..') continue;
      const path = dir + '/' + name;
      const rel = prefix + name;
      if (module.FS.isDir(module.FS.stat(path).mode)) listFiles(path, rel + '/', out);
      else out[rel] = module.FS.readFile(path);
    }
    return out;
  }

  function output() {
    const ptr = module._z7_output_data();
    return module.HEAPU8.slice(ptr, ptr + module._z7_output_size());
  }

  // One run of z7ari with four arguments in a fresh folder that holds `files` (path ->
  // bytes) and the folders `dirs`: its exit status, what it printed, and every file the
  // folder holds afterwards. `then(dir)` runs in that folder before it is left.
  function runFiles(files, dirs, args, then) {
    const dir = '/run' + ++runCount;
    mkdirs(dir);
    for (const [path, bytes] of Object.entries(files)) {
      const slash = path.lastIndexOf('/');
      if (slash > 0) mkdirs(dir + '/' + path.slice(0, slash));
      module.FS.writeFile(dir + '/' + path, bytes);
    }
    for (const d of dirs || []) mkdirs(dir + '/' + d);
    module.FS.chdir(dir);
    try {
      const status = module.ccall('z7_assemble', 'number', ['string', 'string', 'string', 'string'], args);
      const stdout = output();
      const extra = then ? then(dir) : undefined;
      return { status, stdout, files: listFiles(dir, '', {}), extra };
    } finally {
      module.FS.chdir('/');
    }
  }

  function toolCall(name, args) {
    const status = module.ccall(name, 'number', args.map(() => 'string'), args);
    return { status, bytes: output() };
  }

  function baseName(source) { return source.slice(0, Math.max(0, source.length - 4)); }

  function download(label, fileName, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    urls.push(url);
    const a = document.createElement('a');
    a.href = url;
    a.download = fileName;
    a.textContent = label;
    $('downloads').appendChild(a);
  }

  // The listing with one element per line, so that the memory map can point at a line.
  function showListing(bytes) {
    const box = $('listing');
    box.textContent = '';
    const lines = bytes ? decode(bytes).split('\r\n') : [];
    if (lines.length && lines[lines.length - 1] === '') lines.pop();
    const at = new Map();
    lines.forEach((line, i) => {
      const span = document.createElement('span');
      span.id = 'listing-line-' + (i + 1);
      span.textContent = line + '\n';
      box.appendChild(span);
      const address = line.split('\t')[0];
      if (!at.has(address)) at.set(address, span);
    });
    return at;
  }

  // The words the program occupies, from the symbol file: code lines, then every symbol
  // and memory word; the 128 words of the HEX image always have a cell.
  function showMemoryMap(symBytes, listingAt) {
    const map = $('memory-map');
    map.textContent = '';
    const words = new Map();
    if (symBytes) {
      const items = decode(symBytes).split('\r\n');
      let i = 0;
      for (; i + 2 < items.length && items[i] !== 'FIMINST'; i += 3) {
        words.set(parseInt(items[i], 16), { kind: 'code', word: items[i + 1], text: items[i + 2] });
      }
      for (++i; i + 2 < items.length && items[i] !== 'FIMMEM'; i += 3) {
        const address = parseInt(items[i], 16);
        if (!words.has(address)) words.set(address, { kind: 'data', word: items[i + 1], text: items[i + 2] });
      }
    }
    const last = Math.max(127, ...words.keys());
    for (let a = 0; a <= last; ++a) {
      const w = words.get(a);
      if (!w && a > 127) continue;
      const cell = document.createElement('span');
      const hex = a.toString(16).toUpperCase().padStart(4, '0');
      cell.className = 'cell ' + (w ? w.kind : 'free') + (a > 127 ? ' outside' : '');
      cell.dataset.address = hex;
      cell.textContent = w ? w.word : '0000';
      cell.title = hex + (w ? ' ' + w.word + ' ' + w.text : ' (livre)') + (a > 127 ? ' (fora da imagem HEX)' : '');
      const line = listingAt.get(hex);
      if (w && line) {
        cell.addEventListener('click', () => {
          for (const old of document.querySelectorAll('#listing .hit')) old.classList.remove('hit');
          line.classList.add('hit');
          line.scrollIntoView({ block: 'center' });
        });
      }
      map.appendChild(cell);
    }
  }

  function assemble() {
    const started = performance.now();
    const sourceName = $('source-name').value || 'programa.ASM';
    const files = { [sourceName]: encode($('source').value), [descriptionName]: encode($('description').value) };
    const base = baseName(sourceName);
    const console = runFiles(files, [], [sourceName, '-l', '-', descriptionName], () => {
      const explain = toolCall('z7_explain', [descriptionName, sourceName]);
      const lint = toolCall('z7_lint', [descriptionName, sourceName]);
      const images = {};
      if (module.FS.analyzePath(base + '.hex').exists) {
        for (const [format] of IMAGE_FORMATS) images[format] = toolCall('z7_image', [format, base + '.hex']);
      }
      return { explain, lint, images };
    });
    const debug = runFiles(files, [], [sourceName, '-l', '-D', descriptionName]);
    const run = {
      sourceName,
      descriptionName,
      status: console.status,
      console: console.stdout,
      hex: console.files[base + '.hex'] || null,
      listing: console.files[base + '.txt'] || null,
      symbols: debug.files[base + '.sym'] || null,
      debugInf: debug.files['debug.inf'] || null,
      explain: console.extra.explain,
      lint: console.extra.lint,
      images: console.extra.images,
      ms: 0,
    };
    run.ms = performance.now() - started;
    show(run);
    window.z7.lastRun = run;
    return run;
  }

  function show(run) {
    $('console').textContent = decode(run.console);
    $('hex').textContent = run.hex ? decode(run.hex) : '';
    $('symbols').textContent = run.symbols ? decode(run.symbols) : '';
    $('explain').textContent = decodeTool(run.explain.bytes);
    $('lint').textContent = decodeTool(run.lint.bytes);
    const at = showListing(run.listing);
    showMemoryMap(run.symbols, at);
    while (urls.length) URL.revokeObjectURL(urls.pop());
    $('downloads').textContent = '';
    const base = baseName(run.sourceName);
    download('console', base + '-console.txt', run.console);
    if (run.hex) download(base + '.hex', base + '.hex', run.hex);
    if (run.listing) download(base + '.txt', base + '.txt', run.listing);
    if (run.symbols) download(base + '.sym', base + '.sym', run.symbols);
    if (run.debugInf) download('debug.inf', 'debug.inf', run.debugInf);
    for (const [format, suffix] of IMAGE_FORMATS) {
      const image = run.images[format];
      if (image && image.status === 0) download('imagem ' + format, base + suffix, image.bytes);
    }
  }

  async function fetchBytes(path) {
    const response = await fetch(path);
    if (!response.ok) throw new Error(path + ': ' + response.status);
    return new Uint8Array(await response.arrayBuffer());
  }

  async function readFile(input) {
    const file = input.files[0];
    return file ? { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) } : null;
  }

  function saveState() {
    localStorage.setItem(STORE + 'source', $('source').value);
    localStorage.setItem(STORE + 'sourceName', $('source-name').value);
  }

  async function pickExample(name) {
    $('source').value = decode(await fetchBytes('examples/' + name));
    $('source-name').value = name;
    saveState();
  }

  async function start() {
    module = await createZ7();
    const examples = ['tabela.asm', 'maximo.asm', 'multiplica.asm'];
    const select = $('example');
    select.appendChild(new Option('(escolha)', ''));
    for (const name of examples) select.appendChild(new Option(name, name));
    select.addEventListener('change', () => { if (select.value) pickExample(select.value); });

    bundledDescription = decode(await fetchBytes('examples/z7.isa'));
    $('description').value = bundledDescription;
    $('description-reset').addEventListener('click', () => {
      $('description').value = bundledDescription;
      descriptionName = 'z7.isa';
      $('description-name').textContent = descriptionName;
    });
    $('description-file').addEventListener('change', async () => {
      const f = await readFile($('description-file'));
      if (!f) return;
      $('description').value = decode(f.bytes);
      descriptionName = f.name;
      $('description-name').textContent = descriptionName;
    });
    $('source-file').addEventListener('change', async () => {
      const f = await readFile($('source-file'));
      if (!f) return;
      $('source').value = decode(f.bytes);
      $('source-name').value = f.name;
      saveState();
    });

    const kept = localStorage.getItem(STORE + 'source');
    if (kept !== null) {
      $('source').value = kept;
      $('source-name').value = localStorage.getItem(STORE + 'sourceName') || 'programa.ASM';
    } else {
      await pickExample('tabela.asm');
      $('source-name').value = 'programa.ASM';
      saveState();
    }
    $('source').addEventListener('input', saveState);
    $('source-name').addEventListener('input', saveState);
    $('assemble').addEventListener('click', assemble);
    window.z7.ready = true;
  }

  window.z7 = { ready: false, lastRun: null, assemble, runFiles, encode, decode, decodeTool, pickExample };
  start().catch((e) => { $('console').textContent = 'erro ao iniciar: ' + e; });
})();
