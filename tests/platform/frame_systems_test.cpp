#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

namespace tb::testing {
namespace {

// Writes its name when advanced and runs `then` once, from inside the pass.
struct Named : FrameSystem {
  Named(std::string n, std::vector<std::string>& log) : name(std::move(n)), log(log) {}
  void Advance(double, double) override {
    log.push_back(name);
    if (auto f = std::exchange(then, nullptr)) f();
  }
  std::string name;
  std::vector<std::string>& log;
  std::function<void()> then;
};

TEST(FrameSystems, OneRemovedDuringThePassIsNotAdvancedAndOneAddedStartsNextFrame) {
  TestEngine t;
  std::vector<std::string> log;
  Named a("a", log), b("b", log), c("c", log), d("d", log);
  t.engine.AddSystem(&a);
  t.engine.AddSystem(&b);
  t.engine.AddSystem(&c);
  a.then = [&] {
    t.engine.RemoveSystem(&b);
    t.engine.AddSystem(&d);
  };
  t.engine.Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
  log.clear();
  t.engine.Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "d"}));
  // A system that removes itself while it is advanced, and then the one after it.
  c.then = [&] {
    t.engine.RemoveSystem(&c);
    t.engine.RemoveSystem(&d);
  };
  log.clear();
  t.engine.Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
  log.clear();
  t.engine.Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  t.engine.RemoveSystem(&a);
}

}  // namespace
}  // namespace tb::testing
