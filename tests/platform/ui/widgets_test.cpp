/*
 * Drives buttons, toggles, sliders and input fields with pointer input sent through whole engine
 * frames, and also through direct calls on the widgets. Click and change bindings point at a
 * counter object in the same scene, so a test sees how often a widget notified by reading one
 * number. The slider tests share one scene whose track is 200 pixels wide, which makes pointer
 * positions easy to turn into values. The input field tests cover focus, the choice of the field
 * that keys go to, and editing of multi-byte text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "pointer_rig.h"

namespace tb::testing {
namespace {

// The fields come in by value, so adding the type leaves the caller's Json alone.
Json Comp(const std::string& type, Json fields = Json::object()) {
  fields["type"] = type;
  return fields;
}

// The target is a fixed path, so a scene that uses this binding needs the object WithCounter adds
// directly under the canvas.
Json BumpCounter() { return Json::array({{{"target", "Canvas/Counter"}, {"component", "BindingCounter"}, {"op", "Bump"}}}); }

Json WithCounter(Json objects) {
  // A group has no picture, so the counter takes no touches from the widgets under test.
  objects.push_back(Group("Counter", {0, 0}, {1, 1}, Json::array({Comp("BindingCounter")})));
  return objects;
}

TEST(Widgets, AButtonTapRunsItsClickBindingsOnlyWhileInteractable) {
  struct Case {
    const char* label;
    bool interactable;
    Json group;  // on the button's holder
    int clicks;
  };
  // The last two cases differ just in whether the group is enabled: a switched-off group has no
  // say, so the button's own flag decides and the click counts.
  const Case cases[] = {
      {"interactable", true, Json(), 1},
      {"not interactable", false, Json(), 0},
      {"under a group that is not interactable", true, Comp("CanvasGroup", {{"interactable", false}}), 0},
      {"under a switched-off group that is not interactable", true,
       Comp("CanvasGroup", {{"interactable", false}, {"enabled", false}}), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The holder covers the whole screen but has no picture, so the tap goes to the button.
    Json holder = Group("Holder", {0, 0}, {540, 960});
    // A default Json is null and stands for a case without a group.
    if (!c.group.is_null()) holder["components"].push_back(c.group);
    holder["children"].push_back(
        Box("Play", {100, 100}, {200, 100},
            Json::array({Comp("Button", {{"interactable", c.interactable}, {"onClick", BumpCounter()}})})));
    PointerRig rig(WithCounter(Json::array({holder})));
    rig.Tap(rig.At("Canvas/Holder/Play"));
    EXPECT_EQ(rig.t.Get<BindingCounter>("Canvas/Counter").count, c.clicks);
  }
}

TEST(Widgets, AToggleTapFlipsItShowsItsGraphicWhileOnAndRunsItsBindingsOnEachChange) {
  PointerRig rig(WithCounter(Json::array(
      {Box("Music", {100, 100}, {100, 100},
           Json::array({Comp("Toggle", {{"isOn", true}, {"graphic", "Canvas/Music/Check"}, {"onValueChanged", BumpCounter()}})}),
           Json::array({Group("Check", {0, 0}, {50, 50})}))})));
  auto& toggle = rig.t.Get<Toggle>("Canvas/Music");
  SceneObject& check = rig.t.Obj("Canvas/Music/Check");
  // A reference, not a copy: the checks below read the live count after each tap.
  const int& changes = rig.t.Get<BindingCounter>("Canvas/Counter").count;
  EXPECT_TRUE(check.Shown());

  rig.Tap(rig.At("Canvas/Music"));
  EXPECT_FALSE(toggle.IsOn());
  EXPECT_FALSE(check.Shown());
  EXPECT_EQ(changes, 1);

  rig.Tap(rig.At("Canvas/Music"));
  EXPECT_TRUE(toggle.IsOn());
  EXPECT_TRUE(check.Shown());
  EXPECT_EQ(changes, 2);

  // Setting the value it already has is no change.
  toggle.SetIsOn(true);
  EXPECT_EQ(changes, 2);
}

TEST(Widgets, AToggleShowsItsGraphicFromTheStartWhenOff) {
  // No tap and no binding here: the graphic must follow the loaded value by the time the rig has
  // run its first frame.
  PointerRig rig(Json::array({Box("Music", {100, 100}, {100, 100},
                                  Json::array({Comp("Toggle", {{"isOn", false}, {"graphic", "Canvas/Music/Check"}})}),
                                  Json::array({Group("Check", {0, 0}, {50, 50})}))}));
  EXPECT_FALSE(rig.t.Obj("Canvas/Music/Check").Shown());
}

// A slider 200 pixels wide from x = 100 to 300 at scale 1, with a handle and a fill.
Json SliderScene(float value = 0.0f) {
  // The track is a Box, so its picture takes the press; handle and fill have none. The fill
  // stretches over the track, and the handle is centred on it until the slider places them.
  return WithCounter(Json::array({Box(
      "Volume", {100, 400}, {200, 40},
      Json::array({Comp("Slider", {{"value", value},
                                   {"handle", "Canvas/Volume/Handle"},
                                   {"fill", "Canvas/Volume/Fill"},
                                   {"onValueChanged", BumpCounter()}})}),
      Json::array({Json{{"name", "Fill"}, {"rect", {{"stretch", true}, {"size", {0, 0}}}}},
                   Json{{"name", "Handle"}, {"rect", {{"size", {20, 40}}}}}}))}));
}

TEST(Widgets, ASliderFollowsThePointerAlongItsRectClampedAndRunsItsBindingsOnEveryChange) {
  PointerRig rig(SliderScene());
  auto& slider = rig.t.Get<Slider>("Canvas/Volume");
  const int& changes = rig.t.Get<BindingCounter>("Canvas/Counter").count;
  const float y = rig.At("Canvas/Volume").y;

  rig.Down({150, y});
  // The press alone sets the value, before any drag: (150 - 100) / 200 = 0.25.
  EXPECT_FLOAT_EQ(slider.Value(), 0.25f);
  EXPECT_EQ(changes, 1);

  struct Step {
    float x;
    float value;
    int changes;
  };
  // Past the threshold the drag moves the value; beyond the ends it stays clamped.
  const Step steps[] = {{200, 0.5f, 2}, {250, 0.75f, 3}, {400, 1.0f, 4}, {500, 1.0f, 4}, {0, 0.0f, 5}, {-50, 0.0f, 5},
                        {200, 0.5f, 6}};
  // The steps build on one another, as the count adds up. At x = 400 the raw value 1.5 is clamped
  // to 1 and counts as a change; at 500 it is clamped to 1 again, so the count stays at 4.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.x);
    rig.Move({s.x, y});
    EXPECT_FLOAT_EQ(slider.Value(), s.value);
    EXPECT_EQ(changes, s.changes);
  }
  rig.Up({200, y});
  // The release is at the place of the last move, so it must not notify again.
  EXPECT_EQ(changes, 6);
}

TEST(Widgets, ASliderCutMidDragKeepsTheLastValueItReported) {
  PointerRig rig(SliderScene());
  auto& slider = rig.t.Get<Slider>("Canvas/Volume");
  const int& changes = rig.t.Get<BindingCounter>("Canvas/Counter").count;
  const float y = rig.At("Canvas/Volume").y;
  rig.Down({150, y});
  rig.Move({250, y});
  ASSERT_FLOAT_EQ(slider.Value(), 0.75f);
  // One change from the press at 150 and one from the move to 250.
  ASSERT_EQ(changes, 2);

  // A full-screen ad opens; the finger slides on under it and lifts after it closed.
  rig.t.engine.SetPaused(true);
  // Followed, this move would give 0, and the one to 120 after the pause 0.1. Neither may arrive,
  // since the pause ended the drag for good and resuming does not pick it up again.
  rig.Move({100, y});
  rig.t.engine.SetPaused(false);
  rig.Move({120, y});
  rig.Up({120, y});
  EXPECT_FLOAT_EQ(slider.Value(), 0.75f);
  EXPECT_EQ(changes, 2);
}

TEST(Widgets, SettingASliderClampsItAndPlacesItsHandleAndFill) {
  PointerRig rig(SliderScene());
  auto& slider = rig.t.Get<Slider>("Canvas/Volume");
  const int& changes = rig.t.Get<BindingCounter>("Canvas/Counter").count;

  slider.SetValue(0.25f);
  EXPECT_EQ(changes, 1);
  auto handle = ScreenCorners(rig.t.Obj("Canvas/Volume/Handle"));
  auto fill = ScreenCorners(rig.t.Obj("Canvas/Volume/Fill"));
  const auto track = ScreenCorners(rig.t.Obj("Canvas/Volume"));
  // The handle's centre and the fill's right edge both sit at 100 + 0.25 * 200 = 150.
  EXPECT_FLOAT_EQ(rig.At("Canvas/Volume/Handle").x, 150.0f);
  EXPECT_FLOAT_EQ(fill[0].x, 100.0f);
  EXPECT_FLOAT_EQ(fill[2].x, 150.0f);
  // The fill changes in width alone and keeps the track's full height.
  EXPECT_FLOAT_EQ(fill[0].y, track[0].y);
  EXPECT_FLOAT_EQ(fill[2].y, track[2].y);

  slider.SetValue(7.0f);
  EXPECT_FLOAT_EQ(slider.Value(), 1.0f);
  EXPECT_EQ(changes, 2);
  slider.SetValue(1.5f);
  EXPECT_EQ(changes, 2) << "clamped to the value it has: no change";
  // The corners are values from an earlier call, so they have to be read again after the slider
  // moves.
  handle = ScreenCorners(rig.t.Obj("Canvas/Volume/Handle"));
  fill = ScreenCorners(rig.t.Obj("Canvas/Volume/Fill"));
  EXPECT_FLOAT_EQ(rig.At("Canvas/Volume/Handle").x, 300.0f);
  EXPECT_FLOAT_EQ(fill[2].x, 300.0f);

  // Clamping and placing still happen on this path; just the bindings are left out.
  slider.SetValueWithoutNotify(-3.0f);
  EXPECT_FLOAT_EQ(slider.Value(), 0.0f);
  EXPECT_EQ(changes, 2);
  EXPECT_FLOAT_EQ(rig.At("Canvas/Volume/Handle").x, 100.0f);
}

TEST(Widgets, ASliderThatIsNotInteractableIgnoresThePointer) {
  PointerRig rig(SliderScene(0.5f));
  auto& slider = rig.t.Get<Slider>("Canvas/Volume");
  slider.interactable = false;
  const float y = rig.At("Canvas/Volume").y;
  // If the slider listened, this drag would leave it at (290 - 100) / 200 = 0.95.
  rig.Drag({120, y}, {290, y});
  EXPECT_FLOAT_EQ(slider.Value(), 0.5f);
  EXPECT_EQ(rig.t.Get<BindingCounter>("Canvas/Counter").count, 0);
}

TEST(Widgets, ATapFocusesAnInputFieldAndAPressElsewhereTakesTheFocusAway) {
  // The field is a group without a picture, yet it is tapped below: an input field takes touches
  // by itself. The other object needs the picture a Box brings.
  PointerRig rig(Json::array({Group("Name", {100, 600}, {300, 80}, Json::array({Comp("InputField")})),
                              Box("Elsewhere", {100, 100}, {100, 100})}));
  auto& field = rig.t.Get<InputField>("Canvas/Name");
  EXPECT_EQ(InputField::FocusedField(rig.t.engine), nullptr);
  rig.Tap(rig.At("Canvas/Name"));
  EXPECT_TRUE(field.Focused());
  EXPECT_EQ(InputField::FocusedField(rig.t.engine), &field);

  rig.Tap(rig.At("Canvas/Elsewhere"));
  EXPECT_FALSE(field.Focused());

  rig.Tap(rig.At("Canvas/Name"));
  // Hiding drops the focus at once, with no frame run in between.
  rig.t.Obj("Canvas/Name").Hide();
  EXPECT_EQ(InputField::FocusedField(rig.t.engine), nullptr);
  rig.t.Obj("Canvas/Name").Show();
  EXPECT_FALSE(field.Focused()) << "showing it again does not bring the focus back";
}

// A physical keyboard types into the focused field, else into the one field on screen: a
// child at a laptop types into the keyboard game at once, although each on-screen key press
// takes the focus away.
TEST(Widgets, KeysTypeIntoTheFocusedFieldElseTheOnlyFieldShown) {
  PointerRig rig(Json::array({Group("Name", {100, 600}, {300, 80}, Json::array({Comp("InputField")})),
                              Group("Other", {100, 400}, {300, 80}, Json::array({Comp("InputField")})),
                              Box("Key", {100, 100}, {100, 100})}));
  auto& name = rig.t.Get<InputField>("Canvas/Name");
  auto& other = rig.t.Get<InputField>("Canvas/Other");
  EXPECT_EQ(InputField::TypingTarget(rig.t.engine), nullptr) << "two fields and neither focused";
  rig.Tap(rig.At("Canvas/Other"));
  EXPECT_EQ(InputField::TypingTarget(rig.t.engine), &other) << "the focused one of two";
  rig.t.Obj("Canvas/Other").Hide();
  EXPECT_EQ(InputField::TypingTarget(rig.t.engine), &name) << "the only field shown";
  rig.Tap(rig.At("Canvas/Key"));
  EXPECT_EQ(InputField::TypingTarget(rig.t.engine), &name) << "after a press elsewhere took the focus";
  // The other field is still hidden, so switching this one off leaves no candidate.
  name.SetEnabled(false);
  EXPECT_EQ(InputField::TypingTarget(rig.t.engine), nullptr) << "a switched-off field takes nothing";
}

TEST(Widgets, TypingIntoAnInputFieldKeepsWholeCodePoints) {
  // The limit counts bytes, not code points.
  PointerRig rig(Json::array({Group("Name", {100, 600}, {300, 80}, Json::array({Comp("InputField", {{"characterLimit", 6}})}))}));
  auto& field = rig.t.Get<InputField>("Canvas/Name");
  struct Step {
    const char* label;
    const char* typed;  // nullptr: one backspace
    const char* text;
  };
  // "é" is 2 bytes, "€" 3, the note 4; the limit is 6 bytes.
  const Step steps[] = {
      {"plain", "ab", "ab"},
      {"two-byte", "\xC3\xA9", "ab\xC3\xA9"},
      {"a code point past the limit is dropped whole", "\xE2\x82\xAC", "ab\xC3\xA9"},
      {"backspace removes both bytes", nullptr, "ab"},
      {"four-byte", "\xF0\x9D\x85\x9E", "ab\xF0\x9D\x85\x9E"},
      {"backspace removes all four bytes", nullptr, "ab"},
      {"backspace", nullptr, "a"},
      {"backspace", nullptr, ""},
      {"backspace on nothing", nullptr, ""},
  };
  // The text carries over from step to step, so the order of the rows matters. After "é" it holds
  // 4 bytes, and the 3 of "€" would make 7, so nothing is added, not even a part. Back at "ab",
  // the four-byte note makes exactly 6 and fits.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.label);
    if (s.typed)
      field.AppendText(s.typed);
    else
      field.Backspace();
    EXPECT_EQ(field.GetText(), s.text);
  }
}

}  // namespace
}  // namespace tb::testing
