// The SDL backend's bitmaps: the embedded pictures, decoded when a page needs them and
// kept in a cache of decoded pictures that frees the least recently used above its cap,
// and the bitmap handles the core holds on them.

#include <SDL_image.h>

#include <algorithm>

#include "platform/sdl/embedded_pages.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_platform.h"
#include "resources/resources.h"

namespace qm {

using namespace sdl;

// ---- Bitmaps ----------------------------------------------------------------------------------

namespace {

// Hands back the memory pages of every embedded picture file once one has been decoded.
// Reading a file faults in its neighbours' pages too (the kernel maps the pages around a
// fault), so releasing only the file just read would leave the resident set depending on
// the order the pictures were met in; releasing them all leaves only the pages that two
// files share, the same whatever the reader has seen.
void releasePictureFiles() {
    int32_t count = 0;
    const BitmapResource* pictures = resources::bitmapSizes(&count);
    for (int32_t i = 0; i < count; ++i) {
        resources::Blob file = resources::bitmap(pictures[i].id);
        sdl::releaseEmbeddedPages(file.data, file.size);
    }
}

} // namespace

SDL_Surface* SdlPlatform::decodedBitmap(uint16_t resourceId) {
    auto found = decoded_.find(resourceId);
    if (found != decoded_.end()) {
        decodedOrder_.splice(decodedOrder_.begin(), decodedOrder_, found->second.order);
        return found->second.surface;
    }
    resources::Blob blob = resources::bitmap(resourceId);
    SDL_Surface* converted = nullptr;
    if (blob.data != nullptr) {
        // A PNG (the desktop program's) or a BMP, decoded by SDL_image.
        if (SDL_Surface* image = IMG_Load_RW(SDL_RWFromConstMem(blob.data, blob.size), 1)) {
            converted = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_RGB888, 0);
            SDL_FreeSurface(image);
            releasePictureFiles();
            if (converted != nullptr) {
                SDL_SetSurfaceBlendMode(converted, SDL_BLENDMODE_NONE);
            }
        }
    }
    // A resource that is missing or unreadable is remembered as such.
    DecodedPicture& picture = decoded_[resourceId];
    picture.surface = converted;
    picture.bytes = converted != nullptr
                        ? static_cast<size_t>(converted->pitch) * static_cast<size_t>(converted->h)
                        : 0;
    decodedOrder_.push_front(resourceId);
    picture.order = decodedOrder_.begin();
    decodedBytes_ += picture.bytes;
    trimDecodedPictures();
    return converted;
}

void SdlPlatform::trimDecodedPictures() {
    // From the least recently used on; the newest (the one just decoded) always stays.
    auto it = decodedOrder_.end();
    while (decodedBytes_ > kPictureCacheBytes && it != decodedOrder_.begin()) {
        --it;
        if (it == decodedOrder_.begin()) {
            break;
        }
        auto found = decoded_.find(*it);
        if (found->second.handles > 0 || found->second.surface == nullptr) {
            continue;
        }
        decodedBytes_ -= found->second.bytes;
        SDL_FreeSurface(found->second.surface);
        decoded_.erase(found);
        it = decodedOrder_.erase(it);
    }
}

Handle SdlPlatform::loadBitmap(uint16_t resourceId) {
    SDL_Surface* surface = decodedBitmap(resourceId);
    if (surface == nullptr) {
        return 0;
    }
    ++decoded_[resourceId].handles;
    // Freed handles are used again only once many are free, so that a handle kept by
    // mistake after its bitmap was deleted is unlikely to name another one soon.
    size_t slot;
    if (freeBitmaps_.size() > 256) {
        slot = static_cast<size_t>(freeBitmaps_.front());
        freeBitmaps_.erase(freeBitmaps_.begin());
    } else {
        slot = bitmaps_.size();
        bitmaps_.emplace_back();
    }
    bitmaps_[slot] = Bitmap{surface, resourceId, true};
    return static_cast<Handle>(slot + 1);
}

bool SdlPlatform::bitmapSize(Handle bitmap, Size* size) {
    if (bitmap <= 0 || bitmap > static_cast<Handle>(bitmaps_.size()) || size == nullptr) {
        return false;
    }
    const Bitmap& b = bitmaps_[static_cast<size_t>(bitmap - 1)];
    if (!b.alive || b.surface == nullptr) {
        return false;
    }
    *size = Size{b.surface->w, b.surface->h};
    return true;
}

void SdlPlatform::drawBitmap(Surface surface, Handle bitmap, int32_t x, int32_t y, int32_t width,
                             int32_t height) {
    if (bitmap <= 0 || bitmap > static_cast<Handle>(bitmaps_.size())) {
        return;
    }
    const Bitmap& b = bitmaps_[static_cast<size_t>(bitmap - 1)];
    if (!b.alive || b.surface == nullptr) {
        return;
    }
    SDL_Rect clip;
    SDL_Surface* target = drawTarget(surface, &clip);
    if (target == nullptr) {
        return;
    }
    if (width <= 0 || height <= 0) {
        return;
    }
    // Another size than the picture's own (the zoom, a screen of more than 96 dpi): the
    // picture is stretched, smoothly filtered.
    SDL_Surface* picture = scaledBitmap(b.resourceId, b.surface, width, height);
    if (picture == nullptr) {
        return;
    }
    ClipScope scope(target, &clip);
    SDL_Rect at{x, y, width, height};
    if (surface == kMainSurface) {
        damageClient(intersect(clip, at));
    }
    SDL_BlitSurface(picture, nullptr, target, &at);
}

void SdlPlatform::deleteBitmap(Handle bitmap) {
    if (bitmap <= 0 || bitmap > static_cast<Handle>(bitmaps_.size())) {
        return;
    }
    Bitmap& b = bitmaps_[static_cast<size_t>(bitmap - 1)];
    if (!b.alive) {
        return;
    }
    auto picture = decoded_.find(b.resourceId);
    if (picture != decoded_.end() && picture->second.handles > 0) {
        --picture->second.handles;
    }
    b = Bitmap{};
    freeBitmaps_.push_back(bitmap - 1);
    trimDecodedPictures();
}

} // namespace qm
