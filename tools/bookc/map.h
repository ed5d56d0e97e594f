// `bookc map`: the story map of a book as a Graphviz graph (docs/book-format.md).
#pragma once

#include <iosfwd>

#include "tools/bookc/compiler.h"
#include "tools/bookc/story.h"

namespace bookc {

// Writes the map in the DOT language: a node for every page with text, labelled with its
// number and heading, and an edge for every way from one page to another, labelled and
// styled by the kind of choice. Pages with conditions have a dashed border and choices
// that stand under a condition a dashed line, the condition in the tooltip and the label;
// endings are filled red, the beginning green, pages nothing leads to drawn in red.
void writeStoryMap(const CompiledBook& book, const StoryModel& model, std::ostream& out);

} // namespace bookc
