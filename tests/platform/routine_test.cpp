/*
 * Checks coroutine routines and delayed calls against the engine's own clock, which the tests move
 * with Frame and Advance. Sequencer's routines leave a named mark with the time at each step, and
 * At() looks the marks up. The fixture puts its Sequencer on a child object, so that hiding the
 * parent is covered as well. The delayed calls go through ProbeTicker's named operations, and the
 * last test records the order of phases within frames.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "probes.h"
#include "test_support.h"

namespace tb::testing {
namespace {

// Runs its routines on demand and records the clock at each step.
class Sequencer : public Component {
 public:
  std::vector<std::pair<std::string, double>> marks;
  void Mark(const std::string& what) { marks.emplace_back(what, Now()); }

  // Takes its parameters by value because the coroutine outlives the call that made it; references
  // to the caller's temporaries would dangle after the first wait. Steps("a", {2.0, 3.0}) started
  // at time 0 marks a:0 at once, a:1 at 2 and a:2 at 5.
  Routine Steps(std::string name, std::vector<double> waits) {
    Mark(name + ":0");
    for (size_t i = 0; i < waits.size(); ++i) {
      co_await Wait(waits[i]);
      Mark(name + ":" + std::to_string(i + 1));
    }
  }
  Routine Many(int count, double each) {
    for (int i = 0; i < count; ++i) co_await Wait(each);
    Mark("done");
  }
  Routine Throws() {
    co_await Wait(1.0);
    throw std::runtime_error("routine failed");
  }
  // Hides its object while it is itself running. The code up to the next wait still runs, so
  // "after hide" is marked and "never" is not.
  Routine HidesItself() {
    co_await Wait(0.5);
    Object().Hide();
    Mark("after hide");
    co_await Wait(0.5);
    Mark("never");
  }
};

class Routines : public ::testing::Test {
 protected:
  void SetUp() override {
    t.Load("S", R"({"objects": [{"name": "Host", "children": [{"name": "Child"}]}]})");
    seq = &t.Obj("Host/Child").AddComponent<Sequencer>();
  }
  // Time of the first mark with this name, or -1 if there is none; the clock starts at 0, so -1
  // cannot be a real time.
  double At(const std::string& what) {
    for (auto& [w, time] : seq->marks)
      if (w == what) return time;
    return -1;
  }
  TestEngine t;
  Sequencer* seq = nullptr;
};

TEST_F(Routines, StartRunsToTheFirstWaitAndResumesAtExactDeadlines) {
  seq->StartRoutine(seq->Steps("a", {2.0, 3.0}));
  // No frame has run yet: starting the routine already ran it to its first wait.
  EXPECT_EQ(seq->marks.size(), 1u);
  t.engine.Advance(10.0);
  EXPECT_DOUBLE_EQ(At("a:1"), 2.0);
  EXPECT_DOUBLE_EQ(At("a:2"), 5.0);
  EXPECT_EQ(seq->RunningRoutines(), 0u);
}

TEST_F(Routines, DeadlinesDoNotDriftWithCoarseOrFineFrames) {
  // 1/60 and 1/7 have no exact binary form, 0.25 has. If every wait ended one 1/7 s frame late,
  // 180 waits would finish more than 25 seconds late.
  for (double frame : {1.0 / 60.0, 1.0 / 7.0, 0.25}) {
    EngineOptions o;
    o.frameSeconds = frame;
    TestEngine e(o);
    e.Load("S", R"({"objects": [{"name": "H"}]})");
    auto& s = e.Obj("H").AddComponent<Sequencer>();
    s.StartRoutine(s.Many(180, 1.0));
    e.engine.Advance(181.0);
    ASSERT_EQ(s.marks.size(), 1u) << frame;
    EXPECT_NEAR(s.marks[0].second, 180.0, 1e-9) << "frame " << frame;
  }
}

TEST_F(Routines, WaitZeroResumesOnTheNextFrame) {
  seq->StartRoutine(seq->Steps("z", {0.0, 0.0}));
  t.engine.Frame();
  EXPECT_EQ(seq->marks.size(), 2u);
  EXPECT_DOUBLE_EQ(At("z:1"), 0.0) << "the first frame runs at time 0";
  t.engine.Frame();
  EXPECT_EQ(seq->marks.size(), 3u);
  EXPECT_NEAR(At("z:2"), 1.0 / 60.0, 1e-12);
}

TEST_F(Routines, AWaitZeroStartedInsideAFrameWaitsForTheNextOne) {
  t.engine.Frame();
  // Started from a routine resumed in this frame: it must not resume in the same pass.
  struct Chain : Component {
    int steps = 0;
    Routine Go() {
      co_await Wait(0.1);
      ++steps;
      co_await Wait(0.0);
      ++steps;
    }
  };
  auto& c = t.Obj("Host").AddComponent<Chain>();
  c.StartRoutine(c.Go());
  // Stops at the first frame that resumes the routine, about six frames for 0.1 s; the 60 only
  // bounds the loop. A count of 1 here shows that the zero wait did not resume in the same pass.
  for (int i = 0; i < 60 && c.steps == 0; ++i) t.engine.Frame();
  EXPECT_EQ(c.steps, 1);
  t.engine.Frame();
  EXPECT_EQ(c.steps, 2);
}

TEST_F(Routines, SeveralRoutinesInterleaveInDeadlineOrder) {
  seq->StartRoutine(seq->Steps("slow", {1.5}));
  seq->StartRoutine(seq->Steps("fast", {0.5, 0.5}));
  t.engine.Advance(2.0);
  std::vector<std::string> order;
  for (auto& [w, time] : seq->marks) order.push_back(w);
  // "slow" was started first, yet its deadline of 1.5 comes after those of "fast" at 0.5 and 1.0.
  EXPECT_EQ(order, (std::vector<std::string>{"slow:0", "fast:0", "fast:1", "fast:2", "slow:1"}));
}

TEST_F(Routines, HidingTheObjectOrAParentEndsItsRoutines) {
  seq->StartRoutine(seq->Steps("a", {1.0}));
  t.Obj("Host").Hide();
  // The routine is gone as soon as the parent is hidden, without a frame, and showing the parent
  // again does not bring it back.
  EXPECT_EQ(seq->RunningRoutines(), 0u);
  t.Obj("Host").Show();
  t.engine.Advance(2.0);
  EXPECT_EQ(At("a:1"), -1);
}

TEST_F(Routines, ARoutineThatHidesItsOwnObjectEndsAtItsNextWait) {
  seq->StartRoutine(seq->HidesItself());
  t.engine.Advance(2.0);
  EXPECT_NEAR(At("after hide"), 0.5, 1e-9);
  EXPECT_EQ(At("never"), -1);
  EXPECT_EQ(seq->RunningRoutines(), 0u);
}

TEST_F(Routines, ASceneLoadEndsTheOldScenesRoutines) {
  t.engine.AddSceneSource("Next", R"({"objects": [{"name": "N"}]})");
  seq->StartRoutine(seq->Steps("a", {1.0}));
  t.engine.LoadScene("Next");
  t.engine.Advance(2.0);
  // Asks the engine and not `seq`, whose object belonged to the scene just replaced.
  EXPECT_EQ(t.engine.Routines().LiveRoutines(), 0u);
}

TEST_F(Routines, AnExceptionEndsOnlyThatRoutineAndIsLogged) {
  seq->StartRoutine(seq->Throws());
  seq->StartRoutine(seq->Steps("b", {2.0}));
  t.engine.Advance(3.0);
  EXPECT_DOUBLE_EQ(At("b:1"), 2.0);
  bool logged = false;
  for (const auto& l : t.engine.Log().Lines())
    if (l.level == LogLevel::Error && l.text.find("routine failed") != std::string::npos) logged = true;
  EXPECT_TRUE(logged);
}

TEST_F(Routines, ARoutineCannotStartOnAnInactiveObject) {
  t.Obj("Host").Hide();
  seq->StartRoutine(seq->Steps("x", {1.0}));
  // Not even "x:0" is marked, so the body never began.
  EXPECT_TRUE(seq->marks.empty());
}

TEST(DelayedCalls, RunOnceByNameAtTheirTimeAndEndWhenTheObjectIsDestroyed) {
  TestEngine t;
  t.Load("S", R"({"objects": [{"name": "A", "components": [{"type": "ProbeTicker"}]},
                             {"name": "B", "components": [{"type": "ProbeTicker"}]}]})");
  auto& a = t.Get<ProbeTicker>("A");
  auto& b = t.Get<ProbeTicker>("B");
  a.Invoke("Tick", 2.0);
  b.Invoke("Tick", 2.0);
  // `b` must not be used from here on; only `a` is read below.
  t.engine.Destroy(t.Obj("B"));
  t.engine.Advance(5.0);
  EXPECT_EQ(a.ticks, 1);
  ASSERT_EQ(a.times.size(), 1u);
  EXPECT_DOUBLE_EQ(a.times[0], 2.0);
}

TEST(DelayedCalls, KeepRunningWhileTheObjectIsHidden) {
  TestEngine t;
  t.Load("S", R"({"objects": [{"name": "A", "components": [{"type": "ProbeTicker"}]}]})");
  auto& a = t.Get<ProbeTicker>("A");
  a.Invoke("Tick", 1.0);
  t.Obj("A").Hide();
  t.engine.Advance(2.0);
  // Unlike a routine, a delayed call survives the hiding of its object.
  EXPECT_EQ(a.ticks, 1);
}

TEST(DelayedCalls, AnUnknownOperationIsLoggedAsAnError) {
  TestEngine t;
  t.Load("S", R"({"objects": [{"name": "A", "components": [{"type": "ProbeTicker"}]}]})");
  t.Get<ProbeTicker>("A").Invoke("NoSuchThing", 0.5);
  // Runs past the 0.5 s delay, so the error may be logged at the request or when the call falls
  // due.
  t.engine.Advance(1.0);
  ASSERT_FALSE(t.engine.Log().Lines().empty());
  EXPECT_EQ(t.engine.Log().Lines().back().level, LogLevel::Error);
}

TEST(FrameOrder, StartsRunBeforeInputAndRoutinesAndLoadsComeLast) {
  // A component that records which phase of the frame it saw.
  struct Phases : Component {
    std::vector<std::string>* log;
    void Start() override {
      log->push_back("start");
      StartRoutine(Later());
    }
    Routine Later() {
      co_await Wait(0.0);
      log->push_back("routine");
      // Only asks for the load: the next line still records "S", and the old scene is unloaded
      // after the routine has returned.
      LoadScene("Next");
      log->push_back(CurrentEngine().SceneName());
    }
    void OnDisable() override { log->push_back("unload"); }
  };
  TestEngine t;
  t.engine.AddSceneSource("Next", R"({"objects": [{"name": "N"}]})");
  t.Load("S", R"({"objects": [{"name": "A"}]})");
  std::vector<std::string> log;
  auto& p = t.Obj("A").AddComponent<Phases>();
  // Must be set before the first frame, because Start already writes through it. `log` is
  // destroyed before the engine, which is fine only because the second frame has unloaded this
  // component by then.
  p.log = &log;
  t.engine.Frame();
  t.engine.Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"start", "routine", "S", "unload"}));
  EXPECT_EQ(t.engine.SceneName(), "Next");
}

}  // namespace
}  // namespace tb::testing
