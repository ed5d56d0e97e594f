// The converted sounds kept for replay, least recently used out first above the cap.

#include "platform/sdl/sound_cache.h"

namespace qm::sdl {

// Each entry in entries_ holds an iterator to its key in order_, so a hit moves to the front
// without a search. The two containers and bytes_ must change together, which put, trim and clear
// see to.
const std::vector<uint8_t>* SoundCache::find(const std::string& key) {
    auto found = entries_.find(key);
    if (found == entries_.end()) {
        return nullptr;
    }
    order_.splice(order_.begin(), order_, found->second.order);
    return &found->second.samples;
}

const std::vector<uint8_t>* SoundCache::put(const std::string& key, std::vector<uint8_t> samples) {
    auto found = entries_.find(key);
    if (found != entries_.end()) {
        // Capacity is what was added, so capacity is subtracted, before the entry goes.
        bytes_ -= found->second.samples.capacity();
        order_.erase(found->second.order);
        entries_.erase(found);
    }
    order_.push_front(key);
    Entry& entry = entries_[key];
    entry.samples = std::move(samples);
    entry.order = order_.begin();
    bytes_ += entry.samples.capacity();
    // trim stops at one key, the newest, so the reference to entry outlives it.
    trim();
    return &entry.samples;
}

void SoundCache::trim() {
    while (bytes_ > cap_ && order_.size() > 1) {
        auto found = entries_.find(order_.back());
        bytes_ -= found->second.samples.capacity();
        entries_.erase(found);
        order_.pop_back();
    }
}

void SoundCache::clear() {
    entries_.clear();
    order_.clear();
    bytes_ = 0;
}

} // namespace qm::sdl
