// The desktop program's converted sounds kept for replay: the samples of each sound in the
// sound device's format, by resource name, within a cap in bytes, the least recently used
// freed first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

namespace qm::sdl {

class SoundCache {
  public:
    // At most capBytes of samples are kept, except that the sound used last always stays,
    // whatever its size.
    explicit SoundCache(size_t capBytes) : cap_(capBytes) {}

    // The samples kept under key, which becomes the most recently used; null when there
    // are none. The pointer stays valid until the key is freed: as long as no other key
    // is put or found after it, it is not.
    const std::vector<uint8_t>* find(const std::string& key);
    // Keeps samples under key (replacing what was there) as the most recently used, then
    // frees the least recently used others while more than the cap is held. An empty
    // vector (a sound that is missing or unreadable, kept as silence) costs nothing.
    const std::vector<uint8_t>* put(const std::string& key, std::vector<uint8_t> samples);
    void clear();

    size_t bytes() const { return bytes_; } // the samples' memory (their capacity)
    size_t count() const { return entries_.size(); }
    size_t cap() const { return cap_; }
    bool holds(const std::string& key) const { return entries_.count(key) != 0; }

  private:
    struct Entry {
        std::vector<uint8_t> samples;
        std::list<std::string>::iterator order;
    };
    void trim();

    size_t cap_;
    size_t bytes_ = 0;
    std::unordered_map<std::string, Entry> entries_;
    std::list<std::string> order_; // the keys, the most recently used first
};

} // namespace qm::sdl
