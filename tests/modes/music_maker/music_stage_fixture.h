/*
 * Builds a scene as JSON text, loads it into a test engine and gives the tests path lookups and
 * pointer gestures to work on it. LoadStage passes StageOptions to StageJson, which joins the
 * CharacterJson and SlotJson pieces; tests then drag and tap through Input and read components
 * back by path. LoadStage has to run before a lookup or gesture. The names in the JSON, the
 * registered assets and the path helpers must agree, so a rename has to reach all of them.
 */
#pragma once
// A small music stage for the music maker's tests: a canvas with a tray of characters, three
// slots with their action bars, and optionally the ad service.
#include <gtest/gtest.h>

#include <string>

#include "ads/mediation_handler.h"
#include "modes/music_maker/music_dragable.h"
#include "modes/music_maker/music_dropable.h"
#include "platform/events.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/mixer.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_math.h"
#include "test_support.h"

namespace tb::music_test {

// Tray spots of the characters, canvas units from the tray's centre.
inline constexpr Vec2 kDrumHome{-105, 0};
// The spots lie 70 units apart and characters are 50 wide, so neighbours do not overlap and a
// touch at a centre hits one character. y must stay 0, because CharacterJson is given x alone.
inline constexpr Vec2 kGuitarHome{-35, 0};
inline constexpr Vec2 kFluteHome{35, 0};
inline constexpr Vec2 kRattleHome{105, 0};

struct StageOptions {
  // Screen pixels per canvas unit: at 2, a move of 10 pixels is 5 units.
  float scale = 1.0f;
  bool adService = false;
  bool slot3HasAnimator = true;
  // Index into the button's two sprites, used for all three slots: 0 is music_on, 1 is music_off.
  int startLook = 0;
};

// The name also serves as the sprite, as the prefix of clip and dance controller, and as part of
// the badge path. It goes into the JSON unescaped, so it must hold no quotes or backslashes.
inline std::string CharacterJson(const std::string& name, float x, bool withAudio, int objectID,
                                 const std::string& badge, float tilt) {
  // The piece carries its own trailing comma, so leaving it out still gives a valid component
  // list.
  std::string audio = withAudio ? R"({"type": "AudioSource", "clip": ")" + name + R"(_beat", "loop": true},)" : "";
  std::string controller = name == "rattle" ? "null" : "\"" + name + "_dance\"";
  std::string badgeRef = badge.empty() ? "null" : "\"Canvas/Tray/" + name + "/" + badge + "\"";
  // The badge is no raycast target, so a touch on it reaches the character beneath and can start a
  // drag.
  std::string children = badge.empty() ? "" :
      R"(, "children": [{"name": ")" + badge + R"(", "rect": {"size": [16, 16]},
          "components": [{"type": "Image", "sprite": "badge", "raycastTarget": false}]}])";
  return R"({"name": ")" + name + R"(", "rect": {"pos": [)" + std::to_string(x) + R"(, 0], "size": [50, 50],
             "rotation": [0, 0, )" + std::to_string(tilt) + R"(]},
      "components": [
        {"type": "Image", "sprite": ")" + name + R"("},
        {"type": "CanvasGroup"},)" + audio + R"(
        {"type": "MusicDragable", "canvas": "Canvas", "objectID": )" + std::to_string(objectID) + R"(,
         "characterSprite": ")" + name + R"(", "dragRuntimeAnimatorController": )" + controller + R"(,
         "adImage": )" + badgeRef + R"(}
      ])" + children + "}";
}

inline std::string SlotJson(int n, float x, bool withAnimator, int startLook) {
  const std::string name = "Slot" + std::to_string(n);
  const std::string path = "Canvas/Stage/" + name;
  std::string animator = withAnimator ? R"({"type": "Animator", "controller": "slot_idle"},)" : "";
  // The action bar starts hidden. Its top edge lies at -45 and the slot's lower edge at -40, so a
  // tap on the slot's centre cannot hit the button.
  return R"({"name": ")" + name + R"(", "rect": {"pos": [)" + std::to_string(x) + R"(, 0], "size": [80, 80]},
      "components": [
        {"type": "Image", "sprite": "slot_empty"},)" + animator + R"(
        {"type": "MusicDropable", "actionBar": ")" + path + R"(/ActionBar",
         "actionBarMusicSprites": ["music_on", "music_off"],
         "currentActionmusicbarspriteIndex": )" + std::to_string(startLook) + R"(,
         "actionBarMusicButton": ")" + path + R"(/ActionBar/MusicButton"}
      ],
      "children": [{"name": "ActionBar", "shown": false, "rect": {"pos": [0, -55], "size": [80, 20]},
        "children": [{"name": "MusicButton", "rect": {"size": [20, 20]},
          "components": [{"type": "Image", "sprite": "music_on"},
            {"type": "Button", "onClick": [{"target": ")" + path + R"(", "component": "MusicDropable",
                                            "op": "ActionBarMusic"}]}]}]}]})";
}

// Stage and tray sit at y 120 and -120. The action bars reach down to 120 - 65 = 55, so the canvas
// centre stays clear for drops on no slot.
inline std::string StageJson(const StageOptions& o) {
  std::string ads = o.adService ? R"({"name": "Ads", "components": [{"type": "MediationHandler"}]},)" : "";
  return R"({"objects": [)" + ads + R"(
    {"name": "Canvas", "rect": {"stretch": true, "size": [0, 0]},
     "components": [{"type": "Canvas", "fixedScale": )" + std::to_string(o.scale) + R"(}],
     "children": [
       {"name": "Stage", "rect": {"pos": [0, 120], "size": [270, 100]}, "children": [)" +
         SlotJson(1, -90, true, o.startLook) + "," + SlotJson(2, 0, true, o.startLook) + "," +
         SlotJson(3, 90, o.slot3HasAnimator, o.startLook) + R"(]},
       {"name": "Tray", "rect": {"pos": [0, -120], "size": [270, 100]}, "children": [)" +
         CharacterJson("drum", kDrumHome.x, true, 0, "", 0) + "," +
         CharacterJson("guitar", kGuitarHome.x, true, 1, "Badge", 0) + "," +
         CharacterJson("flute", kFluteHome.x, true, 0, "Badge", 30) + "," +
         CharacterJson("rattle", kRattleHome.x, false, 0, "", 0) + R"(,
         {"name": "pebble", "rect": {"pos": [0, -40], "size": [20, 20]},
          "components": [{"type": "Image", "sprite": "pebble"}, {"type": "CanvasGroup"}]}
       ]}
     ]}
  ]})";
}

class StageTest : public ::testing::Test {
 protected:
  void LoadStage(const StageOptions& options = {}) {
    // Assets are registered before loading because the scene refers to them by name. The rattle
    // gets no clip or controller, matching its JSON.
    for (const char* s : {"slot_empty", "music_on", "music_off", "badge", "pebble", "drum", "guitar", "flute",
                          "rattle"})
      t.engine.Assets().DefineSprite(s);
    for (const char* c : {"drum_beat", "guitar_beat", "flute_beat"}) t.engine.Assets().DefineClip(c, 2.0);
    for (const char* a : {"slot_idle", "drum_dance", "guitar_dance", "flute_dance"})
      t.engine.Assets().DefineController(a, AnimationControllerAsset{});
    t.Load("MusicStage", StageJson(options));
    // Start() runs in the first frame: the ad service registers itself there.
    t.engine.Frame();
    // A beat that starts with its scene is silenced at creation; tests read what follows.
    t.engine.Trace().Clear();
  }

  static std::string Char(const std::string& name) { return "Canvas/Tray/" + name; }
  static std::string SlotPath(int n) { return "Canvas/Stage/Slot" + std::to_string(n); }

  // The lookups start from the path at each call, so they also work after a scene reload. A
  // reference kept across a reload would still belong to the old scene.
  MusicDragable& Dragable(const std::string& name) { return t.Get<MusicDragable>(Char(name)); }
  MusicDropable& Slot(int n) { return t.Get<MusicDropable>(SlotPath(n)); }
  AudioSource& Beat(const std::string& name) { return t.Get<AudioSource>(Char(name)); }
  CanvasGroup& Group(const std::string& name) { return t.Get<CanvasGroup>(Char(name)); }
  // Returns a reference, so tests can also move or turn a character directly.
  RectData& RectOf(const std::string& name) { return t.Obj(Char(name)).Rect(); }
  Sprite SlotPicture(int n) { return t.Get<Image>(SlotPath(n)).sprite; }
  AnimationController SlotAnimation(int n) { return t.Get<Animator>(SlotPath(n)).Controller(); }
  Sprite MusicButtonLook(int n) { return t.Get<Image>(SlotPath(n) + "/ActionBar/MusicButton").sprite; }
  bool ActionBarShown(int n) { return t.Obj(SlotPath(n) + "/ActionBar").Shown(); }
  Sprite SpriteNamed(const std::string& s) { return t.engine.Assets().GetSprite(s); }
  AnimationController ControllerNamed(const std::string& s) { return t.engine.Assets().GetController(s); }

  // Counts requests since LoadStage cleared the trace; a scene load made by the test itself does
  // not reset it.
  size_t InterstitialRequests() {
    size_t n = 0;
    for (const auto& line : t.engine.Trace().Of("service"))
      if (line.value("op", "") == "ShowInterstitial") ++n;
    return n;
  }

  Vec2 ScreenOf(const std::string& path) { return ScreenCenter(t.Obj(path)); }
  // The middle of the canvas, between stage and tray, where nothing takes touches.
  Vec2 Background() { return ScreenOf("Canvas"); }

  // One pointer input, then one frame, so the game runs between inputs as it does on a device.
  void Input(PointerAction action, Vec2 screen) {
    t.engine.Events().Queue({action, screen});
    t.engine.Frame();
  }
  void DragAlong(Vec2 from, Vec2 to) {
    Input(PointerAction::Down, from);
    // Four steps of a quarter each, the last one on the target: 100 pixels give 25, 50, 75, 100.
    // The release therefore comes where the pointer already is.
    for (int i = 1; i <= 4; ++i) Input(PointerAction::Move, from + (to - from) * (static_cast<float>(i) / 4.0f));
    Input(PointerAction::Up, to);
  }
  // Drags a character from its tray spot to a screen point.
  void DragTo(const std::string& name, Vec2 screen) { DragAlong(ScreenOf(Char(name)), screen); }
  // Drags a character by screen pixels (y down) and lets go there.
  void DragBy(const std::string& name, Vec2 pixels) { DragTo(name, ScreenOf(Char(name)) + pixels); }
  // Plays the gesture without checking its outcome; a refused or disabled character leaves the
  // slot as it was.
  void Place(const std::string& name, int slot) { DragTo(name, ScreenOf(SlotPath(slot))); }
  void TapAt(Vec2 screen) {
    Input(PointerAction::Down, screen);
    Input(PointerAction::Up, screen);
  }
  void Tap(int slot) { TapAt(ScreenOf(SlotPath(slot))); }

  // filled and currentChild are stored separately and must agree: both set or both empty.
  void ExpectFilledMatchesChild(int n) {
    MusicDropable& s = Slot(n);
    EXPECT_EQ(s.filled, static_cast<bool>(s.currentChild)) << "Slot" << n;
  }

  // GoogleTest builds a new fixture for each test, so no test inherits another's engine.
  testing::TestEngine t;
};

}  // namespace tb::music_test
