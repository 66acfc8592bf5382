/*
 * Plays one scripted headless session twice through the runner and compares the two traces entry
 * by entry. The runs share a script and write separate trace files.
 */
#include <gtest/gtest.h>

#include "runner_support.h"

namespace tb::testing {
namespace {

// A headless run is a replay: the same script and seed give the same trace, line for line.
TEST(Replay, TheSameScriptAndSeedGiveTheSameTrace) {
  TempDir dir("replay");
  WriteFile(dir / "script.json", R"({"seed": 11, "prefs": {"ConsentAd": 1}, "steps": [
    {"at": 14, "call": {"component": "MusicMainMenuHandler", "op": "MenuSelection", "arg": 2}},
    {"at": 21, "call": {"component": "MusicMemoryGameplay", "op": "OnClick", "arg": 0}},
    {"at": 22, "call": {"component": "MusicMemoryGameHandler", "op": "GameplayHome"}},
    {"at": 28, "call": {"component": "MusicMainMenuHandler", "op": "MenuSelection", "arg": 5}},
    {"at": 40, "quit": true}]})");
  std::vector<std::vector<nlohmann::json>> traces;
  for (int run = 0; run < 2; ++run) {
    const auto trace = dir / ("trace" + std::to_string(run) + ".jsonl");
    RunResult r = RunTinyband({"--headless", "--script", (dir / "script.json").string(), "--trace", trace.string()});
    ASSERT_EQ(r.status, 0) << r.output;
    traces.push_back(ReadTrace(trace));
  }
  // Guards against a hollow pass: two empty or very short traces would also be equal.
  ASSERT_GT(traces[0].size(), 100u);
  ASSERT_EQ(traces[0].size(), traces[1].size());
  // The equal sizes asserted above keep the index valid in both traces. Parsed JSON is compared,
  // and the first difference ends the test.
  for (size_t i = 0; i < traces[0].size(); ++i) ASSERT_EQ(traces[0][i], traces[1][i]) << "line " << i;
}

}  // namespace
}  // namespace tb::testing
