// What changed in the window since it was last shown: a short list of rectangles that the
// next frame composes and copies to the screen, or the whole window.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace qm::sdl {

class DamageList {
  public:
    // The most rectangles kept apart; one more and the two whose union adds the fewest
    // pixels become one.
    static constexpr int32_t kMaxRects = 8;
    // Rectangles that together cover more than this share of the window (in 256ths) are
    // taken for the whole window: one copy of it costs less than the merging would save.
    static constexpr int64_t kWholeShare = 192;

    // The window's size: every rectangle is clipped to it. Marks the whole window changed.
    void setBounds(int32_t width, int32_t height);
    // Adds a changed rectangle (window coordinates); an empty one, or one outside the
    // window, adds nothing. Rectangles that overlap or touch are merged into one.
    void add(SDL_Rect r);
    void addAll(); // the whole window changed
    void clear();  // the window as shown is the window as composed

    bool all() const { return all_; }
    bool empty() const { return !all_ && count_ == 0; }
    // The rectangles while not all(): disjoint, inside the window.
    int32_t count() const { return all_ ? 0 : count_; }
    const SDL_Rect* rects() const { return rects_; }
    // The pixels they cover (the whole window's when all()).
    int64_t area() const;

  private:
    void merge(int32_t i, int32_t j); // j into i; j is removed
    SDL_Rect rects_[kMaxRects + 1]{};
    int32_t count_ = 0;
    bool all_ = true;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

} // namespace qm::sdl
