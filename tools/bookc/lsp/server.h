// `bookc lsp`: a language server for book sources, speaking the Language Server Protocol
// (JSON-RPC 2.0 with Content-Length framing) over a pair of byte streams.
//
// It keeps the documents the editor opens (full text on every change), and publishes
// the compiler's and the check's findings for each after every change. It answers
// hover, definition, completion and document symbol requests. A message that cannot be
// read (bad framing, bad JSON, not a request) gets an error response with a null id; a
// request about a document that is not open, or with parameters that do not fit, gets an
// error response; the server goes on in every case.
#pragma once

#include <iosfwd>

namespace bookc::lsp {

// Serves until the input ends or the client sends `exit`. Returns the process's exit
// status: 0 after shutdown and exit, 1 otherwise. Never throws.
int runServer(std::istream& in, std::ostream& out) noexcept;

} // namespace bookc::lsp
