// Starts bookc's language server (`bookc lsp`, over standard input and output) for
// Quillmoor book sources.
const vscode = require("vscode");
const { LanguageClient, TransportKind } = require("vscode-languageclient/node");

let client;

function activate(context) {
  const bookc = vscode.workspace.getConfiguration("quillmoorBook").get("bookcPath") || "bookc";
  const server = { command: bookc, args: ["lsp"], transport: TransportKind.stdio };
  client = new LanguageClient(
    "quillmoorBook",
    "Quillmoor book (bookc lsp)",
    { run: server, debug: server },
    { documentSelector: [{ scheme: "file", language: "quillmoor-book" }] });
  context.subscriptions.push({ dispose: () => client && client.stop() });
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
