/*
 * Checks that an engine loads a one-object scene and finds the object by name.
 */
#include <gtest/gtest.h>

#include "test_support.h"

namespace tb {
TEST(EngineSmoke, LoadsAnEmptyScene) {
  testing::TestEngine t;
  t.Load("Empty", R"({"objects": [{"name": "A"}]})");
  EXPECT_NE(t.engine.Find("A"), nullptr);
}
}  // namespace tb
