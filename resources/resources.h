// The program's own resources, carried inside it: the pictures (BMP files by resource
// number), the sounds (WAVE files by resource name), the window icon (PNG) and the page
// font (DejaVu Sans, regular and bold; the desktop program's are subsets of it). Plain
// bytes: the backends decode them.
#pragma once

#include <cstdint>

#include "platform/headless/headless.h" // BitmapResource

namespace qm::resources {

struct Blob {
    const uint8_t* data; // null when there is no such resource
    int32_t size;
};

// A bitmap resource (a whole BMP or PNG file: the desktop program's are PNG) by its
// resource number.
Blob bitmap(uint16_t resourceId);
// A sound resource (a whole WAVE or Opus file: the desktop program's are Opus) by its name;
// case does not matter, as with the resource names of the other platforms.
Blob wave(const char* name);

enum class FontFace : int32_t { Regular = 0, Bold = 1 };
Blob font(FontFace face);

// The largest icon image (a PNG file) no bigger than maxSize pixels, or the smallest one
// when all are bigger; size receives its edge length.
Blob icon(int32_t maxSize, int32_t* size);

int32_t bitmapCount();
int32_t waveCount();
// The name of WAVE resource i (0 to waveCount() - 1), or null.
const char* waveName(int32_t i);

// Every bitmap resource's number and size, read from the file headers, in ascending order
// of resource number: the catalogue the headless platform takes. Bitmaps whose header
// cannot be read are left out.
const BitmapResource* bitmapSizes(int32_t* count);

// Width and height from a BMP file's header; false when it is not a readable BMP.
bool readBmpSize(const uint8_t* data, int32_t size, int32_t* width, int32_t* height);
// Width and height from a PNG file's header; false when it is not a readable PNG.
bool readPngSize(const uint8_t* data, int32_t size, int32_t* width, int32_t* height);
// Either of the two.
bool readPictureSize(const uint8_t* data, int32_t size, int32_t* width, int32_t* height);

} // namespace qm::resources
