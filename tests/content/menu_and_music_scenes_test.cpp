// The shipped start-up, menu and music-maker scenes: each loads against the real assets folder
// (which checks every field, binding, operation and argument, and every sprite, clip and
// animation it names), and the music maker's stage is wired as the game needs it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "modes/music_maker/music_dragable.h"
#include "modes/music_maker/music_dropable.h"
#include "modes/music_maker/song_recorder.h"
#include "platform/engine.h"
#include "platform/forget_device.h"
#include "platform/media/audio_source.h"
#include "platform/media/synth.h"
#include "platform/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_math.h"
#include "test_support.h"

namespace tb::testing {
namespace {

namespace fs = std::filesystem;
const fs::path kAssets = TINYBAND_SOURCE_ASSETS;
const std::vector<std::string> kScenes = {"PreSplash", "MusicMainMenu", "MusicGameplayPortrait", "MusicGameplayLandscape"};
const std::vector<std::string> kStages = {"MusicGameplayPortrait", "MusicGameplayLandscape"};

nlohmann::json ReadJsonFile(const fs::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in);
}

TEST(ShippedContent, TheGameStartsOnTheStartUpScene) {
  EXPECT_EQ(ReadJsonFile(kAssets / "game.json").value("firstScene", ""), "PreSplash");
}

class ShippedScene : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedScene, LoadsWithEveryFieldBindingAndAssetResolved) {
  Engine engine;
  ASSERT_NO_THROW(engine.LoadSceneNow(GetParam()));
  EXPECT_EQ(engine.SceneName(), GetParam());
  EXPECT_FALSE(engine.SceneRoot().Children().empty());
}

INSTANTIATE_TEST_SUITE_P(Scenes, ShippedScene, ::testing::ValuesIn(kScenes));

struct SceneMusic {
  std::string scene, source;
};
class SceneMusicStart : public ::testing::TestWithParam<SceneMusic> {};

// The scene's own component plays its music as the scene opens; the source starting itself as
// well would start the music twice in that frame.
TEST_P(SceneMusicStart, StartsOnceAsTheSceneOpens) {
  Engine engine;
  engine.Trace().KeepInMemory(true);
  engine.LoadSceneNow(GetParam().scene);
  int starts = 0;
  for (const nlohmann::json& l : engine.Trace().Of("audio"))
    starts += l["audio"] == GetParam().source && l["state"] == "playing";
  EXPECT_EQ(starts, 1) << GetParam().source;
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneMusicStart,
                         ::testing::Values(SceneMusic{"PreSplash", "StartMusic"}, SceneMusic{"MusicMainMenu", "MenuMusic"}),
                         [](const auto& info) { return info.param.scene; });

TEST(ShippedContent, ServiceObjectsComeFirst) {
  for (const std::string& scene : kScenes) {
    const nlohmann::json j = ReadJsonFile(kAssets / "scenes" / (scene + ".json"));
    const nlohmann::json& first = j.at("objects").at(0);
    const std::string type = first.at("components").at(0).at("type");
    EXPECT_EQ(type, scene == "PreSplash" ? "MediationHandler" : "AnalyticsHandler") << scene;
  }
}

TEST(ShippedContent, EveryAnimationAndBeatFileParses) {
  Engine engine;
  int anims = 0;
  for (const auto& f : fs::directory_iterator(kAssets / "anims")) {
    EXPECT_NO_THROW(engine.Assets().GetController(f.path().stem().string())) << f.path();
    ++anims;
  }
  EXPECT_GT(anims, 0);
  for (const auto& f : fs::directory_iterator(kAssets / "sounds")) {
    if (f.path().extension() != ".json") continue;
    EXPECT_NO_THROW(ParsePattern(ReadJsonFile(f.path()), f.path())) << f.path();
  }
}

TEST(ShippedContent, SharedUiKitSpritesExist) {
  Engine engine;
  for (const char* name : {"ui_panel", "ui_loading", "btn_home", "btn_back", "btn_settings", "btn_close", "btn_next",
                           "btn_play", "btn_ok", "btn_reset_music", "btn_tint", "toggle_on", "toggle_off", "badge_ad",
                           "tutorial_hand", "bg_default", "bg_other", "icon_music_on", "icon_music_off", "btn_cancel",
                           "btn_portrait", "btn_landscape", "star"}) {
    EXPECT_NO_THROW(engine.Assets().GetSprite(name)) << name;
  }
}

// A dash pattern that does not divide its ring leaves a stub dash where the ring closes, at its
// right edge: a thin stray mark at every empty stage slot.
TEST(ShippedContent, DashedRingsCloseOnAWholeNumberOfDashes) {
  const std::regex circle(R"re(<circle[^>]*\br="([0-9.]+)"[^>]*stroke-dasharray="([0-9.]+) ([0-9.]+)")re");
  int rings = 0;
  for (const auto& f : fs::directory_iterator(kAssets / "sprites")) {
    if (f.path().extension() != ".svg") continue;
    std::ifstream in(f.path());
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), circle); it != std::sregex_iterator(); ++it) {
      ++rings;
      const double circumference = 2.0 * std::numbers::pi * std::stod((*it)[1]);
      const double dashes = circumference / (std::stod((*it)[2]) + std::stod((*it)[3]));
      EXPECT_NEAR(dashes, std::round(dashes), 0.01) << f.path().filename();
    }
  }
  EXPECT_GT(rings, 0);
}

class MusicStage : public ::testing::TestWithParam<std::string> {};

// Every character brings its own look, dance and beat; the beats share one grid so that any
// set of them plays together in time.
TEST_P(MusicStage, TrayHoldsDistinctCharactersOnOneBeatGrid) {
  Engine engine;
  engine.LoadSceneNow(GetParam());
  std::set<std::string> sprites, dances, clips;
  std::set<std::pair<double, int>> grids;
  std::set<std::string> keys;
  int characters = 0, adMarked = 0;
  for (const SceneObject* o : AllObjects(engine)) {
    const auto* drag = o->GetComponent<MusicDragable>();
    if (!drag) continue;
    ++characters;
    ASSERT_TRUE(drag->canvas) << o->Path();
    ASSERT_TRUE(drag->characterSprite) << o->Path();
    ASSERT_TRUE(drag->dragRuntimeAnimatorController) << o->Path();
    const auto* audio = o->GetComponent<AudioSource>();
    ASSERT_TRUE(audio && audio->clip) << o->Path();
    EXPECT_TRUE(audio->loop) << o->Path();
    EXPECT_TRUE(audio->playOnAwake) << o->Path();
    EXPECT_FALSE(audio->Enabled()) << o->Path() << ": a tray character is silent until placed";
    const auto* image = o->GetComponent<Image>();
    ASSERT_TRUE(image && image->sprite) << o->Path();
    EXPECT_EQ(image->sprite->name, drag->characterSprite->name) << o->Path();
    ASSERT_TRUE(audio->clip->pattern.is_object()) << o->Path();
    const BeatPattern p = ParsePattern(audio->clip->pattern, audio->clip->file);
    grids.insert({p.tempo, p.steps * 8 / p.stepsPerBeat});
    keys.insert(audio->clip->pattern.value("key", "C"));
    sprites.insert(drag->characterSprite->name);
    dances.insert(drag->dragRuntimeAnimatorController->name);
    clips.insert(audio->clip->name);
    if (drag->objectID == 1) {
      ++adMarked;
      const SceneObject* badge = drag->adImage.Get();
      ASSERT_NE(badge, nullptr) << o->Path();
      const auto* badgeImage = badge->GetComponent<Image>();
      ASSERT_TRUE(badgeImage && badgeImage->sprite);
      EXPECT_EQ(badgeImage->sprite->name, "badge_ad");
    } else {
      EXPECT_EQ(drag->objectID, 0) << o->Path();
    }
    // 48 dp on a 1080-unit-wide phone canvas.
    EXPECT_GE(o->Rect().size.x, 130.0f) << o->Path();
  }
  EXPECT_GE(characters, 8);
  EXPECT_EQ(adMarked, 2);
  EXPECT_EQ(static_cast<int>(sprites.size()), characters);
  EXPECT_EQ(static_cast<int>(dances.size()), characters);
  EXPECT_EQ(static_cast<int>(clips.size()), characters);
  EXPECT_EQ(grids.size(), 1u) << "every beat at one tempo and loop length";
  EXPECT_EQ(keys.size(), 1u) << "every beat in one key";
}

TEST_P(MusicStage, SlotsHaveIdleLooksAndActionBars) {
  Engine engine;
  engine.LoadSceneNow(GetParam());
  int slots = 0;
  for (const SceneObject* o : AllObjects(engine)) {
    const auto* slot = o->GetComponent<MusicDropable>();
    if (!slot) continue;
    ++slots;
    EXPECT_TRUE(slot->originalImage) << o->Path();
    EXPECT_TRUE(slot->originaldropAnimatorController) << o->Path();
    ASSERT_EQ(slot->actionBarMusicSprites.size(), 2u) << o->Path();
    EXPECT_EQ(slot->actionBarMusicSprites[0]->name, "icon_music_on");
    EXPECT_EQ(slot->actionBarMusicSprites[1]->name, "icon_music_off");
    const SceneObject* bar = slot->actionBar.Get();
    ASSERT_NE(bar, nullptr) << o->Path();
    EXPECT_FALSE(bar->Shown()) << o->Path() << ": the bar shows only once the slot is filled";
    ASSERT_NE(slot->actionBarMusicButton.Get(), nullptr) << o->Path();
    // The bar must not dance with the character, so it is not beneath the animated slot.
    for (const SceneObject* p = bar; p; p = p->Parent()) EXPECT_NE(p, o) << o->Path();
    const auto* cancel = bar->Find("CancelButton");
    ASSERT_NE(cancel, nullptr);
    const auto* cancelButton = cancel->GetComponent<Button>();
    ASSERT_TRUE(cancelButton && cancelButton->onClick.size() == 1);
    EXPECT_EQ(cancelButton->onClick[0].op, "OnClickCancel");
    EXPECT_GE(cancel->Rect().size.x, 130.0f);
  }
  EXPECT_GE(slots, 5);
}

// The recorder's buttons on phones, a tall phone and a tablet: a tap on each reaches the stage's
// recorder, and neither they nor their rings touch a slot, a character, a button of the top bar,
// the tutorial's skip button or each other.
TEST_P(MusicStage, RecordAndPlayButtonsPressTheRecorderAndStandClearOfEverythingElse) {
  const bool landscape = GetParam() == "MusicGameplayLandscape";
  for (auto [w, h] : {std::pair{540, 960}, {1080, 2340}, {768, 1024}}) {
    EngineOptions options;
    options.screenWidth = landscape ? h : w;
    options.screenHeight = landscape ? w : h;
    Engine engine(options);
    engine.LoadSceneNow(GetParam());
    // Past the first visit's tutorial, which covers the stage.
    engine.Advance(12.0);
    const std::string screen = std::to_string(options.screenWidth) + "x" + std::to_string(options.screenHeight);
    const SceneObject* record = engine.Find("Canvas/Stage/RecordButton");
    const SceneObject* play = engine.Find("Canvas/Stage/PlayButton");
    const SceneObject* ring = engine.Find("Canvas/Stage/RecordButton/Ring");
    const SceneObject* playRing = engine.Find("Canvas/Stage/PlayButton/Playing");
    ASSERT_TRUE(record && play && ring && playRing);
    const auto* recorder = engine.Find("Canvas/Stage")->GetComponent<SongRecorder>();
    EXPECT_EQ(recorder->playingCue.Get(), playRing);
    EXPECT_EQ(recorder->playButton.Get(), play->GetComponent<Button>());
    for (const SceneObject* mine : {ring, play, playRing})
      for (const SceneObject* o : AllObjects(engine)) {
        const bool other = o->GetComponent<MusicDropable>() || o->GetComponent<MusicDragable>() ||
                           o->Name() == "ActionBar" || o->Parent()->Name() == "TopBar" || o->Name() == "SkipButton";
        if (!other) continue;
        EXPECT_FALSE(Overlap(ScreenBounds(*mine), ScreenBounds(*o))) << screen << ": " << mine->Path() << " and " << o->Path();
      }
    EXPECT_FALSE(Overlap(ScreenBounds(*ring), ScreenBounds(*play))) << screen;
    EXPECT_FALSE(Overlap(ScreenBounds(*ring), ScreenBounds(*playRing))) << screen;
    // Pressed as a finger does: without a sound device there is nothing to record, which the
    // recorder answers with its cue.
    const Vec2 at = ScreenCenter(*record);
    engine.Events().Queue({PointerAction::Down, at});
    engine.Events().Queue({PointerAction::Up, at});
    engine.RunFrames(1);
    EXPECT_TRUE(engine.Find("Canvas/Stage")->GetComponent<SongRecorder>()->notSaved) << screen;
    EXPECT_TRUE(engine.Find("Canvas/Stage/RecordButton/NotSaved")->Shown()) << screen;
  }
}

INSTANTIATE_TEST_SUITE_P(Stages, MusicStage, ::testing::ValuesIn(kStages));

// Forgetting the device deletes the child's songs and pictures too: the grown-up's question, and
// the line on what the game keeps, say so.
TEST(ShippedContent, TheGrownUpsAreToldThatForgettingDeletesTheSongsAndPictures) {
  Engine engine;
  engine.LoadSceneNow("MusicMainMenu");
  for (const char* path : {"Canvas/GrownUps/Card/ForgetConfirm/Question", "Canvas/GrownUps/Card/Privacy"}) {
    const SceneObject* o = engine.Find(path);
    ASSERT_NE(o, nullptr) << path;
    const Text* text = o->GetComponent<Text>();
    ASSERT_NE(text, nullptr) << path;
    for (const char* folder : {"songs", "pictures"}) {
      ASSERT_TRUE(IsPlayerDataEntry(folder)) << folder;
      EXPECT_NE(text->GetText().find(folder), std::string::npos) << path << " does not name the " << folder;
    }
  }
}

TEST(ShippedContent, StagesMatchTheirOrientation) {
  for (const std::string& scene : kStages) {
    Engine engine;
    engine.LoadSceneNow(scene);
    const auto* canvas = engine.Find("Canvas")->GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    const bool landscape = scene == "MusicGameplayLandscape";
    EXPECT_EQ(canvas->referenceResolution.x, landscape ? 1920.0f : 1080.0f) << scene;
    EXPECT_EQ(canvas->referenceResolution.y, landscape ? 1080.0f : 1920.0f) << scene;
  }
}

}  // namespace
}  // namespace tb::testing
