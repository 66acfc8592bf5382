// `--audio-out`: the game's own mix as a WAV file, on the runner's wall clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner_support.h"

namespace tb::testing {
namespace {

// Two characters dropped at odd times, then the ad-marked bell, whose first drag asks for an
// interstitial that holds the game for two seconds.
constexpr const char* kStageSession = R"({"seed": 5, "prefs": {"ConsentAd": 1},
 "ads": {"fillRate": 1.0, "displaySeconds": 2.0, "loadSeconds": [0.5, 0.5]},
 "steps": [
 {"at": 16.5, "tap": "Canvas/PreMenuPanel/PlayButton"},
 {"at": 18.0, "tap": "Canvas/MainMenuPanel/ModeMusic"},
 {"at": 24.5, "tap": "Canvas/ResolutionPanel/Card/PortraitButton"},
 {"at": 30.5, "tap": "Canvas/TutorialPanel/SkipButton"},
 {"at": 31.13, "drag": {"from": "Canvas/Tray/Drum", "to": "Canvas/Stage/Slot1/Pad", "seconds": 0.4}},
 {"at": 32.71, "drag": {"from": "Canvas/Tray/Bass", "to": "Canvas/Stage/Slot2/Pad", "seconds": 0.4}},
 {"at": 34.0, "drag": {"from": "Canvas/Tray/Bell", "to": "Canvas/Stage/Slot4/Pad", "seconds": 0.4}},
 {"at": 38.0, "quit": true}]})";

// The raw bytes of a WAV file, read at fixed offsets: a 44-byte header followed by 16-bit stereo
// samples. The accessors do not check that layout; the test compares the header fields itself.
struct Wav {
  std::vector<unsigned char> bytes;
  // Reads an `n`-byte little-endian number, `n` at most 4, by starting at its highest byte. The
  // bytes 44 AC 00 00 (hex) give 0xAC44, which is 44100. Reading past the end throws through `at`.
  uint32_t U(size_t at, int n) const {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | bytes.at(at + static_cast<size_t>(i));
    return v;
  }
  // The data size stands at offset 40, and a frame is two 2-byte samples: 176400 bytes are 44100
  // frames, or one second.
  int64_t Frames() const { return static_cast<int64_t>(U(40, 4) / 4); }
  // The left sample comes first in its frame. The cast brings the sign back, so 0xFFFF reads as
  // -1.
  int16_t Left(int64_t frame) const { return static_cast<int16_t>(U(44 + 4 * static_cast<size_t>(frame), 2)); }
  int Peak(double from, double to) const {
    int peak = 0;
    // Seconds become frame numbers at 44100 per second, with `to` itself left out. A range past
    // the end of the file is cut short, and an empty range gives 0. Samples are widened to `int`
    // first, as the magnitude of -32768 does not fit 16 bits.
    for (int64_t f = std::llround(from * 44100); f < std::llround(to * 44100) && f < Frames(); ++f)
      peak = std::max(peak, std::abs(static_cast<int>(Left(f))));
    return peak;
  }
};

Wav ReadWav(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses keep this from being read as a function declaration. A file that cannot
  // be opened gives no bytes, which the 44-byte check in the test catches.
  return Wav{std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
}

// The wall-clock spans of every full-screen ad, in order.
std::vector<std::pair<double, double>> AdSpans(const std::vector<nlohmann::json>& trace) {
  std::vector<std::pair<double, double>> spans;
  // Negative until some ad has been displayed, so a Hidden event before that adds no span.
  double open = -1.0;
  for (const auto& l : trace) {
    const std::string event = l.value("event", "");
    for (const char* format : {"Interstitial", "AppOpen", "Rewarded", "RewardedInterstitial"}) {
      // The whole event name is compared, so "RewardedInterstitialDisplayed" does not also count
      // as an "Interstitial".
      if (event == std::string(format) + "Displayed") open = l.at("wall").get<double>();
      if (event == std::string(format) + "Hidden" && open >= 0.0) spans.push_back({open, l.at("wall").get<double>()});
    }
  }
  return spans;
}

}  // namespace

TEST(AudioOut, ASessionGivesTheSameBytesTwiceOnTheWallClockSilentWhileAnAdHoldsTheGame) {
  TempDir dir("audio-out");
  WriteFile(dir / "script.json", kStageSession);
  std::vector<Wav> runs;
  std::vector<nlohmann::json> trace;
  // The mixes get separate files, but the second run writes its trace over the first; the spans
  // below therefore come from run 1 while the samples come from run 0.
  for (int run = 0; run < 2; ++run) {
    const auto wav = dir / ("mix" + std::to_string(run) + ".wav");
    RunResult r = RunTinyband({"--headless", "--script", (dir / "script.json").string(), "--audio-out", wav.string(),
                               "--trace", (dir / "trace.jsonl").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    runs.push_back(ReadWav(wav));
    trace = ReadTrace(dir / "trace.jsonl");
  }
  // Stops here on any difference, since the checks below read one mix and stand for both.
  ASSERT_EQ(runs[0].bytes, runs[1].bytes);
  const Wav& w = runs[0];
  ASSERT_GE(w.bytes.size(), 44u);
  EXPECT_EQ(std::string(w.bytes.begin(), w.bytes.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(w.bytes.begin() + 8, w.bytes.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(w.U(20, 2), 1u);      // PCM
  EXPECT_EQ(w.U(22, 2), 2u);      // stereo
  EXPECT_EQ(w.U(24, 4), 44100u);  // rate
  EXPECT_EQ(w.U(34, 2), 16u);     // bits
  EXPECT_EQ(w.bytes.size(), 44u + 4u * static_cast<size_t>(w.Frames()));

  const auto spans = AdSpans(trace);
  ASSERT_FALSE(spans.empty());
  double held = 0.0;
  for (const auto& [from, to] : spans) held += to - from;
  // The bell is the last drag of the script, so its ad is the last span; earlier ads still count
  // towards `held`.
  const auto [shown, hidden] = spans.back();
  ASSERT_GT(shown, 34.0) << "the bell's ad";
  ASSERT_NEAR(hidden - shown, 2.0, 0.05);
  // The file runs to the quit on the wall clock: game time plus the time ads held the game.
  EXPECT_NEAR(static_cast<double>(w.Frames()) / 44100.0, 38.0 + held, 0.05);
  EXPECT_GT(w.Peak(shown - 1.0, shown), 1000) << "the stage is heard";
  // The 0.05 s taken off both ends keeps the fade or frame around the ad's edges out of the
  // measurement.
  EXPECT_EQ(w.Peak(shown + 0.05, hidden - 0.05), 0) << "silent under the ad";
  EXPECT_GT(w.Peak(hidden + 0.1, hidden + 1.0), 1000) << "the band plays on after the ad";
  // A peak of 32767 would mean that the mix had reached the top of the 16-bit range.
  EXPECT_LT(w.Peak(0.0, 40.0), 32767);
}

// The output path is checked before the session starts: the exit status is 2, the message names
// the file and no trace is created.
TEST(AudioOut, APathThatCannotBeWrittenStopsTheRunBeforeItStarts) {
  TempDir dir("audio-out-bad");
  RunResult r = RunTinyband({"--headless", "--until", "1", "--audio-out", (dir / "no/such/folder/mix.wav").string(),
                             "--trace", (dir / "trace.jsonl").string()});
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("mix.wav"), std::string::npos) << r.output;
  EXPECT_FALSE(std::filesystem::exists(dir / "trace.jsonl")) << "nothing runs";
}

}  // namespace tb::testing
