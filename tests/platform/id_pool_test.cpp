/*
 * Takes one pool through acquire, release and reuse: a freed index comes back with another
 * generation, and that difference keeps the stale id dead.
 */
#include "platform/id_pool.h"

#include <gtest/gtest.h>

namespace tb {
namespace {

TEST(IdPool, AnIdKeptPastItsReleaseNeverNamesTheIndexsNextOwner) {
  IdPool pool;
  const IdPool::Id a = pool.Acquire();
  const IdPool::Id b = pool.Acquire();
  EXPECT_NE(a.index, b.index);
  EXPECT_TRUE(pool.IsLive(a));
  pool.Release(a.index);
  pool.Release(a.index);  // twice is harmless
  EXPECT_FALSE(pool.IsLive(a));
  const IdPool::Id again = pool.Acquire();
  EXPECT_EQ(again.index, a.index) << "a freed index is reused";
  EXPECT_NE(again.generation, a.generation);
  EXPECT_TRUE(pool.IsLive(again));
  EXPECT_FALSE(pool.IsLive(a)) << "the old id stays dead";
  EXPECT_FALSE(pool.IsLive(IdPool::Id{}));
  EXPECT_FALSE(pool.IsLive({99, 1}));
  // Three acquires but only two distinct indexes: the reuse did not grow the pool.
  EXPECT_EQ(pool.Capacity(), 2u);
}

}  // namespace
}  // namespace tb
