/*
 * Takes small scenes through loading, showing, hiding, destroying and replacing, and compares the
 * component hooks that ran, in order, with an expected list. ProbeHooks components add lines such
 * as "A.Awake" to the log behind HookLog(). That log is no member of the fixture, so SetUp empties
 * it, and tests clear it again after their preparation to keep only the step they judge. Whether
 * Frame() is called before a check matters: some hooks run inside the call that causes them,
 * others wait for a frame.
 */
#include <gtest/gtest.h>

#include "probes.h"
#include "test_support.h"

namespace tb::testing {
namespace {

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { HookLog().clear(); }
  TestEngine t;
};

// Hidden is off by its own flag; Inner is on by its own but inactive through Hidden. After a load
// only A, B and C are therefore active.
constexpr const char* kTree = R"({"objects": [
  {"name": "A", "components": [{"type": "ProbeHooks"}], "children": [
    {"name": "B", "components": [{"type": "ProbeHooks"}]},
    {"name": "Hidden", "shown": false, "components": [{"type": "ProbeHooks"}], "children": [
      {"name": "Inner", "components": [{"type": "ProbeHooks"}]}]}]},
  {"name": "C", "components": [{"type": "ProbeHooks"}]}]})";

TEST_F(Lifecycle, ActiveObjectsAwakeAndEnableInTreeOrderAndStartInTheNextFrame) {
  t.Load("S", kTree);
  // Each object gets its Awake and OnEnable as a pair before the walk goes on, so A.OnEnable comes
  // before B.Awake.
  EXPECT_EQ(HookLog(), (std::vector<std::string>{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "C.Awake", "C.OnEnable"}));
  HookLog().clear();
  t.engine.Frame();
  EXPECT_EQ(HookLog(), (std::vector<std::string>{"A.Start", "B.Start", "C.Start"}));
  t.engine.Frame();
  // The log is not cleared between the two frames, so a size of 3 means the second one added
  // nothing.
  EXPECT_EQ(HookLog().size(), 3u) << "Start runs once";
}

TEST_F(Lifecycle, AnObjectInsideAHiddenParentIsCreatedWhenFirstShown) {
  t.Load("S", kTree);
  t.engine.Frame();
  HookLog().clear();
  t.Obj("A/Hidden").Show();
  // These hooks have run by the time Show() returns; no frame is needed for them.
  EXPECT_EQ(HookLog(), (std::vector<std::string>{"Hidden.Awake", "Hidden.OnEnable", "Inner.Awake", "Inner.OnEnable"}));
  HookLog().clear();
  t.engine.Frame();
  EXPECT_EQ(HookLog(), (std::vector<std::string>{"Hidden.Start", "Inner.Start"}));
}

TEST_F(Lifecycle, HidingDisablesChildrenBeforeParentAndShowingAgainDoesNotAwakeAgain) {
  t.Load("S", kTree);
  t.engine.Frame();
  HookLog().clear();
  t.Obj("A").Hide();
  EXPECT_EQ(HookLog(), (std::vector<std::string>{"B.OnDisable", "A.OnDisable"}));
  HookLog().clear();
  t.Obj("A").Show();
  t.engine.Frame();
  // Start is missing too, although a frame ran: A and B had theirs before. Hidden and Inner stay
  // out because Hidden's own flag is still false.
  EXPECT_EQ(HookLog(), (std::vector<std::string>{"A.OnEnable", "B.OnEnable"}));
}

TEST_F(Lifecycle, OwnShownFlagIsKeptWhileAParentIsHidden) {
  t.Load("S", kTree);
  SceneObject& b = t.Obj("A/B");
  t.Obj("A").Hide();
  EXPECT_TRUE(b.Shown());
  EXPECT_FALSE(b.ActiveInHierarchy());
  // B is already inactive through A, so this changes only its own flag, which decides once A is
  // back.
  b.Hide();
  t.Obj("A").Show();
  EXPECT_FALSE(b.Shown());
  EXPECT_FALSE(b.ActiveInHierarchy());
}

TEST_F(Lifecycle, SwitchingAComponentOffAndOnRunsDisableAndEnable) {
  t.Load("S", kTree);
  auto& hooks = t.Get<ProbeHooks>("C");
  HookLog().clear();
  hooks.SetEnabled(false);
  hooks.SetEnabled(true);
  EXPECT_EQ(HookLog(), (std::vector<std::string>{"C.OnDisable", "C.OnEnable"}));
}

TEST_F(Lifecycle, ShownChangesAreTracedWithTheirPaths) {
  t.Load("S", kTree);
  t.Obj("A/B").Hide();
  auto shown = t.engine.Trace().Of("shown");
  // The trace is not cleared after the load, so a count of one also shows that loading writes no
  // "shown" line.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["shown"], "A/B");
  EXPECT_EQ(shown[0]["value"], false);
}

TEST_F(Lifecycle, ASceneLoadDisablesTheOldSceneAndCreatesTheNewOne) {
  t.engine.AddSceneSource("Next", R"({"objects": [{"name": "N", "components": [{"type": "ProbeHooks"}]}]})");
  t.Load("S", kTree);
  t.engine.Frame();
  HookLog().clear();
  t.engine.LoadScene("Next");
  EXPECT_TRUE(HookLog().empty()) << "the load waits for the end of the frame";
  t.engine.Frame();
  // The old scene is disabled in the reverse of its creation order, and completely before the new
  // one's first hook. N.Start is not due yet.
  EXPECT_EQ(HookLog(), (std::vector<std::string>{"C.OnDisable", "B.OnDisable", "A.OnDisable", "N.Awake", "N.OnEnable"}));
  EXPECT_EQ(t.engine.SceneName(), "Next");
  EXPECT_EQ(t.engine.Find("A"), nullptr);
  ASSERT_EQ(t.engine.Trace().Of("scene").back()["scene"], "Next");
}

TEST_F(Lifecycle, HandlesTestFalseOnceTheirSceneIsUnloaded) {
  t.engine.AddSceneSource("Next", R"({"objects": [{"name": "N"}]})");
  t.Load("S", kTree);
  ObjectRef a(t.Obj("A"));
  Ref<ProbeHooks> hooks(t.Get<ProbeHooks>("C"));
  EXPECT_TRUE(a);
  // This load swaps the scenes within the call, so the handles can be checked without a frame.
  t.engine.LoadSceneNow("Next");
  EXPECT_FALSE(a);
  EXPECT_FALSE(hooks);
  EXPECT_EQ(hooks.Get(), nullptr);
  // A new object in the old slot is not mistaken for the old one.
  t.engine.SceneRoot().CreateChild("Fresh");
  EXPECT_FALSE(a);
}

TEST_F(Lifecycle, PersistentObjectsSurviveLoadsAndArePrefixed) {
  t.engine.AddSceneSource("Next", R"({"objects": [{"name": "N"}]})");
  t.Load("S", kTree);
  SceneObject& c = t.Obj("C");
  t.engine.DontDestroyOnLoad(c);
  ObjectRef ref(c);
  HookLog().clear();
  t.engine.LoadSceneNow("Next");
  EXPECT_TRUE(ref);
  EXPECT_EQ(ref->Path(), "~/C");
  // The very same object, not a copy: the reference taken before the load stays usable.
  EXPECT_EQ(t.engine.Find("~/C"), &c);
  EXPECT_TRUE(c.ActiveInHierarchy());
  // rfind with position 0 matches only at the start of a line, so any hook of C fails here: the
  // load must neither disable it nor awake it again.
  for (const auto& line : HookLog()) EXPECT_EQ(line.rfind("C.", 0), std::string::npos) << line;
}

TEST_F(Lifecycle, DestroyDeactivatesAtOnceAndTwiceIsHarmless) {
  t.Load("S", kTree);
  SceneObject& a = t.Obj("A");
  ObjectRef ref(a);
  HookLog().clear();
  t.engine.Destroy(a);
  t.engine.Destroy(a);
  EXPECT_FALSE(ref);
  // Hidden and Inner were never enabled, so they have no OnDisable to run, and the second Destroy
  // adds no line.
  EXPECT_EQ(HookLog(), (std::vector<std::string>{"B.OnDisable", "A.OnDisable"}));
  t.engine.Frame();
  EXPECT_EQ(t.engine.Find("A"), nullptr);
}

TEST_F(Lifecycle, ObjectsDestroyedBeforeTheirFirstFrameNeverStartAndTheOthersStillDo) {
  t.Load("S", kTree);
  t.Obj("A/Hidden").Show();
  // All four objects under and including A have been awakened and still wait for their Start at
  // this point.
  t.engine.Destroy(t.Obj("A"));
  HookLog().clear();
  t.engine.Frame();
  EXPECT_EQ(HookLog(), (std::vector<std::string>{"C.Start"}));
  // A scene replaced at once is freed before any frame ran: none of its components starts.
  t.Load("S", kTree);
  t.Load("Next", R"({"objects": [{"name": "D", "components": [{"type": "ProbeHooks"}]}]})");
  HookLog().clear();
  t.engine.Frame();
  EXPECT_EQ(HookLog(), (std::vector<std::string>{"D.Start"}));
}

TEST_F(Lifecycle, SiblingsDestroyedInOneFrameLeaveTheOthersInTheirOrder) {
  t.Load("S", R"({"objects": [{"name": "Row", "children": [
    {"name": "K0"}, {"name": "K1"}, {"name": "K2", "children": [{"name": "Leaf"}]}, {"name": "K3"},
    {"name": "K4"}, {"name": "K5"}]}]})");
  // A child goes before its parent, and siblings go out of their order.
  t.engine.Destroy(t.Obj("Row/K2/Leaf"));
  t.engine.Destroy(t.Obj("Row/K5"));
  t.engine.Destroy(t.Obj("Row/K2"));
  t.engine.Destroy(t.Obj("Row/K0"));
  t.engine.Frame();
  std::vector<std::string> left;
  for (const auto& child : t.Obj("Row").Children()) left.push_back(child->Name());
  EXPECT_EQ(left, (std::vector<std::string>{"K1", "K3", "K4"}));
}

TEST_F(Lifecycle, AnExceptionInAHookIsLoggedAndTheFrameGoesOn) {
  t.Load("S", R"({"objects": [{"name": "T", "components": [{"type": "ProbeTicker"}]}]})");
  auto& ticker = t.Get<ProbeTicker>("T");
  CallOpGuarded(ticker, "Boom");
  // Reached only if the guarded call before it returned normally; the single tick shows that the
  // component still works.
  CallOpGuarded(ticker, "Tick");
  EXPECT_EQ(ticker.ticks, 1);
  ASSERT_FALSE(t.engine.Log().Lines().empty());
  // The log may hold other lines, so all are searched. The match is in lower case: the op name
  // "Boom" alone would not satisfy it.
  bool found = false;
  for (const auto& l : t.engine.Log().Lines())
    if (l.level == LogLevel::Error && l.text.find("boom") != std::string::npos) found = true;
  EXPECT_TRUE(found);
}

TEST(Process, EachEngineIsAFreshProcessForClassWideState) {
  // The static object outlives both engines, so what changes between them is the value it gives,
  // not the object.
  static ProcessLocal<int> counter{7};
  {
    Engine a;
    EXPECT_EQ(*counter, 7);
    *counter = 42;
    EXPECT_EQ(*counter, 42);
  }
  // The first engine was destroyed at the end of the block above, and its 42 must not reach this
  // one.
  Engine b;
  EXPECT_EQ(*counter, 7);
}

}  // namespace
}  // namespace tb::testing
