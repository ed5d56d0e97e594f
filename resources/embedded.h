// The table of embedded files that the build generates (resources/CMakeLists.txt).
// Only resources.cpp reads it; the rest of the program asks resources.h.
#pragma once

#include <cstdint>

namespace qm::resources {

enum class EmbeddedKind : int32_t { None, Bitmap, Wave, Icon, Font };

struct EmbeddedFile {
    EmbeddedKind kind;
    int32_t number;   // bitmap resource number, icon size, font face (0 regular, 1 bold)
    const char* name; // WAVE resource name
    const unsigned char* begin;
    const unsigned char* end;
};

extern const EmbeddedFile kEmbeddedFiles[];
extern const int32_t kEmbeddedFileCount;

} // namespace qm::resources
