// `bookc check`: what a compiled book asks of the reader, command by command.
#pragma once

#include <vector>

#include "tools/bookc/compiler.h"

namespace bookc {

// Runs every command of every paragraph, one at a time and whatever the conditions around
// it, on a reader of its own, and reports as warnings: each message the reader shows for
// it (a picture, sound, item or restart point that does not exist, a malformed condition,
// a state without a name), each target that leads outside the paragraph table or to a
// paragraph without text, and each paragraph with text that nothing leads to.
std::vector<Diagnostic> checkBook(const CompiledBook& book);

} // namespace bookc
