// The pictures and sounds that the reader ships, and what each shows or sounds like: the
// language server describes them, and docs/book-format.md lists them.
#pragma once

#include <string>

namespace bookc {

struct ShippedPicture {
    int bitmapId; // the file resources/pictures/bmp/<bitmapId>.bmp
    int width;
    int height;
    int bitsPerPixel;
    const char* shows;
};

struct ShippedSound {
    const char* name; // the file resources/sounds/wav/<name>.wav
    const char* soundsLike;
};

extern const ShippedPicture kShippedPictures[]; // in ascending order of bitmap id
extern const int kShippedPictureCount;
extern const ShippedSound kShippedSounds[]; // in alphabetical order
extern const int kShippedSoundCount;

// The shipped picture or sound, or null when the reader has none of that id or name.
const ShippedPicture* shippedPicture(int bitmapId);
const ShippedSound* shippedSound(const std::string& name);

} // namespace bookc
