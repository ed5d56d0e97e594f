// The real book for the tests that run the reader over it: compiled from book/quillmoor.book,
// and the picture catalog the headless platform measures its pictures by.
#pragma once

#include <vector>

#include "fixture_book.h"
#include "tools/bookc/compiler.h"

namespace qm::test {

// The fixture's pictures (the icon bar's among them), with every picture of the book beside
// them at a story picture's size.
inline std::vector<BitmapResource> realBookCatalog(const bookc::CompiledBook& book) {
    std::vector<BitmapResource> catalog(kBitmaps, kBitmaps + sizeof kBitmaps / sizeof kBitmaps[0]);
    for (const PictureEntry& p : book.pictures) {
        catalog.push_back(BitmapResource{p.bitmapId, 320, 260});
    }
    return catalog;
}

// Compiles the real book into `book`; false when it does not compile (its diagnostics are
// then in `diagnostics`).
inline bool compileRealBook(bookc::CompiledBook& book,
                            std::vector<bookc::Diagnostic>& diagnostics) {
    return bookc::compileBookFile(QM_SOURCE_DIR "/book/quillmoor.book", book, diagnostics);
}

} // namespace qm::test
