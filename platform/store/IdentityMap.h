#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace store {
class Object;
}

namespace store::detail {

// The objects of one table handed out and still alive, by row id: one object per row. An object
// takes itself out as it ends, so the map holds exactly the live ones and needs no pruning.
//
// A fetch of a long chat hands out hundreds of objects and they end together; a node-based map
// allocated and freed a node for each, a fifth of the fetch. Open addressing with linear probing
// keeps the entries in one array, and a removal shifts the entries after it back (no tombstones),
// so finds stay short however many objects have come and gone.
class IdentityMap {
 public:
  Object* find(int64_t id) const {
    if (slots_.empty()) return nullptr;
    for (size_t i = home(id);; i = next(i)) {
      const Slot& s = slots_[i];
      if (!s.object) return nullptr;
      if (s.id == id) return s.object;
    }
  }

  // Maps the id to the object, in place of any it had; answers the one it replaced, if another.
  Object* insert(int64_t id, Object* object) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    for (size_t i = home(id);; i = next(i)) {
      Slot& s = slots_[i];
      if (!s.object) {
        s = {id, object};
        ++count_;
        return nullptr;
      }
      if (s.id == id) {
        Object* replaced = s.object;
        s.object = object;
        return replaced == object ? nullptr : replaced;
      }
    }
  }

  // Takes the id out where it maps to this object (an object discarded and replaced under its id
  // leaves the newer one in place as it ends).
  void erase(int64_t id, const Object* object) {
    if (slots_.empty()) return;
    size_t i = home(id);
    for (;; i = next(i)) {
      if (!slots_[i].object) return;
      if (slots_[i].id == id) break;
    }
    if (slots_[i].object != object) return;
    // Each entry after the hole that would not be found past it moves into it.
    for (size_t j = next(i);; j = next(j)) {
      Slot& s = slots_[j];
      if (!s.object) break;
      const size_t want = home(s.id);
      const bool between = i <= j ? (i < want && want <= j) : (i < want || want <= j);
      if (between) continue;
      slots_[i] = s;
      i = j;
    }
    slots_[i] = {};
    --count_;
  }

  template <typename F>
  void forEach(F&& f) const {
    for (const Slot& s : slots_)
      if (s.object) f(s.id, s.object);
  }

  size_t size() const { return count_; }

 private:
  struct Slot {
    int64_t id = 0;
    Object* object = nullptr;
  };

  size_t home(int64_t id) const {
    // Row ids count up, so a multiplicative hash spreads runs of them over the whole array.
    return static_cast<size_t>((static_cast<uint64_t>(id) * 0x9E3779B97F4A7C15ULL) >> shift_);
  }
  size_t next(size_t i) const { return (i + 1) & (slots_.size() - 1); }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    const size_t size = old.empty() ? 64 : old.size() * 2;
    slots_.assign(size, Slot{});
    shift_ = 64;
    for (size_t s = size; s > 1; s >>= 1) --shift_;
    count_ = 0;
    for (const Slot& s : old)
      if (s.object) insert(s.id, s.object);
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
  unsigned shift_ = 64;
};

}  // namespace store::detail
