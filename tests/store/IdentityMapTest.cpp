// The map of live objects by row id: after any mix of inserts and removals (removals shift later
// entries back into the hole, wrapping round the end of the array), every id still maps to its
// object and no removed one is found.
#include "platform/store/IdentityMap.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

using store::Object;
using store::detail::IdentityMap;

// Distinct addresses stand for objects; the map never reads through them.
Object* stand(int64_t id) { return reinterpret_cast<Object*>(static_cast<uintptr_t>(0x1000 + id * 16)); }

TEST(IdentityMap, AgreesWithAPlainMapThroughInsertsAndRemovals) {
  std::mt19937_64 random(7);
  for (const int64_t span : {40, 300, 5000}) {
    SCOPED_TRACE(span);
    IdentityMap live;
    std::map<int64_t, Object*> expected;
    for (int step = 0; step < 20000; ++step) {
      const int64_t id = 1 + static_cast<int64_t>(random() % static_cast<uint64_t>(span));
      if (random() % 3 == 0) {
        live.erase(id, stand(id));
        expected.erase(id);
      } else {
        live.insert(id, stand(id));
        expected[id] = stand(id);
      }
    }
    EXPECT_EQ(live.size(), expected.size());
    for (int64_t id = 1; id <= span; ++id) {
      const auto it = expected.find(id);
      EXPECT_EQ(live.find(id), it == expected.end() ? nullptr : it->second) << id;
    }
    size_t seen = 0;
    live.forEach([&](int64_t id, Object* object) {
      ++seen;
      EXPECT_EQ(expected[id], object);
    });
    EXPECT_EQ(seen, expected.size());
  }
}

TEST(IdentityMap, AnEndingObjectLeavesTheOneNowUnderItsId) {
  IdentityMap live;
  live.insert(5, stand(5));
  live.insert(5, stand(6));
  live.erase(5, stand(5));
  EXPECT_EQ(live.find(5), stand(6));
  live.erase(5, stand(6));
  EXPECT_EQ(live.find(5), nullptr);
  EXPECT_EQ(live.size(), 0u);
}

}  // namespace
