/*
 * Runs a real RunLoop over a backend whose drawing costs are set by a table, and checks the JSON
 * that FrameStats makes of it. Present advances two fake clocks, FrameStats reads them through the
 * callbacks it was given, and the loop reports to it through its frameStats pointer. Timings are
 * therefore exact and do not depend on the machine.
 */
#include "platform/frame_stats.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/backend.h"
#include "platform/run_loop.h"
#include "test_support.h"

namespace tb::testing {
namespace {

// Each frame's drawing costs what the table says (1 ms otherwise) on a fake CPU clock, twice that
// on a fake wall clock; the frame before `loadAt` asks for scene B.
class CostlyBackend : public Backend {
 public:
  explicit CostlyBackend(Engine& e) : engine(e) {}
  void Present() override {
    const auto it = costMs.find(frame);
    const double ms = it == costMs.end() ? 1.0 : it->second;
    cpu += ms / 1000.0;
    wall += 2.0 * ms / 1000.0;
    if (frame + 1 == loadAt) engine.LoadScene("B");
    ++frame;
  }
  Engine& engine;
  std::map<int, double> costMs;
  // Zero means no scene change, because frame + 1 is at least 1 in Present.
  int loadAt = 0;
  int frame = 0;
  double cpu = 0.0, wall = 0.0;
};

TEST(FrameStats, SumsUpEveryFrameAndNamesTheSlowestWithTheirSceneAndTheFramesSinceItsChange) {
  TestEngine t;
  t.engine.AddSceneSource("B", R"({"objects": [{"name": "Other"}]})");
  t.Load("A", R"({"objects": [{"name": "First"}]})");
  CostlyBackend b(t.engine);
  // Frames 2, 70 and 95 are slow and the other 97 cost 1 ms. Sorted, the 99th of 100 values is 25,
  // which is the p99 expected below.
  b.costMs = {{2, 30.0}, {70, 20.0}, {95, 25.0}};
  b.loadAt = 50;
  // The callbacks hold b by reference, so b must be declared before stats and outlive it.
  FrameStats stats([&] { return b.cpu; }, [&] { return b.wall; });
  RunLoop loop(t.engine, b);
  loop.frameStats = &stats;
  loop.stopAt = 100 * t.engine.FrameSeconds();
  loop.Run();

  const nlohmann::json s = stats.Summary(3);
  EXPECT_EQ(s["frames"], 100);
  EXPECT_EQ(s["sceneChanges"], 2) << "the first scene counts from the first frame";
  EXPECT_EQ(s["cpuMs"], (nlohmann::json{{"max", 30.0}, {"p99", 25.0}, {"median", 1.0}}));
  EXPECT_EQ(s["wallMs"]["max"], 60.0);
  // Frames 0-39 of A and 50-89 of B: frame 95 is B's 45th, past its change.
  EXPECT_EQ(s["atSceneChanges"]["frames"], 2 * FrameStats::kSceneChangeFrames);
  EXPECT_EQ(s["atSceneChanges"]["cpuMs"]["max"], 30.0);
  EXPECT_EQ(s["atSceneChanges"]["cpuMs"]["median"], 1.0);
  struct Slow {
    int frame;
    std::string scene;
    int since;
    double cpuMs;
  };
  // B is requested while frame 49 is presented and counts from frame 50, so frame 95 is 45 frames
  // after the change and frame 70 is 20 after it.
  const Slow slowest[] = {{2, "A", 2, 30.0}, {95, "B", 45, 25.0}, {70, "B", 20, 20.0}};
  ASSERT_EQ(s["slowestCpu"].size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const nlohmann::json& f = s["slowestCpu"][i];
    SCOPED_TRACE(f.dump());
    EXPECT_EQ(f["frame"], slowest[i].frame);
    EXPECT_EQ(f["scene"], slowest[i].scene);
    EXPECT_EQ(f["framesSinceSceneChange"], slowest[i].since);
    EXPECT_EQ(f["cpuMs"], slowest[i].cpuMs);
    EXPECT_EQ(f["wallMs"], 2 * slowest[i].cpuMs);
    EXPECT_NEAR(f["t"].get<double>(), slowest[i].frame * t.engine.FrameSeconds(), 1e-3);
  }
  EXPECT_EQ(s["slowestWall"][0]["frame"], 2);
}

TEST(FrameStats, ARunWithNoFramesSumsUpToNothing) {
  const nlohmann::json s = FrameStats().Summary();
  EXPECT_EQ(s["frames"], 0);
  // s is const, and the const operator[] of nlohmann::json requires the key to exist. Summary
  // therefore has to write these entries even when there is nothing to put in them.
  EXPECT_TRUE(s["cpuMs"].empty());
  EXPECT_TRUE(s["slowestCpu"].empty());
}

}  // namespace
}  // namespace tb::testing
