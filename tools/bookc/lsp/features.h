// What the language server answers about an open book: the diagnostics it publishes, and
// the answers to hover, definition, completion and document symbol requests, as the
// protocol's JSON. Positions are the protocol's (lines from 0, UTF-16 columns).
#pragma once

#include <nlohmann/json.hpp>

#include "tools/bookc/lsp/document.h"

namespace bookc::lsp {

// The params of textDocument/publishDiagnostics: every finding (at most
// kMaxReportedErrors errors, then the warnings) with its range: the command or the text
// it quotes where the line holds it, else the line's text.
nlohmann::json diagnosticsOf(const Document& document);

// A Hover, or null when nothing that refers to something stands at the position.
nlohmann::json hoverAt(const Document& document, long long line, long long character);

// A Location: the paragraph a target leads to, or the table row of a picture, sound,
// item or restart point; null when there is none.
nlohmann::json definitionAt(const Document& document, long long line, long long character);

// A CompletionList of what fits at the position: paragraph targets, picture rows, sound
// rows, items, restart points, or in a @picture or @sound row the reader's bitmap ids and
// sound names; each with its description.
nlohmann::json completionAt(const Document& document, long long line, long long character);

// The DocumentSymbols: every paragraph with its heading.
nlohmann::json symbolsOf(const Document& document);

} // namespace bookc::lsp
