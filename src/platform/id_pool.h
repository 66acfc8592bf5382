#pragma once
// Indices handed out with a generation each and taken back for reuse. Scene objects, routines and
// delayed calls all draw their ids from such a pool, so that an id kept past its owner's end (an
// older generation) never reaches whatever took its index next.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tb {

class IdPool {
 public:
  struct Id {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: no id
  };
  // The most recently released index first, else a new one.
  Id Acquire() {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<uint32_t>(generations_.size());
      generations_.push_back(1);
      live_.push_back(false);
    }
    live_[index] = true;
    return {index, generations_[index]};
  }
  // Ends the id: its generation moves on (never to 0), and the index is free again.
  void Release(uint32_t index) {
    if (index >= live_.size() || !live_[index]) return;
    live_[index] = false;
    if (++generations_[index] == 0) generations_[index] = 1;
    free_.push_back(index);
  }
  bool IsLive(Id id) const {
    return id.generation != 0 && id.index < live_.size() && live_[id.index] && generations_[id.index] == id.generation;
  }
  uint32_t Generation(uint32_t index) const { return index < generations_.size() ? generations_[index] : 0; }
  // Indices handed out so far, live or free: the size of a table indexed by them.
  size_t Capacity() const { return generations_.size(); }

 private:
  std::vector<uint32_t> generations_;
  std::vector<bool> live_;
  std::vector<uint32_t> free_;
};

}  // namespace tb
