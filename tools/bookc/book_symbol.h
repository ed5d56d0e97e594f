// Declares the tables of a book that the build compiled with qm_add_book (CMake): the
// generated source defines `const qm::Book qm::SYMBOL`. For example:
//
//     #include "tools/bookc/book_symbol.h"
//     QM_DECLARE_BOOK(kPlaceholderBook)
//     ... qm::Reader reader(qm::kPlaceholderBook, platform);
#pragma once

#include "book/book.h"

#define QM_DECLARE_BOOK(SYMBOL)                                                                    \
    namespace qm {                                                                                 \
    extern const Book SYMBOL;                                                                      \
    }
