/*
 * Loads a small canvas with one character marked for ads and one unmarked, moves their sliders,
 * and checks the volume, picture, character object and interstitial requests that follow. The
 * sliders reach the changers through the scene's onValueChanged entries, so a SetValue call covers
 * the whole route from slider to VolumeChange. Results are read either from the components or from
 * the engine's trace, which keeps changes in order. Open has to run first in a test, because the
 * accessors look objects up by their path in the loaded scene.
 */
#include "modes/volume/volume_changer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/mediation_handler.h"
#include "test_support.h"

namespace tb {
namespace {

// One ad-marked character (Cat) and one unmarked (Dog); `ads` puts the ad service first.
std::string VolumeScene(bool ads, float dogMin = 0.0f, float catStart = 0.0f) {
  std::string s = R"({"objects": [)";
  if (ads) s += R"({"name": "Ads", "components": [{"type": "MediationHandler"}]},)";
  // Cat's changer names a badge object to hide, while Dog's has null there. The two numbers are
  // spliced in as to_string prints them, so 0.8f arrives in the JSON as 0.800000.
  s += R"(
  {"name": "Canvas", "children": [
    {"name": "Cat", "components": [{"type": "AudioSource", "clip": "purr"}, {"type": "Image"}]},
    {"name": "CatCharacter", "shown": false},
    {"name": "CatBadge"},
    {"name": "CatSlider", "components": [{"type": "Slider", "value": )" + std::to_string(catStart) + R"(, "onValueChanged": [
      {"target": "Canvas/CatChanger", "component": "VolumeChanger", "op": "VolumeChange"}]}]},
    {"name": "CatChanger", "components": [{"type": "VolumeChanger", "slider": "Canvas/CatSlider",
      "myobject": "Canvas/Cat", "character": "Canvas/CatCharacter", "iswithad": true, "watchadIMage": "Canvas/CatBadge"}]},
    {"name": "Dog", "components": [{"type": "AudioSource", "clip": "woof"}, {"type": "Image"}]},
    {"name": "DogCharacter", "shown": false},
    {"name": "DogSlider", "components": [{"type": "Slider", "minValue": )" + std::to_string(dogMin) + R"(, "onValueChanged": [
      {"target": "Canvas/DogChanger", "component": "VolumeChanger", "op": "VolumeChange"}]}]},
    {"name": "DogChanger", "components": [{"type": "VolumeChanger", "slider": "Canvas/DogSlider",
      "myobject": "Canvas/Dog", "character": "Canvas/DogCharacter", "iswithad": false, "watchadIMage": null}]}
  ]}
]})";
  return s;
}

size_t Interstitials(Engine& e) {
  size_t n = 0;
  // The count runs over the whole trace, so a test compares totals and not the requests made since
  // its last step. A service line without an op falls back to the empty string and is passed over.
  for (const auto& line : e.Trace().Of("service"))
    if (line.value("op", "") == "ShowInterstitial") ++n;
  return n;
}

class VolumeChangerTest : public ::testing::Test {
 protected:
  void Open(bool ads, float dogMin = 0.0f, float catStart = 0.0f) {
    // Both clips are defined before the scene that names them is loaded. The single frame
    // afterwards lets the changers do their start-up work, so tests begin from the reset state.
    t.engine.Assets().DefineClip("purr", 2.0);
    t.engine.Assets().DefineClip("woof", 1.5);
    t.Load("VolumeChanger", VolumeScene(ads, dogMin, catStart));
    t.engine.RunFrames(1);
  }
  // The accessors build paths from the character's name: "Cat" gives Canvas/CatSlider,
  // Canvas/CatCharacter and Canvas/CatChanger, while the sound and the picture both sit on
  // Canvas/Cat itself.
  Slider& SliderOf(const std::string& who) { return t.Get<Slider>("Canvas/" + who + "Slider"); }
  AudioSource& AudioOf(const std::string& who) { return t.Get<AudioSource>("Canvas/" + who); }
  Image& PictureOf(const std::string& who) { return t.Get<Image>("Canvas/" + who); }
  SceneObject& CharacterOf(const std::string& who) { return t.Obj("Canvas/" + who + "Character"); }
  VolumeChanger& ChangerOf(const std::string& who) { return t.Get<VolumeChanger>("Canvas/" + who + "Changer"); }

  testing::TestEngine t;
};

TEST_F(VolumeChangerTest, TheFirstFrameSilencesEverySoundAndLeavesPicturesAsTheSceneShowsThem) {
  Open(true);
  for (const char* who : {"Cat", "Dog"}) {
    SCOPED_TRACE(who);
    EXPECT_EQ(SliderOf(who).Value(), 0.0f);
    EXPECT_EQ(AudioOf(who).Volume(), 0.0f);
    EXPECT_TRUE(AudioOf(who).IsPlaying());
    // The scene sets neither objectAudio nor myobjectImage, so these two references were filled at
    // run time from the object given as myobject.
    EXPECT_EQ(ChangerOf(who).objectAudio.Get(), &AudioOf(who));
    EXPECT_EQ(ChangerOf(who).myobjectImage.Get(), &PictureOf(who));
    EXPECT_TRUE(PictureOf(who).Drawn());
    EXPECT_FALSE(CharacterOf(who).Shown());
  }
  EXPECT_TRUE(t.Obj("Canvas/CatBadge").Shown());
  EXPECT_TRUE(ChangerOf("Cat").iswithad);
  EXPECT_EQ(Interstitials(t.engine), 0u);
}

TEST_F(VolumeChangerTest, AnAdMarkedSliderRequestsOneInterstitialAtItsFirstChangeOnly) {
  Open(true);
  // Makes sure the ad service is there, so that the counts below depend on the mark alone.
  ASSERT_NE(MediationHandler::Instance.Get(), nullptr);
  SliderOf("Cat").SetValue(0.3f);
  EXPECT_EQ(Interstitials(t.engine), 1u);
  EXPECT_FALSE(ChangerOf("Cat").iswithad);
  EXPECT_FALSE(t.Obj("Canvas/CatBadge").Shown());
  SliderOf("Cat").SetValue(0.6f);
  // Neither a return to zero nor a move to the top of the range brings the mark or the badge back.
  SliderOf("Cat").SetValue(0.0f);
  SliderOf("Cat").SetValue(1.0f);
  EXPECT_EQ(Interstitials(t.engine), 1u);
  EXPECT_FALSE(t.Obj("Canvas/CatBadge").Shown());
}

TEST_F(VolumeChangerTest, AnUnmarkedSliderNeverRequestsAnInterstitial) {
  Open(true);
  for (float v : {0.2f, 0.9f, 0.0f, 0.4f}) SliderOf("Dog").SetValue(v);
  EXPECT_EQ(Interstitials(t.engine), 0u);
  // Cat's badge belongs to another changer, so Dog's changes must leave it shown.
  EXPECT_TRUE(t.Obj("Canvas/CatBadge").Shown());
}

TEST_F(VolumeChangerTest, WithoutAnAdServiceTheFirstChangeStillClearsTheMarkAndHidesTheBadge) {
  Open(false);
  // Instance is shared by the whole process, so a handler left over from an earlier test's engine
  // would show up here.
  ASSERT_EQ(MediationHandler::Instance.Get(), nullptr);
  SliderOf("Cat").SetValue(0.5f);
  EXPECT_FALSE(ChangerOf("Cat").iswithad);
  EXPECT_FALSE(t.Obj("Canvas/CatBadge").Shown());
  EXPECT_EQ(AudioOf("Cat").Volume(), 0.5f);
  EXPECT_TRUE(t.engine.Trace().Of("service").empty());
  // A missing ad service is an accepted setup and must not be logged as an error.
  for (const LogLine& l : t.engine.Log().Lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

TEST_F(VolumeChangerTest, MovingASliderBackToExactlyZeroShowsThePictureAndKeepsTheSoundRunningSilently) {
  Open(true);
  SliderOf("Dog").SetValue(0.7f);
  EXPECT_FALSE(PictureOf("Dog").Drawn());
  EXPECT_TRUE(CharacterOf("Dog").Shown());
  EXPECT_EQ(AudioOf("Dog").Volume(), 0.7f);

  SliderOf("Dog").SetValue(0.0f);
  EXPECT_TRUE(PictureOf("Dog").Drawn());
  EXPECT_FALSE(CharacterOf("Dog").Shown());
  EXPECT_EQ(AudioOf("Dog").Volume(), 0.0f);
  EXPECT_TRUE(AudioOf("Dog").IsPlaying());
  // The picture and the sound share this object, so only the drawing of the picture is switched
  // and the object itself stays shown.
  EXPECT_TRUE(t.Obj("Canvas/Dog").Shown());
  EXPECT_TRUE(AudioOf("Dog").IsActiveAndEnabled());
}

// One slider value and what must be visible right after it is set.
struct SweepStep {
  float value;
  bool pictureDrawn;
  bool characterShown;
};

TEST_F(VolumeChangerTest, ASweepAcrossSeveralValuesSetsTheVolumeEachTimeAndSwitchesOnlyWhenCrossingZero) {
  Open(true);
  // Drops the lines traced while the scene opened, so that only the sweep is compared below.
  t.engine.Trace().Clear();
  const std::vector<SweepStep> sweep = {
      {0.05f, false, true}, {0.25f, false, true}, {0.5f, false, true}, {1.0f, false, true},
      {0.4f, false, true},  {0.0f, true, false},  {0.1f, false, true}, {0.0f, true, false},
  };
  for (const SweepStep& step : sweep) {
    SCOPED_TRACE(step.value);
    SliderOf("Dog").SetValue(step.value);
    EXPECT_EQ(AudioOf("Dog").Volume(), step.value);
    EXPECT_EQ(PictureOf("Dog").Drawn(), step.pictureDrawn);
    EXPECT_EQ(CharacterOf("Dog").Shown(), step.characterShown);
  }
  std::vector<float> traced;
  for (const auto& line : t.engine.Trace().Of("audio"))
    if (line["audio"] == "Canvas/Dog" && line.contains("volume")) traced.push_back(line["volume"].get<float>());
  std::vector<float> wanted;
  for (const SweepStep& step : sweep) wanted.push_back(step.value);
  // Eight steps give eight volume lines in the same order, including those that switch nothing.
  EXPECT_EQ(traced, wanted);

  std::vector<bool> shownChanges;
  for (const auto& line : t.engine.Trace().Of("shown"))
    if (line["shown"] == "Canvas/DogCharacter") shownChanges.push_back(line["value"].get<bool>());
  // The character changes four times: on at 0.05, off at 0.0, on at 0.1 and off at the last 0.0. A
  // move such as 0.25 to 0.5 stays above zero and adds no line.
  EXPECT_EQ(shownChanges, (std::vector<bool>{true, false, true, false}));
  EXPECT_TRUE(AudioOf("Dog").IsPlaying());
}

TEST_F(VolumeChangerTest, AValueBelowZeroSwitchesNeitherThePictureNorTheCharacter) {
  // The minimum of -1 gives the slider room to hold -0.5.
  Open(true, -1.0f);
  SliderOf("Dog").SetValue(0.6f);
  SliderOf("Dog").SetValue(-0.5f);
  // -0.5 is neither above zero nor equal to it, so both stay as 0.6 left them.
  EXPECT_FALSE(PictureOf("Dog").Drawn());
  EXPECT_TRUE(CharacterOf("Dog").Shown());
  // The audio source's own scale stops at silence.
  EXPECT_EQ(AudioOf("Dog").Volume(), 0.0f);
}

TEST_F(VolumeChangerTest, ASliderThatDoesNotStartAtZeroIsStillResetSilentlyBeforeTheFirstFrame) {
  Open(true, 0.0f, 0.8f);
  EXPECT_EQ(SliderOf("Cat").Value(), 0.0f);
  EXPECT_EQ(AudioOf("Cat").Volume(), 0.0f);
  EXPECT_TRUE(AudioOf("Cat").IsPlaying());
  for (const LogLine& l : t.engine.Log().Lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

}  // namespace
}  // namespace tb
