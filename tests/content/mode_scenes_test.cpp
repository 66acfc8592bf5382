// The memory, keyboard, volume and coloring scenes load against the real assets and carry the
// content their components expect.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "app/color_shape_handler.h"
#include "app/music_memory_game_handler.h"
#include "modes/coloring/color_dragable.h"
#include "modes/coloring/color_dropable.h"
#include "modes/coloring/result_check.h"
#include "modes/keyboard/keyboard_gameplay_handler.h"
#include "modes/memory/music_memory_gameplay.h"
#include "modes/volume/volume_changer.h"
#include "platform/engine.h"
#include "platform/events.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/picture_drawer.h"
#include "platform/ui/slider.h"
#include "test_support.h"

namespace tb::testing {
namespace {

EngineOptions RealAssets() {
  EngineOptions o;
  o.assetsDir = TINYBAND_SOURCE_ASSETS;
  return o;
}

// T cannot be deduced from the arguments, so callers name it and the recursion passes it on. The
// same f is reused by reference at every level, which lets lambdas count across the whole subtree.
template <class T, class F>
void ForEach(SceneObject& o, F&& f) {
  if (T* c = o.GetComponent<T>()) f(*c);
  for (const auto& child : o.Children()) ForEach<T>(*child, f);
}

class ModeScene : public ::testing::TestWithParam<const char*> {};

TEST_P(ModeScene, LoadsWithEveryAssetItNames) {
  TestEngine t(RealAssets());
  ASSERT_NO_THROW(t.engine.LoadSceneNow(GetParam()));
  EXPECT_EQ(t.engine.SceneName(), GetParam());
  // The analytics handler must exist before anything that logs through it.
  EXPECT_EQ(t.engine.SceneRoot().Children().front()->Name(), "Analytics");
  EXPECT_NE(t.engine.Find("Canvas/SettingPanel"), nullptr);
  EXPECT_NE(t.engine.Find("Canvas/LoadingPanel"), nullptr);
  EXPECT_NE(t.engine.Find("Canvas/Tutorial/Skip"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ModeScene,
                         ::testing::Values("Music Memory Game", "Keyboard Typing", "VolumeChanger", "Coloring Shape"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameter's name, so "Music Memory Game" becomes "Music_Memory_Game".
                           // The cast is needed because isalnum is undefined for negative char
                           // values.
                           std::string n = i.param;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

TEST(MemoryScene, OffersAtLeastThreeGridsOfDifferentSizesWithAPopPerBalloon) {
  TestEngine t(RealAssets());
  t.engine.LoadSceneNow("Music Memory Game");
  auto& handler = t.Get<MusicMemoryGameHandler>("Controller");
  ASSERT_GE(handler.grids.size(), 3u);
  // Compared with the number of grids at the end: grids of 4, 6 and 6 balloons would leave {4, 6},
  // and 2 against 3 fails.
  std::set<size_t> sizes;
  for (auto& g : handler.grids) {
    ASSERT_TRUE(g.Get());
    auto* game = g.Get()->GetComponent<MusicMemoryGameplay>();
    ASSERT_NE(game, nullptr) << g.Get()->Path();
    // The two lists are parallel, balloon i with pop i. The loop below indexes both with one
    // counter, so unequal lengths must stop the test here.
    ASSERT_EQ(game->buttons.size(), game->particleEffectObject.size());
    sizes.insert(game->buttons.size());
    for (size_t i = 0; i < game->buttons.size(); ++i) {
      Button* b = game->buttons[i].Get();
      ASSERT_NE(b, nullptr);
      ASSERT_EQ(b->onClick.size(), 1u);
      EXPECT_EQ(b->onClick[0].op, "OnClick");
      // Each balloon reports its own place in the list: the third must pass 2. std::get throws if
      // the scene gave the argument another type, which also fails the test.
      EXPECT_EQ(std::get<int>(b->onClick[0].arg), static_cast<int>(i));
      SceneObject* pop = game->particleEffectObject[i].Get();
      ASSERT_NE(pop, nullptr);
      EXPECT_NE(pop->GetComponent<AudioSource>(), nullptr);
    }
  }
  EXPECT_EQ(sizes.size(), handler.grids.size());
}

TEST(KeyboardScene, HasAKeyForEveryKeyName) {
  TestEngine t(RealAssets());
  t.engine.LoadSceneNow("Keyboard Typing");
  // Being a set, it counts two keys that send the same name once. The comparison below works both
  // ways: a missing name and an unexpected one each fail.
  std::set<std::string> names;
  ForEach<Button>(t.Obj("Canvas/Keyboard"), [&](Button& b) {
    for (const auto& binding : b.onClick)
      if (binding.op == "KeyPress") names.insert(std::get<std::string>(binding.arg));
  });
  // These 13 names, 26 letters and 10 digits make 49 expected names.
  std::set<std::string> want = {"`", "[", "]", ";", "'", "-", "+", "/", "backspace", "space", "tab", "capslock", "enter"};
  for (char c = 'a'; c <= 'z'; ++c) want.insert(std::string(1, c));
  for (char c = '0'; c <= '9'; ++c) want.insert(std::string(1, c));
  EXPECT_EQ(names, want);
  EXPECT_GE(t.Get<KeyboardGameplayHandler>("Canvas/Keyboard").capsImgColor.size(), 2u);
}

TEST(VolumeScene, HasFiveCharactersOrMoreAndTwoAdMarkedSliders) {
  TestEngine t(RealAssets());
  t.engine.LoadSceneNow("VolumeChanger");
  int characters = 0, marked = 0;
  ForEach<VolumeChanger>(t.Obj("Canvas"), [&](VolumeChanger& v) {
    // Counted before the checks, since a failed ASSERT leaves only this lambda: the character
    // still counts and the next one is still visited.
    ++characters;
    ASSERT_TRUE(v.slider.Get());
    EXPECT_EQ(v.slider.Get()->value, 0.0f);
    EXPECT_EQ(v.slider.Get()->maxValue, 1.0f);
    ASSERT_TRUE(v.myobject.Get());
    auto* audio = v.myobject.Get()->GetComponent<AudioSource>();
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->loop);
    EXPECT_TRUE(audio->playOnAwake);
    if (v.iswithad) {
      ++marked;
      EXPECT_TRUE(v.watchadIMage.Get());
    }
  });
  EXPECT_GE(characters, 5);
  EXPECT_EQ(marked, 2);
}

TEST(ColoringScene, HasFourPicturesOfFiveToTwelvePartsAndEightSwatches) {
  TestEngine t(RealAssets());
  t.engine.LoadSceneNow("Coloring Shape");
  auto& handler = t.Get<ColorShapeHandler>("Controller");
  ASSERT_GE(handler.grids.size(), 4u);
  for (auto& g : handler.grids) {
    ASSERT_TRUE(g.Get());
    auto* check = g.Get()->GetComponent<ResultCheck>();
    ASSERT_NE(check, nullptr);
    // Both ends are allowed, so pictures of exactly 5 or 12 parts pass.
    EXPECT_GE(check->parts.size(), 5u);
    EXPECT_LE(check->parts.size(), 12u);
    for (auto& p : check->parts) {
      ASSERT_TRUE(p.Get());
      auto* drop = p.Get()->GetComponent<ColorDropable>();
      ASSERT_NE(drop, nullptr);
      EXPECT_TRUE(drop->referencepart.Get());
      // Compares object identity, so each part must refer to the very bar found at this path, not
      // to a similar one.
      EXPECT_EQ(drop->colorsBar.Get(), t.engine.Find("Canvas/ColorsBar"));
    }
  }
  int swatches = 0;
  ForEach<ColorDragable>(t.Obj("Canvas/ColorsBar"), [&](ColorDragable& d) {
    ++swatches;
    EXPECT_TRUE(d.canvas.Get());
  });
  EXPECT_GE(swatches, 8);
}

// The strip of kept pictures has a label without words (a fan of little pictures): it shows with
// the strip's first picture, lies on every screen shape and covers nothing a child presses,
// drags or drops on.
TEST(ColoringScene, TheKeptPicturesStripsLabelShowsWithItsPicturesClearOfEveryControl) {
  // Drawn once, from the home button, and reused as the kept picture on every screen; its content
  // does not matter here, only that it is a real PNG. A failed drawing becomes an empty string and
  // stops the test before the loops.
  std::string png;
  {
    TestEngine t(RealAssets());
    t.engine.LoadSceneNow("Coloring Shape");
    png = DrawPicturePng(t.engine, t.Obj("Canvas/TopBar/Home")).value_or("");
  }
  ASSERT_FALSE(png.empty());
  // The casts go to handler base classes as well as to concrete widgets, so a component that
  // implements tapping, dragging or dropping counts whatever its own type. One such component is
  // enough.
  auto takesInput = [](const SceneObject& o) {
    for (const auto& c : o.Components())
      if (dynamic_cast<const Button*>(c.get()) || dynamic_cast<const Slider*>(c.get()) ||
          dynamic_cast<const TapHandler*>(c.get()) || dynamic_cast<const DragHandler*>(c.get()) ||
          dynamic_cast<const DropHandler*>(c.get()))
        return true;
    return false;
  };
  for (auto [w, h] : {std::pair{540, 960}, {720, 1280}, {1080, 2340}, {768, 1024}}) {
    const std::string screen = std::to_string(w) + "x" + std::to_string(h);
    for (const bool kept : {false, true}) {
      // Declared before the engine, so it is destroyed after it. A new folder for each pass keeps
      // one pass's picture out of the next screen's empty case.
      TempDir dir;
      if (kept) {
        std::filesystem::create_directory(dir / "pictures");
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the engine below is built. Binary mode keeps the PNG bytes from newline
        // translation.
        std::ofstream(dir / "pictures" / "picture-000001.png", std::ios::binary) << png;
      }
      EngineOptions o = RealAssets();
      o.dataDir = dir.path;
      o.screenWidth = w;
      o.screenHeight = h;
      TestEngine t(o);
      t.engine.LoadSceneNow("Coloring Shape");
      t.engine.RunFrames(2);
      const SceneObject& label = t.Obj("Canvas/MyPictures/Thumb0/Label");
      // Checked in both passes: without a picture the label must be hidden, with one it must show.
      // The placement checks below need it shown, so the empty pass ends after this.
      EXPECT_EQ(label.ActiveInHierarchy(), kept) << screen;
      if (!kept) continue;
      EXPECT_FALSE(label.GetComponent<Image>()->raycastTarget) << "a tap on the label is the strip's own";
      const ScreenBox box = ScreenBounds(label);
      // Touching an edge is allowed: on a 540-wide screen a box at x 500 with width 40 ends at 540
      // and passes.
      EXPECT_TRUE(box.x >= 0 && box.y >= 0 && box.x + box.w <= w && box.y + box.h <= h) << screen;
      for (const SceneObject* other : AllObjects(t.engine)) {
        // The label lies on its own thumbnail, so that one overlap is expected. Other thumbnails
        // that take input are still compared.
        if (other == label.Parent() || !takesInput(*other)) continue;
        // A panel over the whole screen (the large view) lies over the strip on purpose.
        const ScreenBox b = ScreenBounds(*other);
        // All four edges must reach the screen's. At 540x960 a box from 0,0 sized 540x960 is
        // skipped, while a full-width bar from 0,800 sized 540x160 is still compared.
        if (b.x <= 0 && b.y <= 0 && b.x + b.w >= w && b.y + b.h >= h) continue;
        EXPECT_FALSE(Overlap(box, b)) << screen << ": the label and " << other->Path();
      }
    }
  }
}

}  // namespace
}  // namespace tb::testing
