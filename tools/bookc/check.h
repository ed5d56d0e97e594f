// `bookc check`: the faults of a compiled book that only show when the reader runs it.
#pragma once

#include <vector>

#include "tools/bookc/compiler.h"

namespace bookc {

// Runs every command of every paragraph alone on a reader of its own, builds every page
// under every state of the items its conditions test, and follows every way through the
// story. Errors: a message the reader would show (a picture, sound, item or restart point
// outside its table, a malformed condition, a state without a name, 100 hotwords on a
// page...), a target or an item's or restart point's paragraph without text or outside the
// paragraph table, a state set by R beyond the item's states. Warnings: a target that is an
// empty page, a page that nothing leads to, a page reached along the story with no way on,
// <o> or <E> before any <O>, and a picture or sound row that nothing uses.
std::vector<Diagnostic> checkBook(const CompiledBook& book);

// True when any of them is an error.
bool hasErrors(const std::vector<Diagnostic>& diagnostics);

} // namespace bookc
