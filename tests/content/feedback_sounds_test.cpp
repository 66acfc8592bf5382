// The shipped scenes give every touch its feedback sound: a click on every on-screen key (one
// pitch per row), a pop on every balloon, a jingle on every win and lose panel.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "platform/engine.h"
#include "platform/media/show_sound.h"
#include "platform/media/tap_sound.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"

namespace tb::testing {
namespace {

// Calls f on the object itself before its children, depth first, so a caller also gets the root it
// passes in.
void Visit(const SceneObject& o, const std::function<void(const SceneObject&)>& f) {
  f(o);
  for (const auto& c : o.Children()) Visit(*c, f);
}

TEST(ShippedFeedbackSounds, EveryKeyClicksWithOnePitchPerRow) {
  Engine engine;
  engine.LoadSceneNow("Keyboard Typing");
  SceneObject* keyboard = engine.Find("Canvas/Keyboard");
  ASSERT_NE(keyboard, nullptr);
  // Rows are told apart by the exact float y of each key's rect. A key placed slightly off its
  // neighbours' y opens a row of its own.
  std::map<float, std::set<int>> pitchesByRow;
  int keys = 0;
  for (const auto& key : keyboard->Children()) {
    const TapSound* sound = key->GetComponent<TapSound>();
    ASSERT_NE(sound, nullptr) << key->Name();
    ASSERT_TRUE(sound->clip);
    EXPECT_EQ(sound->clip->name, "sfx_key");
    pitchesByRow[key->Rect().position.y].insert(sound->pitch);
    ++keys;
  }
  EXPECT_GE(keys, 40);
  // A physical keyboard's keys click too, through the field they type into.
  const InputField* field = engine.Find("Canvas/TextField/Text")->GetComponent<InputField>();
  ASSERT_TRUE(field && field->keySound);
  EXPECT_EQ(field->keySound->name, "sfx_key");
  // A row must hold exactly one pitch, and the set of row pitches must be as large as the map.
  // Rows with pitches 0, 2 and 2 give {0, 2}, so 2 against 3 rows fails.
  std::set<int> rowPitches;
  for (const auto& [y, pitches] : pitchesByRow) {
    EXPECT_EQ(pitches.size(), 1u) << "row at " << y;
    rowPitches.insert(*pitches.begin());
  }
  EXPECT_EQ(rowPitches.size(), pitchesByRow.size()) << "each row its own pitch";
}

TEST(ShippedFeedbackSounds, EveryBalloonPopsAndEveryResultPanelPlaysItsJingle) {
  for (const char* scene : {"Music Memory Game", "Coloring Shape"}) {
    Engine engine;
    engine.LoadSceneNow(scene);
    const ShowSound* win = engine.Find("Canvas/WinPanel")->GetComponent<ShowSound>();
    const ShowSound* lose = engine.Find("Canvas/LosePanel")->GetComponent<ShowSound>();
    ASSERT_TRUE(win && lose) << scene;
    EXPECT_EQ(win->clip->name, "sfx_win");
    EXPECT_EQ(lose->clip->name, "sfx_lose");
  }
  Engine engine;
  engine.LoadSceneNow("Music Memory Game");
  int balloons = 0;
  for (const char* grid : {"GridSmall", "GridPyramid", "GridRing", "GridBig"})
    Visit(*engine.Find(std::string("Canvas/Play/") + grid), [&](const SceneObject& o) {
      // Both the name prefix and a Button are needed to count as a balloon, so decoration named
      // alike is passed over. A failed ASSERT below returns from this lambda only, and the walk
      // goes on to the next object.
      if (!o.Name().starts_with("Balloon") || !o.GetComponent<Button>()) return;
      const TapSound* sound = o.GetComponent<TapSound>();
      ASSERT_NE(sound, nullptr) << o.Path();
      EXPECT_EQ(sound->clip->name, "sfx_pop");
      ++balloons;
    });
  // Without this floor, renamed balloons would match nothing above and the test would pass having
  // checked none.
  EXPECT_GT(balloons, 10);
}

}  // namespace
}  // namespace tb::testing
