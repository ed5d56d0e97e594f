// The list of the window's changed rectangles.

#include "platform/sdl/sdl_damage.h"

#include <algorithm>

namespace qm::sdl {

namespace {

// Multiplied in 64 bits, since the product of two 32-bit sides may not fit in 32.
int64_t areaOf(const SDL_Rect& r) {
    return static_cast<int64_t>(r.w) * r.h;
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    int32_t left = std::min(a.x, b.x);
    int32_t top = std::min(a.y, b.y);
    int32_t right = std::max(a.x + a.w, b.x + b.w);
    int32_t bottom = std::max(a.y + a.h, b.y + b.h);
    return SDL_Rect{left, top, right - left, bottom - top};
}

// Overlapping, or side by side with no gap between them.
bool meet(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

} // namespace

// Negative sizes become 0. Rectangles already listed were clipped to the old size, so they give
// way to the whole window.
void DamageList::setBounds(int32_t width, int32_t height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    addAll();
}

void DamageList::addAll() {
    all_ = true;
    count_ = 0;
}

void DamageList::clear() {
    all_ = false;
    count_ = 0;
}

int64_t DamageList::area() const {
    if (all_) {
        return static_cast<int64_t>(width_) * height_;
    }
    // A plain sum is exact because the listed rectangles are disjoint: no pixel is counted twice.
    int64_t sum = 0;
    for (int32_t i = 0; i < count_; ++i) {
        sum += areaOf(rects_[i]);
    }
    return sum;
}

// Needs i < j < count_. The last rectangle fills the hole at j, so the order changes and indices
// held by the caller may go stale. With seven listed, merge(2, 5) leaves the union in 2 and moves
// 6 to 5.
void DamageList::merge(int32_t i, int32_t j) {
    rects_[i] = unite(rects_[i], rects_[j]);
    rects_[j] = rects_[count_ - 1];
    --count_;
}

void DamageList::add(SDL_Rect r) {
    // Once the whole window is marked, single rectangles add nothing until clear().
    if (all_) {
        return;
    }
    int32_t left = std::max(r.x, 0);
    int32_t top = std::max(r.y, 0);
    int32_t right = std::min(r.x + r.w, width_);
    int32_t bottom = std::min(r.y + r.h, height_);
    if (right <= left || bottom <= top) {
        return;
    }
    // The array has one slot more than kMaxRects, so the newcomer can be stored before the list is
    // cut down.
    rects_[count_++] = SDL_Rect{left, top, right - left, bottom - top};
    // The new one swallows every rectangle it meets, and the union again, until it meets
    // none: the list stays disjoint.
    int32_t at = count_ - 1;
    for (bool merged = true; merged;) {
        merged = false;
        for (int32_t i = 0; i < count_; ++i) {
            if (i != at && meet(rects_[i], rects_[at])) {
                int32_t keep = std::min(i, at);
                merge(keep, std::max(i, at));
                at = keep;
                merged = true;
                break;
            }
        }
    }
    // Too many: the pair whose union adds the fewest pixels becomes one (which may then
    // meet others).
    while (count_ > kMaxRects) {
        int32_t bestI = 0;
        int32_t bestJ = 1;
        int64_t bestCost = -1;
        for (int32_t i = 0; i < count_; ++i) {
            for (int32_t j = i + 1; j < count_; ++j) {
                int64_t cost =
                    areaOf(unite(rects_[i], rects_[j])) - areaOf(rects_[i]) - areaOf(rects_[j]);
                // The cost of disjoint rectangles is not negative, so -1 can mean that no pair has
                // been tried. Two 10x10 squares at x 0 and 20 unite to 30x10, at a cost of 100.
                if (bestCost < 0 || cost < bestCost) {
                    bestCost = cost;
                    bestI = i;
                    bestJ = j;
                }
            }
        }
        merge(bestI, bestJ);
        // A merge moves rectangles to other indices, so the search starts over after each one. It
        // ends because every merge shortens the list.
        for (bool merged = true; merged;) {
            merged = false;
            for (int32_t i = 0; i < count_ && !merged; ++i) {
                for (int32_t j = i + 1; j < count_; ++j) {
                    if (meet(rects_[i], rects_[j])) {
                        merge(i, j);
                        merged = true;
                        break;
                    }
                }
            }
        }
    }
    // In an 800x600 window of 480000 pixels, anything above 360000 covered pixels counts as the
    // whole.
    if (area() * 256 > static_cast<int64_t>(width_) * height_ * kWholeShare) {
        addAll();
    }
}

} // namespace qm::sdl
