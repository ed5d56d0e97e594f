// The page preview's text: the page on show as the reader's core built it, and a summary
// of a compiled book (the format is described in docs/page-preview.md).
#pragma once

#include <cstdint>
#include <string>

#include "book/book.h"
#include "platform/headless/headless.h"
#include "tools/bookc/compiler.h"

namespace qm {
struct Reader;
} // namespace qm

namespace bookc {

// The title line of the page that the rebuild composes from the reader's state now: "page
// P", "page 6 inventory", "page 7 hints", "page P no-text" or "screen NAME", then " aside"
// on a side trip.
std::string composedTitle(const qm::Reader& reader);

// The page on show as text: its title line, then the display list, hotwords, Next and
// Prev, the sounds, story changes and messages since the platform's log call
// `firstCall`, the story changes measured against `before`.
std::string describePage(const CompiledBook& book, const qm::Reader& reader,
                         const qm::HeadlessPlatform& platform, int32_t firstCall,
                         const qm::StoryState& before, const std::string& title);

// A summary of a compiled book, for `bookc check`.
std::string describeBook(const CompiledBook& book);

} // namespace bookc
