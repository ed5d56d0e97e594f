// The SDL backend's part in zoom and keyboard play: the screen's real resolution, the
// window resized within the work area, pictures at another size with smooth filtering,
// the focus ring, and the settings file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_platform.h"

namespace qm {

using namespace sdl;

namespace {

// Scaled pictures come from scaledBitmap, which keeps finished surfaces in the map scaled_ and
// their keys in the list scaledOrder_, and runs stretchSmooth only when a size is not held yet.
// screenDpi stores what the screen reports in reportedDpi_, and defaultFontMetrics scales by it,
// so the metrics follow the screen only after that call. setImageScale and showFocusRing change
// state and set dirty_; the ring itself is drawn by drawFocusRing from the focused control. The
// settings functions read the file straight into the caller's buffer, but write through a second
// file that is renamed into place.
constexpr int32_t kRingWidth = 2;

// One channel of a pixel in the RGB888 format the decoded pictures have.
uint32_t channel(uint32_t pixel, int32_t shift) {
    return (pixel >> shift) & 0xFFu;
}

// Bilinear filtering, with the source sampled at the centres of the target's pixels; a
// picture made smaller than half its size averages the source pixels each target pixel
// covers instead, so that thin lines do not vanish.
void stretchSmooth(const SDL_Surface* src, SDL_Surface* dst) {
    // Both surfaces must hold 32-bit pixels, be locked where SDL needs it, and have sizes above
    // zero, since the ratios divide by the target's size. Rows are stepped by pitch, in bytes,
    // because a row may be padded.
    const auto* in = static_cast<const uint8_t*>(src->pixels);
    auto* out = static_cast<uint8_t*>(dst->pixels);
    double sx = static_cast<double>(src->w) / dst->w;
    double sy = static_cast<double>(src->h) / dst->h;
    auto at = [&](int32_t x, int32_t y) {
        // Clamping repeats the edge pixels, so the filters below may ask for a neighbour one step
        // outside the picture.
        x = std::clamp(x, 0, src->w - 1);
        y = std::clamp(y, 0, src->h - 1);
        return reinterpret_cast<const uint32_t*>(in + y * src->pitch)[x];
    };
    for (int32_t y = 0; y < dst->h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(out + y * dst->pitch);
        for (int32_t x = 0; x < dst->w; ++x) {
            uint32_t result = 0;
            // One axis beyond half size is enough to choose averaging for both. From 300 pixels to
            // 100, sx is 3 and target pixel 1 averages source pixels 3, 4 and 5.
            if (sx > 2.0 || sy > 2.0) {
                auto x0 = static_cast<int32_t>(x * sx);
                auto y0 = static_cast<int32_t>(y * sy);
                // At least one source pixel is taken on each axis, or n could be 0 in the division
                // below. With sy at 0.5, row 0 would otherwise run from 0 to 0.
                int32_t x1 = std::max(x0 + 1, static_cast<int32_t>((x + 1) * sx));
                int32_t y1 = std::max(y0 + 1, static_cast<int32_t>((y + 1) * sy));
                uint32_t sum[3] = {0, 0, 0};
                uint32_t n = 0;
                for (int32_t v = y0; v < y1; ++v) {
                    for (int32_t u = x0; u < x1; ++u) {
                        uint32_t p = at(u, v);
                        sum[0] += channel(p, 16);
                        sum[1] += channel(p, 8);
                        sum[2] += channel(p, 0);
                        ++n;
                    }
                }
                result = (sum[0] / n) << 16 | (sum[1] / n) << 8 | (sum[2] / n);
            } else {
                // The half pixels line up the centres. At double size sx is 0.5, so target pixel 0
                // samples at -0.25 and pixel 1 at 0.25.
                double fx = (x + 0.5) * sx - 0.5;
                double fy = (y + 0.5) * sy - 0.5;
                // Floor, not a plain cast: -0.25 must give -1 with a weight of 0.75, where a cast
                // would give 0 and a negative weight.
                auto ix = static_cast<int32_t>(std::floor(fx));
                auto iy = static_cast<int32_t>(std::floor(fy));
                double ax = fx - ix;
                double ay = fy - iy;
                uint32_t p00 = at(ix, iy);
                uint32_t p10 = at(ix + 1, iy);
                uint32_t p01 = at(ix, iy + 1);
                uint32_t p11 = at(ix + 1, iy + 1);
                for (int32_t shift : {16, 8, 0}) {
                    double top = channel(p00, shift) * (1 - ax) + channel(p10, shift) * ax;
                    double bottom = channel(p01, shift) * (1 - ax) + channel(p11, shift) * ax;
                    auto v = static_cast<uint32_t>(top * (1 - ay) + bottom * ay + 0.5);
                    result |= std::min(v, 255u) << shift;
                }
            }
            row[x] = result;
        }
    }
}

void ring(SDL_Surface* s, SDL_Rect r) {
    for (int32_t i = 0; i < kRingWidth; ++i) {
        // Each pass moves in by one pixel a side, a width of 20 becoming 18, so the ring lies
        // within r. A caller wanting it outside has to enlarge r first.
        frame(s, SDL_Rect{r.x + i, r.y + i, r.w - 2 * i, r.h - 2 * i}, kBlack, kBlack);
    }
}

} // namespace

std::string defaultSettingsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    // A relative path is ignored, and HOME is tried instead.
    if (config != nullptr && config[0] == '/') {
        folder = config;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        folder = std::string(home) + "/.config";
    } else {
        return std::string();
    }
    return folder + "/quillmoor/settings.ini";
}

int32_t SdlPlatform::screenDpi() {
    // A resolution set in the options wins and leaves reportedDpi_ as it was, so
    // defaultFontMetrics does not follow it.
    if (options_.screenDpi > 0) {
        return options_.screenDpi;
    }
    reportedDpi_ = 96; // the offscreen driver, or a display that does not say
    int display = window_ != nullptr ? SDL_GetWindowDisplayIndex(window_) : 0;
    float vertical = 0.0f;
    if (int32_t dpi = x11ScreenDpi(window_); dpi > 0) {
        // SDL's figure is used only within the accepted range; otherwise the 96 set above stands.
        // A failed display lookup is negative and falls back to display 0.
        reportedDpi_ = dpi;
    } else if (SDL_GetDisplayDPI(display < 0 ? 0 : display, nullptr, nullptr, &vertical) == 0 &&
               vertical >= kMinimumScreenDpi && vertical <= kMaximumScreenDpi) {
        reportedDpi_ = measuredDpi(vertical);
    }
    return reportedDpi_;
}

TextMetrics SdlPlatform::defaultFontMetrics() {
    if (reportedDpi_ == 96) {
        return defaultMetrics_;
    }
    // Multiplying before dividing keeps the precision: at 144 a height of 16 becomes 24, and a
    // width of 7 becomes 10, rounded down.
    return TextMetrics{defaultMetrics_.height * reportedDpi_ / 96,
                       defaultMetrics_.averageCharWidth * reportedDpi_ / 96};
}

// The size given is that of the outer frame, borders included, while SDL sizes and places the area
// inside them; the borders are therefore taken off before SDL is called.
void SdlPlatform::resizeMainWindow(Size frame) {
    if (window_ == nullptr) {
        return;
    }
    int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_Rect area{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(display, &area) != 0 || area.w <= 0 || area.h <= 0) {
        // With no usable bounds known, an area of 32768 by 32768 stands in, which in practice
        // limits nothing.
        area = SDL_Rect{0, 0, 1 << 15, 1 << 15};
    }
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    if (!shown_ || SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) {
        top = left = bottom = right = 0; // showMainWindow takes them off the frame
    }
    int32_t outerWidth = std::min(frame.width, area.w);
    int32_t outerHeight = std::min(frame.height, area.h);
    int32_t x = frameRect_.left;
    int32_t y = frameRect_.top;
    if (shown_) {
        int wx = 0;
        int wy = 0;
        SDL_GetWindowPosition(window_, &wx, &wy);
        x = wx - left;
        y = wy - top;
    }
    // Pulls the frame back inside the work area. In an area 1920 wide starting at 0, a frame 1000
    // wide at x 1200 moves to 920. The frame was already cut to the area, so the upper limit
    // cannot fall below area.x.
    x = std::max(area.x, std::min(x, area.x + area.w - outerWidth));
    y = std::max(area.y, std::min(y, area.y + area.h - outerHeight));
    frameRect_ = Rect{x, y, x + outerWidth, y + outerHeight};
    // The lower limits leave room for the scroll bars and the menu bar, however small the frame
    // asked for.
    int32_t width = std::max(outerWidth - left - right, 2 * kScrollBarWidth);
    int32_t height = std::max(outerHeight - top - bottom, kMenuBarHeight + 2 * kScrollBarWidth);
    // The maximized state is left first, since it would otherwise govern the window's size.
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) {
        SDL_RestoreWindow(window_);
    }
    SDL_SetWindowSize(window_, width, height);
    SDL_SetWindowPosition(window_, x + left, y + top);
    // A mere move rebuilds nothing and sends no event. On a real change the images are resized
    // before onSize is called.
    if (width != windowWidth_ || height != windowHeight_) {
        resizeWindowImages(width, height);
        if (events_ != nullptr) {
            events_->onSize(clientWidth_, clientHeight_);
        }
    }
}

void SdlPlatform::setImageScale(int32_t percent) {
    imageScale_ = std::clamp(percent, 10, 1000);
    // The answers typed into edit fields grow with the page's fonts.
    if (TTF_Font* font = pageFont(kEditFontSize * imageScale_ / 100, false)) {
        editFont_ = font;
    }
    for (auto& c : controls_) {
        if (c) {
            c->needsDraw = true;
        }
    }
    dirty_ = true;
}

void SdlPlatform::showFocusRing(bool shown) {
    ringShown_ = shown;
    dirty_ = true;
}

// The surface returned stays owned by the cache, or is source itself when the size already
// matches, so the caller must not free it. A later call that adds a picture may free it, so it
// should not be held across calls.
SDL_Surface* SdlPlatform::scaledBitmap(uint16_t resourceId, SDL_Surface* source, int32_t width,
                                       int32_t height, bool ahead) {
    if (source == nullptr || width <= 0 || height <= 0) {
        return nullptr;
    }
    if (width == source->w && height == source->h) {
        return source;
    }
    // The key holds the resource and the size but not source: one resourceId must stand for the
    // same picture throughout.
    uint64_t key = scaledKey(resourceId, width, height);
    auto found = scaled_.find(key);
    if (found != scaled_.end()) {
        // splice moves the list node without copying it, so the iterator kept in the entry stays
        // valid.
        scaledOrder_.splice(scaledOrder_.begin(), scaledOrder_, found->second.order);
        return found->second.surface;
    }
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (out == nullptr) {
        return nullptr; // not remembered: tried again when it is drawn again
    }
    SDL_LockSurface(source);
    SDL_LockSurface(out);
    stretchSmooth(source, out);
    SDL_UnlockSurface(out);
    SDL_UnlockSurface(source);
    SDL_SetSurfaceBlendMode(out, SDL_BLENDMODE_NONE);
    // From the least recently used on, until the new one fits; a picture larger than the
    // whole cap is kept alone.
    size_t bytes = static_cast<size_t>(out->pitch) * static_cast<size_t>(out->h);
    // Room is made before the new picture is entered, so it can never be the one freed. The key is
    // read from the list's end to find the entry, and must be popped only after that.
    while (!scaledOrder_.empty() && scaledBytes_ + bytes > kScaledCacheBytes) {
        auto last = scaled_.find(scaledOrder_.back());
        scaledBytes_ -= last->second.bytes;
        SDL_FreeSurface(last->second.surface);
        scaled_.erase(last);
        scaledOrder_.pop_back();
    }
    scaledOrder_.push_front(key);
    scaled_[key] = ScaledPicture{out, bytes, scaledOrder_.begin()};
    scaledBytes_ += bytes;
    ++(ahead ? scaledAhead_ : scaledOnRequest_);
    return out;
}

void SdlPlatform::drawFocusRing(SDL_Surface* target) {
    const Control* c = live(focus_);
    if (!ringShown_ || c == nullptr || !c->visible || !c->enabled) {
        return;
    }
    SDL_Rect r = toSdl(c->rect);
    if (c->kind == ControlKind::IconButton) {
        // Inside the icon's raised face: the bar has no room around its buttons.
        ring(target, SDL_Rect{r.x + 3, r.y + 3, r.w - 6, r.h - 6});
        return;
    }
    // Around other controls the ring lies just outside: a control of 100 by 24 at 10, 10 gets a
    // ring of 104 by 28 at 8, 8.
    ring(target,
         SDL_Rect{r.x - kRingWidth, r.y - kRingWidth, r.w + 2 * kRingWidth, r.h + 2 * kRingWidth});
}

// ---- The settings file ----------------------------------------------------------------------

int32_t SdlPlatform::readSettings(char* buffer, int32_t size) {
    if (options_.settingsPath == nullptr || options_.settingsPath[0] == '\0' || buffer == nullptr ||
        size <= 0) {
        return -1;
    }
    int fd = ::open(options_.settingsPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    int32_t total = 0;
    while (total < size) {
        ssize_t n = ::read(fd, buffer + total, static_cast<size_t>(size - total));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            total = -1; // a folder, or a file that cannot be read
            break;
        }
        if (n == 0) {
            break;
        }
        total += static_cast<int32_t>(n);
    }
    ::close(fd);
    return total;
}

bool SdlPlatform::writeSettings(const char* text, int32_t length) {
    if (options_.settingsPath == nullptr || options_.settingsPath[0] == '\0' || text == nullptr ||
        length < 0) {
        return false;
    }
    std::string path = options_.settingsPath;
    // The folders on the way, as far as they are missing.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    }
    // In the same folder, so that the rename stays within one file system and replaces the old
    // settings in a single step.
    std::string temporary = path + ".new";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    for (int32_t done = 0; done < length;) {
        ssize_t n = ::write(fd, text + done, static_cast<size_t>(length - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Writing nothing counts as failure too, or the loop might never end.
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<int32_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents. The call stands before ok so that it runs, as does close, even after a
    // failed write.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // A file that could not be read (a folder of that name, say) is put aside first.
    struct stat st {};
    if (ok && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        ok = ::rename(path.c_str(), (path + ".unusable").c_str()) == 0;
    }
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace qm
