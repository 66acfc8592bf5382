/*
 * Checks the path from a JSON pattern to sound: ParsePattern turns it into notes,
 * RenderPatternFloat and RenderPattern turn those into float and 16-bit samples, and AssetStore
 * loads patterns from files. Most tests take a pattern with a single note from OneNote, change a
 * few fields and measure the result: its length, loudness, zero crossings or likeness to another
 * sound. Rendered vectors hold left and right samples in turn, so their size is twice the number
 * of frames. Malformed patterns are written to a temporary directory and loaded from there,
 * because the error must name the file as well as the place in the JSON.
 */
#include "platform/media/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <filesystem>
#include <fstream>
#include <numeric>

#include "platform/assets.h"

namespace tb {
namespace {

using Json = nlohmann::json;
constexpr int kRate = 44100;

// FindInstrument fills i through the reference. EXPECT is used because ASSERT cannot return from a
// function that has a result; for an unknown name the test fails but the call still returns.
bool IsPitchedName(const std::string& name) {
  Instrument i{};
  EXPECT_TRUE(FindInstrument(name, i)) << name;
  return IsPitched(i);
}

// Puts one note on the first step and rests on the others. A bare number means a scale degree to a
// pitched instrument and a velocity to a drum, hence 1 or 1.0. The notes array must have exactly
// as many entries as steps, so a test that changes one has to change the other.
Json OneNote(const std::string& instrument, int steps = 16) {
  Json notes = Json::array();
  for (int i = 0; i < steps; ++i) notes.push_back(nullptr);
  notes[0] = IsPitchedName(instrument) ? Json(1) : Json(1.0);
  return {{"tempo", 100}, {"steps", steps}, {"instrument", instrument}, {"notes", notes}};
}

// Squares are summed in double so that small ones are not lost in a long buffer. The samples {0.3,
// 0.4} give sqrt(0.25 / 2), about 0.354. An empty vector gives NaN, which fails every greater-than
// check.
double Rms(const std::vector<float>& s) {
  double sum = 0.0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return std::sqrt(sum / static_cast<double>(s.size()));
}

std::vector<float> Left(const std::vector<float>& s) {
  std::vector<float> out;
  for (size_t i = 0; i < s.size(); i += 2) out.push_back(s[i]);
  return out;
}

// Zero crossings per second in the first 0.1 s of the left channel: a rough measure of brightness.
double CrossingRate(const std::vector<float>& s) {
  auto l = Left(s);
  // This keeps 4410 samples. A shorter sound would be filled up with zeros, which count as
  // positive and add no crossings among themselves.
  l.resize(kRate / 10);
  int crossings = 0;
  for (size_t i = 1; i < l.size(); ++i)
    if ((l[i - 1] < 0.0f) != (l[i] < 0.0f)) ++crossings;
  // Scales the count to one second: 20 crossings in 4410 samples become 200, the rate of a 100 Hz
  // sine, which crosses zero twice per period.
  return crossings * static_cast<double>(kRate) / static_cast<double>(l.size());
}

// The loudness test and the pairwise comparison run over this list, so a new instrument is covered
// by them only once it is added here.
const std::vector<std::string> kAllInstruments{"kick", "snare", "hihat", "clap", "bass", "lead", "pluck",
                                               "pad",  "chords", "ooh", "bell", "boing", "pop"};

}  // namespace

TEST(Synth, RendersTheSamePatternToTheSameSamplesEveryTime) {
  for (const char* name : {"snare", "pluck", "clap", "ooh"}) {
    const Json p = OneNote(name);
    // Two separate renders must agree sample for sample, so any noise in an instrument has to
    // start from the same state each time.
    EXPECT_EQ(RenderPattern(p, kRate), RenderPattern(p, kRate)) << name;
  }
}

TEST(Synth, LoopLastsExactlyStepsTimesTheRoundedStep) {
  struct Case {
    double tempo;
    int steps;
    int perBeat;
    int rate;
    size_t frames;  // steps × round(rate × 60 / (tempo × perBeat))
  };
  // Rounding is done per step, before multiplying. At 120 bpm that gives 16 × 5513 = 88208 frames,
  // where rounding the whole loop would give 88200.
  const Case cases[] = {
      {100, 16, 4, 44100, 16 * 6615},   // 6615 exactly
      {120, 16, 4, 44100, 16 * 5513},   // 5512.5 rounds up
      {90, 12, 3, 48000, 12 * 10667},   // 10666.67
      {60, 1, 1, 22050, 22050},
      {240, 256, 8, 44100, 256 * 1378},  // 1378.125
  };
  for (const Case& c : cases) {
    Json p = OneNote("kick", c.steps);
    p["tempo"] = c.tempo;
    p["stepsPerBeat"] = c.perBeat;
    const auto samples = RenderPattern(p, c.rate);
    EXPECT_EQ(samples.size(), 2 * c.frames) << c.tempo << " bpm, " << c.steps << " steps at " << c.rate;
  }
}

TEST(Synth, LoopsOfOneTempoShareTheirStepGridSoTheyLayer) {
  Json shortLoop = OneNote("hihat", 16);
  Json longLoop = OneNote("bass", 48);
  // A beat at 123 bpm is 21512.2 frames, not a whole number. Rounding each loop as a whole could
  // leave the long one a frame off three times the short one, and layered loops would drift apart.
  shortLoop["tempo"] = longLoop["tempo"] = 123;
  EXPECT_EQ(RenderPattern(longLoop, kRate).size(), 3 * RenderPattern(shortLoop, kRate).size());
}

TEST(Synth, EveryInstrumentIsAudibleFiniteAndBelowFullScale) {
  for (const std::string& name : kAllInstruments) {
    const Json p = OneNote(name);
    const auto f = RenderPatternFloat(ParsePattern(p, name), kRate);
    // Checked apart from the peak, because std::max(peak, NaN) keeps peak and would hide a NaN.
    bool finite = std::all_of(f.begin(), f.end(), [](float v) { return std::isfinite(v); });
    EXPECT_TRUE(finite) << name;
    float peak = 0.0f;
    for (float v : f) peak = std::max(peak, std::abs(v));
    EXPECT_LE(peak, 0.9f) << name;
    EXPECT_GT(Rms(f), 0.003) << name << " is nearly silent";
    const auto pcm = RenderPattern(p, kRate);
    // A sample at either end of the 16-bit range would suggest that it was clipped.
    EXPECT_TRUE(std::none_of(pcm.begin(), pcm.end(), [](int16_t v) { return v == 32767 || v == -32768; })) << name;
  }
}

TEST(Synth, ALoudDensePatternIsScaledDownInsteadOfClipping) {
  Json p = OneNote("chords");
  p["gain"] = 1.0;
  // A chord four steps long starts on every step, so four overlap at any time at full gain.
  for (int i = 0; i < 16; ++i) p["notes"][i] = Json{{"note", 40 + i}, {"length", 4}};
  const auto f = RenderPatternFloat(ParsePattern(p, "dense"), kRate);
  float peak = 0.0f;
  for (float v : f) peak = std::max(peak, std::abs(v));
  EXPECT_LE(peak, 0.8901f);
  // The lower bound makes sure the mix was scaled to a useful level and not nearly silenced.
  EXPECT_GT(peak, 0.5f);
}

TEST(Synth, InstrumentsSoundClearlyDifferentFromEachOther) {
  std::vector<std::vector<float>> sounds;
  for (const std::string& name : kAllInstruments) sounds.push_back(Left(RenderPatternFloat(ParsePattern(OneNote(name), name), kRate)));
  for (size_t a = 0; a < sounds.size(); ++a) {
    for (size_t b = a + 1; b < sounds.size(); ++b) {
      // Measures likeness regardless of loudness. For a sound and its copy at half volume, ab =
      // 0.5 aa and bb = 0.25 aa, so the ratio is 0.5 / 0.5 = 1; unrelated sounds come near 0. All
      // sounds share tempo and step count, so index i is valid in both.
      double ab = 0, aa = 0, bb = 0;
      for (size_t i = 0; i < sounds[a].size(); ++i) {
        ab += sounds[a][i] * sounds[b][i];
        aa += sounds[a][i] * sounds[a][i];
        bb += sounds[b][i] * sounds[b][i];
      }
      EXPECT_LT(std::abs(ab) / std::sqrt(aa * bb), 0.9) << kAllInstruments[a] << " and " << kAllInstruments[b];
    }
  }
  const double kick = CrossingRate(RenderPatternFloat(ParsePattern(OneNote("kick"), "k"), kRate));
  const double snare = CrossingRate(RenderPatternFloat(ParsePattern(OneNote("snare"), "s"), kRate));
  const double hihat = CrossingRate(RenderPatternFloat(ParsePattern(OneNote("hihat"), "h"), kRate));
  EXPECT_LT(kick, snare);
  EXPECT_LT(snare, hihat);
}

TEST(Synth, ANoteRingingPastTheEndWrapsToTheLoopsBeginning) {
  // One loop with a bell on its last step must equal the second half of two such loops in a row.
  Json once = OneNote("bell", 16);
  once["notes"][0] = nullptr;
  once["notes"][15] = 3;
  once["gain"] = 0.5;
  Json twice = OneNote("bell", 32);
  // OneNote put a note on step 0, which has to go. The note on step 15 then rings into the second
  // half just as the single loop's note wraps to its start.
  twice["notes"][0] = nullptr;
  twice["notes"][15] = 3;
  twice["notes"][31] = 3;
  twice["gain"] = 0.5;
  const auto a = RenderPatternFloat(ParsePattern(once, "once"), kRate);
  const auto b = RenderPatternFloat(ParsePattern(twice, "twice"), kRate);
  ASSERT_EQ(b.size(), 2 * a.size());
  // Index 4000 is the left sample of frame 2000, about 45 ms in. Without this check the comparison
  // below would also pass if both tails were cut off.
  EXPECT_GT(std::abs(a[2 * 2000]), 1e-4f) << "the tail should sound at the loop's start";
  // ASSERT stops at the first difference, where EXPECT could report thousands.
  for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[a.size() + i], 1e-5) << "sample " << i;
}

TEST(Synth, ANoteHeldAcrossTheSeamContinuesWithoutAJump) {
  Json p = OneNote("pad", 8);
  p["notes"][0] = nullptr;
  // The note starts on the last of eight steps and lasts three, so it goes on through steps 0 and
  // 1 after the wrap.
  p["notes"][7] = Json{{"degree", 1}, {"length", 3}};
  const auto l = Left(RenderPatternFloat(ParsePattern(p, "seam"), kRate));
  float largest = 0.0f;
  for (size_t i = 1; i < l.size(); ++i) largest = std::max(largest, std::abs(l[i] - l[i - 1]));
  // In a loop the last sample is followed by the first, and that jump may be no larger than the
  // largest one inside the loop.
  EXPECT_LE(std::abs(l.front() - l.back()), largest);
  // The held note is as loud just after the seam as just before it.
  const size_t span = kRate / 100;
  const std::vector<float> before(l.end() - static_cast<long>(span), l.end());
  const std::vector<float> after(l.begin(), l.begin() + static_cast<long>(span));
  EXPECT_GT(Rms(after), 0.5 * Rms(before));
  EXPECT_GT(Rms(before), 0.01);
}

TEST(Synth, ScaleDegreesAndKeysGiveTheExpectedNotes) {
  struct Case {
    const char* instrument;
    const char* key;
    const char* scale;
    Json step;
    std::vector<int> midi;
  };
  // The octave of the tonic depends on the instrument. Degree 1 in D is 62 for the pluck, and
  // degree 8 lies an octave up at 74. The bass has A at 45, so the minor third is 48; the lead has
  // C at 72, so the fourth pentatonic degree is 72 + 7 = 79. Chords stack the degree with the
  // third and fifth above it within the scale, and an explicit note ignores the key.
  const Case cases[] = {
      {"pluck", "D", "major", 1, {62}},
      {"pluck", "D", "major", 3, {66}},
      {"pluck", "D", "major", 8, {74}},
      {"bass", "A", "minor", 3, {48}},
      {"lead", "C", "pentatonic", 4, {79}},
      {"lead", "Bb", "major", Json{{"degree", 1}, {"octave", -1}}, {70}},
      {"chords", "C", "major", 1, {60, 64, 67}},
      {"chords", "C", "major", 2, {62, 65, 69}},
      {"bell", "C", "major", Json{{"note", 81}}, {81}},
  };
  for (const Case& c : cases) {
    Json p = OneNote(c.instrument, 1);
    p["key"] = c.key;
    p["scale"] = c.scale;
    p["notes"][0] = c.step;
    const BeatPattern parsed = ParsePattern(p, "notes");
    ASSERT_EQ(parsed.notes.size(), 1u);
    EXPECT_EQ(parsed.notes[0].midi, c.midi) << c.instrument << " " << c.key << " " << c.step.dump();
  }
}

TEST(Synth, RestsAndZeroVelocityHitsMakeNoNotes) {
  Json p = OneNote("clap", 4);
  p["notes"] = Json::array({nullptr, 0, Json{{"velocity", 0.5}}, 0.0});
  const BeatPattern parsed = ParsePattern(p, "rests");
  ASSERT_EQ(parsed.notes.size(), 1u);
  // The note keeps its place in the pattern, not its index among the notes that remain.
  EXPECT_EQ(parsed.notes[0].step, 2);
  EXPECT_FLOAT_EQ(parsed.notes[0].velocity, 0.5f);
}

class MalformedPattern : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory carries the test's name, so tests of this fixture that run side by side do not
    // delete each other's files.
    root_ = std::filesystem::temp_directory_path() /
            ("tinyband_synth_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root_ / "sounds");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  // Returns the error text, or "accepted" if the clip loads. That word contains neither a file nor
  // a JSON path, so the callers' searches then fail and print it.
  std::string Refusal(const std::string& name, const Json& pattern) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the store reads it.
    std::ofstream(root_ / "sounds" / (name + ".json")) << pattern.dump();
    AssetStore store(root_);
    try {
      store.GetClip(name);
    } catch (const AssetError& e) {
      return e.what();
    }
    return "accepted";
  }
  std::filesystem::path root_;
};

TEST_F(MalformedPattern, IsRefusedWithItsFileAndTheJsonPathOfTheFault) {
  struct Case {
    const char* why;
    std::function<void(Json&)> spoil;
    const char* path;
  };
  // Each case spoils one thing in a valid pattern. A fault in one field is reported at that field,
  // while a degree together with a note is reported at the step, since neither is wrong alone.
  const std::vector<Case> cases{
      {"no tempo", [](Json& p) { p.erase("tempo"); }, "/tempo"},
      {"tempo 0", [](Json& p) { p["tempo"] = 0; }, "/tempo"},
      {"fractional steps", [](Json& p) { p["steps"] = 2.5; }, "/steps"},
      {"zero steps per beat", [](Json& p) { p["stepsPerBeat"] = 0; }, "/stepsPerBeat"},
      {"unknown instrument", [](Json& p) { p["instrument"] = "tuba"; }, "/instrument"},
      {"unknown key", [](Json& p) { p["bpm"] = 90; }, "/bpm"},
      {"bad tonic", [](Json& p) { p["key"] = "H"; }, "/key"},
      {"bad scale", [](Json& p) { p["scale"] = "blues"; }, "/scale"},
      {"gain above 1", [](Json& p) { p["gain"] = 1.5; }, "/gain"},
      {"too few steps", [](Json& p) { p["notes"].erase(0); }, "/notes"},
      {"text step", [](Json& p) { p["notes"][2] = "x"; }, "/notes/2"},
      {"degree 0", [](Json& p) { p["notes"][3] = 0; }, "/notes/3"},
      {"degree and note", [](Json& p) { p["notes"][0] = Json{{"degree", 1}, {"note", 60}}; }, "/notes/0"},
      {"length 0", [](Json& p) { p["notes"][4] = Json{{"degree", 1}, {"length", 0}}; }, "/notes/4/length"},
      {"velocity above 1", [](Json& p) { p["notes"][5] = Json{{"degree", 2}, {"velocity", 3}}; }, "/notes/5/velocity"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    Json p = OneNote("pluck", 8);
    cases[i].spoil(p);
    const std::string name = "bad" + std::to_string(i);
    const std::string message = Refusal(name, p);
    EXPECT_NE(message.find((root_ / "sounds" / (name + ".json")).string()), std::string::npos) << cases[i].why << ": " << message;
    // The text on both sides of the path makes the match exact: an expected /notes does not accept
    // a message about /notes/2.
    EXPECT_NE(message.find(std::string(": at ") + cases[i].path + ": expected"), std::string::npos)
        << cases[i].why << ": " << message;
  }
}

TEST_F(MalformedPattern, ADrumStepWithAPitchIsRefused) {
  Json p = OneNote("kick", 4);
  p["notes"][1] = Json{{"degree", 2}};
  const std::string message = Refusal("pitched_kick", p);
  EXPECT_NE(message.find(": at /notes/1/degree: expected only velocity"), std::string::npos) << message;
}

TEST(Synth, DemoClipsLoadWithTheirNominalLengthAndRender) {
  AssetStore store(TINYBAND_SOURCE_ASSETS);
  for (const char* name : {"demo_kick", "demo_hihat", "demo_pluck", "demo_chords", "demo_ooh"}) {
    const AudioClip clip = store.GetClip(name);
    // 16 steps of 6615 frames are 105840 frames, which at 44100 per second last 2.4 s.
    EXPECT_DOUBLE_EQ(clip->seconds, 2.4) << name;
    const auto pcm = RenderClip(*clip, kRate);
    EXPECT_EQ(pcm.size(), 2u * 16 * 6615) << name;
  }
  EXPECT_DOUBLE_EQ(store.GetClip("demo_boing")->seconds, 2.4);
}

}  // namespace tb
