/*
 * Lets Monkey send events to small UI scenes and checks its report, once on a scene that behaves
 * and once for each of three components that break an invariant. Registered probe components
 * expose their damage as an op, Scene wires that op to a screen-wide button, and a tap by the
 * monkey triggers it. The report must then name the problem, the step and the scene, and the run
 * must end early.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/headless/monkey.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "test_support.h"

namespace tb::testing {
namespace {

// Components that break one invariant each when tapped, to show that the monkey notices.
class ProbeTimeTraveller : public Component {
 public:
  void Travel() {
    // The clock is moved before logging, so the log line is written at a time earlier than lines
    // already traced.
    GetEngine().SetNow(Now() - 5.0);
    LogInfo("five seconds ago");
  }
  // The op name given here is the string that a button's onClick entry uses to call the method.
  static void Describe(TypeBuilder<ProbeTimeTraveller>& t) { t.Op("Travel", &ProbeTimeTraveller::Travel); }
};
// Registration lets scene JSON create the component by its type name.
TB_REGISTER_COMPONENT(ProbeTimeTraveller);

class ProbeForgetter : public Component {
 public:
  // Drops its object's handle while the object stays in the tree.
  void Forget() { GetEngine().Unregister(Object()); }
  static void Describe(TypeBuilder<ProbeForgetter>& t) { t.Op("Forget", &ProbeForgetter::Forget); }
};
TB_REGISTER_COMPONENT(ProbeForgetter);

class ProbeScribbler : public Component {
 public:
  // Writes the preference file behind the store's back, with a number no int32 holds.
  void Scribble() {
    Prefs().SetInt("Taps", Prefs().GetInt("Taps") + 1);
    // Flushing comes before the overwrite; the other way round the store's own write would replace
    // the planted number.
    Prefs().Flush();
    // Opening the ofstream truncates the file, so it holds just this object. 4294967298 is 2^32 +
    // 2, which would become 2 if cut to 32 bits.
    std::ofstream(Prefs().File()) << R"({"Taps": 4294967298})";
  }
  static void Describe(TypeBuilder<ProbeScribbler>& t) { t.Op("Scribble", &ProbeScribbler::Scribble); }
};
TB_REGISTER_COMPONENT(ProbeScribbler);

// One big button over the whole screen that runs `op` of `component`, and a slider.
std::string Scene(const std::string& component, const std::string& op) {
  // The names are pasted into the JSON without escaping, so they must be plain identifiers. The
  // probe sits on Canvas/Big itself, the same object the click targets. Stretching with size [0,
  // 0] makes the button fill its canvas.
  return R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "fixedScale": 1}], "children": [
    {"name": "Big", "rect": {"stretch": true, "size": [0, 0]},
     "components": [{"type": "Image", "color": [1, 1, 1, 1]}, {"type": ")" + component + R"("},
                    {"type": "Button", "onClick": [{"target": "Canvas/Big", "component": ")" + component +
         R"(", "op": ")" + op + R"("}]}]},
    {"name": "Slider", "rect": {"pos": [0, 0], "size": [300, 40]},
     "components": [{"type": "Image", "color": [0, 0, 0, 1]}, {"type": "Slider"}]}]}]})";
}

TEST(Monkey, PlaysTheEventsItWasGivenKeepingEveryInvariantAndSaysWhatItDid) {
  TestEngine t;
  t.Load("Play", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "fixedScale": 1}], "children": [
    {"name": "Button", "rect": {"pos": [0, 100], "size": [200, 100]},
     "components": [{"type": "Image", "color": [1, 1, 1, 1]}, {"type": "Button"}]},
    {"name": "Slider", "rect": {"pos": [0, -100], "size": [300, 40]},
     "components": [{"type": "Image", "color": [0, 0, 0, 1]}, {"type": "Slider"}]}]}]})");
  Monkey monkey(t.engine, 7);
  const MonkeyReport r = monkey.Run(500);
  EXPECT_EQ(r.failure, "");
  EXPECT_EQ(r.events, 500u);
  // More frames than events means that at least one event took longer than a single frame.
  EXPECT_GT(r.frames, 500u);
  // Game time is counted in frames of 1/60 s, so 600 frames would be 10 seconds.
  EXPECT_DOUBLE_EQ(r.gameSeconds, static_cast<double>(r.frames) / 60.0);
  EXPECT_THAT(r.Summary(), ::testing::MatchesRegex("monkey: 500 events, " + std::to_string(r.frames) +
                                                   " frames, [0-9]+\\.[0-9] game seconds, 1 scenes visited, 0 error lines"));
  EXPECT_NE(t.Get<Slider>("Canvas/Slider").value, 0.0f) << "slider drags reach sliders";
}

// The component and op are put into the scene; problem is a piece of text the failure message must
// contain.
struct Breakage {
  const char* component;
  const char* op;
  const char* problem;
};

class MonkeyInvariants : public ::testing::TestWithParam<Breakage> {};

TEST_P(MonkeyInvariants, StopAtTheFirstBrokenOneWithTheStepThatBrokeIt) {
  TempDir dir("monkey");
  EngineOptions options;
  // The preference probe writes a real file, so the engine gets a folder of its own. dir is
  // declared before t and is removed after the engine has shut down.
  options.dataDir = dir.path;
  TestEngine t(options);
  t.Load("Broken", Scene(GetParam().component, GetParam().op));
  const MonkeyReport r = Monkey(t.engine, 3).Run(2000);
  EXPECT_NE(r.failure.find(GetParam().problem), std::string::npos) << r.failure;
  // rfind with position 0 can match at the start only, so this checks a prefix.
  EXPECT_EQ(r.failure.rfind("step ", 0), 0u) << r.failure;
  EXPECT_NE(r.failure.find("scene \"Broken\", after "), std::string::npos) << r.failure;
  EXPECT_LT(r.events, 2000u) << "it stops there";
}

// The last argument names each case after its component, which works because those names are
// unique and alphanumeric, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, MonkeyInvariants,
    ::testing::Values(Breakage{"ProbeTimeTraveller", "Travel", "the trace's clock went back"},
                      Breakage{"ProbeForgetter", "Forget", "the object \"Canvas/Big\" is in the tree but its handle is dead"},
                      Breakage{"ProbeScribbler", "Scribble", "the preference file holds \"Taps\": 4294967298"}),
    [](const ::testing::TestParamInfo<Breakage>& info) { return std::string(info.param.component); });

}  // namespace
}  // namespace tb::testing
