// The SDL backend's bitmaps: the embedded pictures, decoded when a page needs them (or
// ahead of that, in idle time, when the core's hint names them) and kept in a cache of
// decoded pictures that frees the least recently used above its cap, and the bitmap
// handles the core holds on them.

#include <SDL_image.h>

#include <algorithm>
#include <initializer_list>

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

SDL_Surface* SdlPlatform::decodePicture(uint16_t resourceId) {
    resources::Blob blob = resources::bitmap(resourceId);
    if (blob.data == nullptr) {
        return nullptr;
    }
    // A PNG (the desktop program's) or a BMP, decoded by SDL_image.
    SDL_Surface* image = IMG_Load_RW(SDL_RWFromConstMem(blob.data, blob.size), 1);
    if (image == nullptr) {
        return nullptr;
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(image);
    releasePictureFiles();
    if (converted != nullptr) {
        SDL_SetSurfaceBlendMode(converted, SDL_BLENDMODE_NONE);
    }
    return converted;
}

void SdlPlatform::keepDecoded(uint16_t resourceId, SDL_Surface* surface) {
    DecodedPicture& picture = decoded_[resourceId];
    picture.surface = surface;
    picture.bytes = surface != nullptr
                        ? static_cast<size_t>(surface->pitch) * static_cast<size_t>(surface->h)
                        : 0;
    decodedOrder_.push_front(resourceId);
    picture.order = decodedOrder_.begin();
    decodedBytes_ += picture.bytes;
}

SDL_Surface* SdlPlatform::decodedBitmap(uint16_t resourceId) {
    if (painting_ && std::find(shownPictures_.begin(), shownPictures_.end(), resourceId) ==
                         shownPictures_.end()) {
        shownPictures_.push_back(resourceId);
    }
    auto found = decoded_.find(resourceId);
    if (found != decoded_.end()) {
        decodedOrder_.splice(decodedOrder_.begin(), decodedOrder_, found->second.order);
        return found->second.surface;
    }
    // A resource that is missing or unreadable is remembered as such.
    SDL_Surface* surface = decodePicture(resourceId);
    ++decodedOnRequest_;
    keepDecoded(resourceId, surface);
    trimDecodedPictures();
    return surface;
}

// ---- Decoding ahead -----------------------------------------------------------------------------

void SdlPlatform::expectBitmaps(const uint16_t* resourceIds, int32_t count) {
    count = resourceIds == nullptr ? 0 : std::clamp(count, 0, kMaxExpectedBitmaps);
    expected_.assign(resourceIds, resourceIds + count);
    expectedNext_ = 0;
}

bool SdlPlatform::pictureInUse(uint16_t resourceId) const {
    for (const std::vector<uint16_t>* list : {&shownPictures_, &expected_}) {
        if (std::find(list->begin(), list->end(), resourceId) != list->end()) {
            return true;
        }
    }
    return false;
}

bool SdlPlatform::makeRoomAhead(size_t bytes) {
    if (decodedBytes_ + bytes <= kPictureCacheBytes) {
        return true;
    }
    // What could be freed, from the least recently used on.
    size_t freeable = 0;
    for (auto it = decodedOrder_.rbegin(); it != decodedOrder_.rend(); ++it) {
        const DecodedPicture& picture = decoded_.find(*it)->second;
        if (picture.handles == 0 && !pictureInUse(*it)) {
            freeable += picture.bytes;
        }
    }
    if (decodedBytes_ - freeable + bytes > kPictureCacheBytes) {
        return false;
    }
    auto it = decodedOrder_.end();
    while (decodedBytes_ + bytes > kPictureCacheBytes && it != decodedOrder_.begin()) {
        --it;
        auto found = decoded_.find(*it);
        if (found->second.handles > 0 || pictureInUse(*it)) {
            continue;
        }
        decodedBytes_ -= found->second.bytes;
        SDL_FreeSurface(found->second.surface);
        decoded_.erase(found);
        it = decodedOrder_.erase(it);
    }
    return true;
}

bool SdlPlatform::decodeAhead() {
    while (expectedNext_ < expected_.size()) {
        uint16_t id = expected_[expectedNext_];
        auto found = decoded_.find(id);
        if (found == decoded_.end()) {
            resources::Blob blob = resources::bitmap(id);
            int32_t width = 0;
            int32_t height = 0;
            if (blob.data == nullptr ||
                !resources::readPictureSize(blob.data, blob.size, &width, &height)) {
                ++expectedNext_;
                continue; // left to the page that asks for it, which says so
            }
            // The window's format takes four bytes a pixel.
            size_t bytes = 4u * static_cast<size_t>(width) * static_cast<size_t>(height);
            if (!makeRoomAhead(bytes)) {
                // The cap is reached: the rest of the hint waits until a page asks for it.
                expectedNext_ = expected_.size();
                return false;
            }
            keepDecoded(id, decodePicture(id));
            ++decodedAhead_;
            if (imageScale_ == 100) {
                ++expectedNext_;
            }
            return true; // at another scale, the next turn makes it at the page's size
        }
        ++expectedNext_;
        SDL_Surface* surface = found->second.surface;
        if (surface == nullptr || imageScale_ == 100) {
            continue; // unreadable, or drawn at its own size
        }
        int32_t width = scaledPictureLength(surface->w, imageScale_);
        int32_t height = scaledPictureLength(surface->h, imageScale_);
        if (scaledPictureKept(id, width, height)) {
            continue;
        }
        size_t bytes = 4u * static_cast<size_t>(width) * static_cast<size_t>(height);
        if (!makeScaledRoomAhead(bytes)) {
            expectedNext_ = expected_.size();
            return false;
        }
        scaledBitmap(id, surface, width, height, true);
        return true;
    }
    return false;
}

bool SdlPlatform::makeScaledRoomAhead(size_t bytes) {
    if (scaledBytes_ + bytes <= kScaledCacheBytes) {
        return true;
    }
    // Only pictures at another size that neither the page on show, nor the hint, nor a
    // bitmap handle (the icon bar's pictures) uses make room, from the least recently used
    // on.
    auto freeable = [this](uint64_t key) {
        auto id = static_cast<uint16_t>(key >> 32);
        auto source = decoded_.find(id);
        return !pictureInUse(id) && (source == decoded_.end() || source->second.handles == 0);
    };
    size_t canFree = 0;
    for (uint64_t key : scaledOrder_) {
        if (freeable(key)) {
            canFree += scaled_.find(key)->second.bytes;
        }
    }
    if (scaledBytes_ - canFree + bytes > kScaledCacheBytes) {
        return false;
    }
    auto it = scaledOrder_.end();
    while (scaledBytes_ + bytes > kScaledCacheBytes && it != scaledOrder_.begin()) {
        --it;
        if (!freeable(*it)) {
            continue;
        }
        auto found = scaled_.find(*it);
        scaledBytes_ -= found->second.bytes;
        SDL_FreeSurface(found->second.surface);
        scaled_.erase(found);
        it = scaledOrder_.erase(it);
    }
    return true;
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
