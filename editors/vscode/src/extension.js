// The extension's client of `t7tool lsp`: it starts the language server for the z7 sources
// (.asm) and descriptions (.isa) of the open folders, with the description the setting
// z7.descricao names, and restarts it when the program's path changes. The program is the
// t7tool this platform's package carries (bin/), unless the setting z7.t7tool names
// another; the setting is read from the user's settings only (a folder's own settings
// could name any program), and the program is started directly, never through a shell.
// Bundled with vscode-languageclient into the extension's one script (editors/vscode/build.sh).
const fs = require('fs');
const path = require('path');
const vscode = require('vscode');
const { LanguageClient, TransportKind } = require('vscode-languageclient/node');

let client = null;

// The program to start: the setting, else the bundled one, else t7tool on the PATH.
function serverProgram(context) {
  const configured = vscode.workspace.getConfiguration('z7').inspect('t7tool');
  const own = configured && (configured.globalValue || configured.defaultValue);
  if (own) return own;
  const bundled = context.asAbsolutePath(path.join('bin', process.platform === 'win32' ? 't7tool.exe' : 't7tool'));
  if (fs.existsSync(bundled)) {
    // A package unpacked without its modes leaves the program not executable.
    if (process.platform !== 'win32') {
      try { fs.accessSync(bundled, fs.constants.X_OK); } catch { fs.chmodSync(bundled, 0o755); }
    }
    return bundled;
  }
  return 't7tool';
}

function descriptionSetting() {
  const value = vscode.workspace.getConfiguration('z7').get('descricao');
  return typeof value === 'string' && value !== '' ? value : null;
}

async function start(context) {
  const program = serverProgram(context);
  const serverOptions = { command: program, args: ['lsp'], transport: TransportKind.stdio };
  const clientOptions = {
    documentSelector: [
      { scheme: 'file', language: 'z7asm' },
      { scheme: 'untitled', language: 'z7asm' },
      { scheme: 'file', language: 'z7isa' },
    ],
    initializationOptions: { z7: { descricao: descriptionSetting() } },
    synchronize: {
      configurationSection: 'z7',
      fileEvents: vscode.workspace.createFileSystemWatcher('**/*.{isa,ISA}'),
    },
  };
  client = new LanguageClient('z7', 'z7 (t7tool lsp)', serverOptions, clientOptions);
  try {
    await client.start();
  } catch (e) {
    vscode.window.showErrorMessage(`z7: o servidor ${program} não iniciou (${e.message}). ` +
      'Instale o t7tool ou diga onde ele está na configuração z7.t7tool.');
  }
}

async function stop() {
  if (client === null) return;
  const old = client;
  client = null;
  await old.stop();
}

async function activate(context) {
  context.subscriptions.push(vscode.workspace.onDidChangeConfiguration(async (e) => {
    if (e.affectsConfiguration('z7.t7tool')) {
      await stop();
      await start(context);
    }
  }));
  await start(context);
}

module.exports = { activate, deactivate: stop };
