/*
 * Plays controllers, built in code or parsed from JSON, on an Animator and checks the resulting
 * pose against values worked out by hand. The fixture loads one object with an Animator; a test
 * gives it a controller, moves the game clock with RunTo and compares offset, scale and rotation
 * through ExpectPose. Several tests share Sweep, whose pose at fraction u of its second is offset
 * (10u, 20u), scale (1+u, 1+2u) and rotation 90u.
 */
#include "platform/media/animator.h"

#include <gtest/gtest.h>

#include "media_test_support.h"
#include "test_support.h"

namespace tb {
namespace {

// values[i] is the key at times[i], so both lists need the same length. An inner vector has two
// numbers for position and scale, one for rotation.
KeyframeTrack Track(std::vector<double> times, std::vector<std::vector<float>> values) {
  KeyframeTrack t;
  t.times = std::move(times);
  t.values = std::move(values);
  return t;
}

// Moves right 10 and up 20, grows to 2×3 and turns 90 degrees over one second.
AnimationControllerAsset Sweep(bool loop) {
  AnimationControllerAsset a;
  a.length = 1.0;
  a.loop = loop;
  a.position = Track({0.0, 1.0}, {{0, 0}, {10, 20}});
  a.scale = Track({0.0, 1.0}, {{1, 1}, {2, 3}});
  a.rotation = Track({0.0, 1.0}, {{0}, {90}});
  return a;
}

class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() {
    t.Load("Anim", R"({"objects": [{"name": "Dancer", "components": [{"type": "Animator"}]}]})");
    animator = &t.Get<Animator>("Dancer");
  }
  void ExpectPose(Vec2 offset, Vec2 scale, float rotation, const std::string& when) {
    EXPECT_NEAR(animator->offset.x, offset.x, 1e-4) << when;
    EXPECT_NEAR(animator->offset.y, offset.y, 1e-4) << when;
    EXPECT_NEAR(animator->scale.x, scale.x, 1e-4) << when;
    EXPECT_NEAR(animator->scale.y, scale.y, 1e-4) << when;
    EXPECT_NEAR(animator->rotation, rotation, 1e-3) << when;
  }
  testing::TestEngine t;
  // Belongs to the object Dancer, so it must not be used once another scene has replaced "Anim".
  Animator* animator = nullptr;
};

}  // namespace

TEST_F(AnimatorTest, InterpolatesEveryTrackLinearlyAndHoldsTheEndWithoutLoop) {
  animator->SetController(t.engine.Assets().DefineController("sweep", Sweep(false)));
  struct Case {
    double at;
    float u;  // expected fraction of the sweep
  };
  for (Case c : {Case{0.0, 0.0f}, Case{0.25, 0.25f}, Case{0.5, 0.5f}, Case{0.75, 0.75f}, Case{1.0, 1.0f},
                 Case{2.0, 1.0f}}) {
    // The controller was set before any frame ran, so the clock's time is also the time played.
    testing::RunTo(t.engine, c.at);
    ExpectPose({10 * c.u, 20 * c.u}, {1 + c.u, 1 + 2 * c.u}, 90 * c.u, "at " + std::to_string(c.at));
  }
}

TEST_F(AnimatorTest, ALoopingControllerStartsOverAfterItsLength) {
  animator->SetController(t.engine.Assets().DefineController("sweep", Sweep(true)));
  testing::RunTo(t.engine, 1.25);
  // 1.25 is one pass of 1.0 plus 0.25, so u = 0.25: offset (2.5, 5), scale (1.25, 1.5), rotation
  // 22.5.
  ExpectPose({2.5f, 5.0f}, {1.25f, 1.5f}, 22.5f, "a quarter into the second pass");
  testing::RunTo(t.engine, 3.5);
  ExpectPose({5.0f, 10.0f}, {1.5f, 2.0f}, 45.0f, "half way through the fourth pass");
}

TEST_F(AnimatorTest, SpriteFramesStepWithoutBlending) {
  AnimationControllerAsset a;
  a.length = 1.0;
  a.sprite.times = {0.0, 0.5};
  a.sprite.sprites = {"open", "shut"};
  // In the same order as sprite.sprites: the first frame is "open", the second "shut".
  a.frames = {t.engine.Assets().DefineSprite("open"), t.engine.Assets().DefineSprite("shut")};
  animator->SetController(t.engine.Assets().DefineController("blink", a));
  EXPECT_EQ(animator->frame->name, "open");
  testing::RunTo(t.engine, 0.49);
  EXPECT_EQ(animator->frame->name, "open");
  testing::RunTo(t.engine, 0.5);
  EXPECT_EQ(animator->frame->name, "shut");
  testing::RunTo(t.engine, 1.0);
  // `loop` was left at its default, so the return to the first sprite at 1.0 shows that
  // controllers loop unless told otherwise.
  EXPECT_EQ(animator->frame->name, "open");
  // Tracks the controller leaves out keep their neutral values.
  ExpectPose({0, 0}, {1, 1}, 0, "sprite-only controller");
}

TEST_F(AnimatorTest, SwappingTheControllerRestartsFromTheNewOnesBeginning) {
  animator->SetController(t.engine.Assets().DefineController("sweep", Sweep(true)));
  testing::RunTo(t.engine, 0.5);
  AnimationControllerAsset hop;
  hop.length = 2.0;
  hop.position = Track({0.0, 2.0}, {{0, 100}, {0, 0}});
  // Read from the engine, since the clock need not stand at exactly 0.5 after RunTo.
  const double swapAt = t.engine.Now();
  animator->SetController(t.engine.Assets().DefineController("hop", hop));
  EXPECT_EQ(animator->Controller()->name, "hop");
  // No frame has run since the swap, so SetController itself sets the pose. The scale goes from
  // Sweep's 1.5 and 2 back to 1 because hop has no scale track.
  ExpectPose({0, 100}, {1, 1}, 0, "at the swap");
  testing::RunTo(t.engine, swapAt + 0.5);
  // 0.5 of 2.0 seconds is a quarter of the way from 100 to 0, hence 75.
  ExpectPose({0, 75}, {1, 1}, 0, "half a second after the swap");
}

TEST_F(AnimatorTest, WithoutAControllerThePoseStaysNeutral) {
  testing::RunTo(t.engine, 0.5);
  ExpectPose({0, 0}, {1, 1}, 0, "no controller");
  EXPECT_EQ(animator->frame, nullptr);
  animator->SetController(t.engine.Assets().DefineController("sweep", Sweep(true)));
  testing::RunTo(t.engine, 0.75);
  animator->SetController(nullptr);
  testing::RunTo(t.engine, 1.0);
  // Taking the controller away resets the pose; it does not freeze where Sweep had brought it.
  ExpectPose({0, 0}, {1, 1}, 0, "controller removed");
}

TEST_F(AnimatorTest, ReactivationPlaysFromTheBeginningAndAHiddenAnimatorHoldsItsPose) {
  animator->SetController(t.engine.Assets().DefineController("sweep", Sweep(true)));
  testing::RunTo(t.engine, 0.5);
  t.Obj("Dancer").Hide();
  testing::RunTo(t.engine, 0.8);
  // Still the pose of 0.5, where it was hidden: the 0.3 seconds since then do not count.
  ExpectPose({5, 10}, {1.5f, 2}, 45, "hidden");
  t.Obj("Dancer").Show();
  ExpectPose({0, 0}, {1, 1}, 0, "shown again");
  testing::RunTo(t.engine, t.engine.Now() + 0.25);
  ExpectPose({2.5f, 5}, {1.25f, 1.5f}, 22.5f, "a quarter second after showing");
}

TEST_F(AnimatorTest, APausedGameHoldsThePoseAndSpeedScalesTime) {
  animator->SetController(t.engine.Assets().DefineController("sweep", Sweep(false)));
  animator->speed = 2.0f;
  testing::RunTo(t.engine, 0.25);
  // 0.25 seconds at speed 2 play 0.5 seconds of the sweep.
  ExpectPose({5, 10}, {1.5f, 2}, 45, "double speed");
  t.engine.SetPaused(true);
  // The clock stands at the time of the frame after the last one that ran.
  const float u = 2.0f * static_cast<float>(t.engine.Now());
  t.engine.RunFrames(30);
  // u was taken before the thirty paused frames, so any time that passed during them would show as
  // a difference.
  ExpectPose({10 * u, 20 * u}, {1 + u, 1 + 2 * u}, 90 * u, "paused");
}

TEST_F(AnimatorTest, AControllerFileDrivesTheAnimatorFromASceneField) {
  AnimationControllerAsset wobble = ParseController(
      "wobble", nlohmann::json::parse(R"({"length": 0.5, "rotation": [[0, -10], [0.25, 10], [0.5, -10]]})"),
      "wobble.json", t.engine.Assets());
  t.engine.Assets().DefineController("wobble", wobble);
  t.Load("Scene", R"({"objects": [{"name": "Duck", "components": [{"type": "Animator", "controller": "wobble"}]}]})");
  Animator& duck = t.Get<Animator>("Duck");
  testing::RunTo(t.engine, 0.15);
  // 0.15 is 0.6 of the way from the key at 0 to the one at 0.25: -10 + 0.6 × 20 = 2.
  EXPECT_NEAR(duck.rotation, 2.0f, 1e-3);
  testing::RunTo(t.engine, 0.25);
  EXPECT_NEAR(duck.rotation, 10.0f, 1e-3);
}

}  // namespace tb
