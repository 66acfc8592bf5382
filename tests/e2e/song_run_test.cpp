// The music stage's recorder through the runner, on an empty stage: a record tapped and stopped
// at once, and a take of silence, leave the songs folder, the last song and the play button as
// they were, with and without a song kept from before.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "platform/media/wav_writer.h"
#include "runner_support.h"

namespace tb::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The fields of the `component` on `object` as inspected at game time `at`.
Json SongRunFields(const std::vector<Json>& trace, const std::string& component, const std::string& object, double at) {
  for (const Json& l : trace)
    if (l.value("inspect", "") == component && l.value("object", "") == object && l.value("t", -1.0) == at)
      return l["fields"];
  return {};
}

TEST(SongRun, AnImmediateStopAndASilentTakeKeepTheLastSong) {
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "a song kept before" : "no song yet");
    TempDir dir("song-run");
    const fs::path assets = dir / "assets";
    fs::create_directories(assets);
    for (const char* sub : {"sprites", "sounds", "anims", "fonts", "scenes"})
      fs::create_directory_symlink(fs::path(TINYBAND_SOURCE_ASSETS) / sub, assets / sub);
    WriteFile(assets / "game.json", Json{{"firstScene", "MusicGameplayPortrait"}}.dump());
    fs::create_directories(dir / "data/songs");
    if (kept) {
      const std::vector<int16_t> pcm(2 * 4410, 7);
      std::ofstream(dir / "data/songs/song-000001.wav", std::ios::binary) << WavBytes(pcm.data(), 4410);
    }
    auto call = [](double at, const char* op) { return Json{{"at", at}, {"call", {{"component", "SongRecorder"}, {"op", op}}}}; };
    auto inspect = [](double at, const char* component, const char* object) {
      return Json{{"at", at}, {"inspect", {{"component", component}, {"object", object}}}};
    };
    // The stage's bar is 2.4 s: the first stop comes before the take's first bar, the second
    // one bar after it.
    const Json steps = {call(1.0, "ToggleRecord"),
                        call(1.05, "ToggleRecord"),
                        inspect(1.5, "SongRecorder", "Canvas/Stage"),
                        inspect(1.5, "Button", "Canvas/Stage/PlayButton"),
                        call(3.0, "ToggleRecord"),
                        call(7.2, "ToggleRecord"),
                        inspect(7.5, "SongRecorder", "Canvas/Stage"),
                        inspect(7.5, "Button", "Canvas/Stage/PlayButton"),
                        {{"at", 8.0}, {"quit", true}}};
    WriteFile(dir / "script.json", Json{{"prefs", {{"ConsentAd", 1}}}, {"steps", steps}}.dump());
    const RunResult run = RunTinyband({"--headless", "--assets-dir", assets.string(), "--data-dir", (dir / "data").string(),
                                       "--script", (dir / "script.json").string(), "--trace",
                                       (dir / "trace.jsonl").string(), "--audio-out", (dir / "mix.wav").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<Json> trace = ReadTrace(dir / "trace.jsonl");
    const std::string last = kept ? "songs/song-000001.wav" : "";
    for (const double at : {1.5, 7.5}) {
      SCOPED_TRACE(at);
      const Json recorder = SongRunFields(trace, "SongRecorder", "Canvas/Stage", at);
      ASSERT_TRUE(recorder.is_object());
      EXPECT_EQ(recorder["recording"], false);
      EXPECT_EQ(recorder["lastFile"], last);
      EXPECT_EQ(recorder["recordingCue"]["shown"], false);
      EXPECT_EQ(SongRunFields(trace, "Button", "Canvas/Stage/PlayButton", at)["interactable"], kept);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "data/songs"), fs::directory_iterator()), kept ? 1 : 0);
    // The silent take was under way: recording was not refused.
    EXPECT_TRUE(std::any_of(trace.begin(), trace.end(), [](const Json& l) {
      return l.value("log", "") == "SongRecorder: the take was silent, so the last song stays";
    }));
  }
}

}  // namespace
}  // namespace tb::testing
