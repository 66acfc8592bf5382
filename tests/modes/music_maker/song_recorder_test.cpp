// The stage's recorder as a child uses it: record, stop, play back, and the songs it keeps.
#include "modes/music_maker/song_recorder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

#include "ads/ad_test_support.h"
#include "platform/headless/virtual_audio_device.h"
#include "platform/media/audio_renderer.h"
#include "platform/media/audio_source.h"
#include "platform/media/mixer.h"
#include "platform/media/wav_writer.h"
#include "test_support.h"

namespace tb {
namespace {

constexpr const char* kStage = R"({"objects": [
  {"name": "Analytics", "components": [{"type": "AnalyticsHandler"}]},
  {"name": "Stage", "components": [{"type": "SongRecorder", "notSavedCue": "Stage/NotSaved", "recordingCue": "Stage/Ring",
                                                 "playingCue": "Stage/Playing", "playButton": "Stage/Play"}], "children": [
    {"name": "Kick", "components": [{"type": "AudioSource", "clip": "demo_kick", "band": true}]},
    {"name": "Pluck", "components": [{"type": "AudioSource", "clip": "demo_pluck", "band": true}]},
    {"name": "NotSaved"},
    {"name": "Ring", "shown": false, "children": [{"name": "A"}, {"name": "B"}, {"name": "C"}, {"name": "D"}]},
    {"name": "Playing", "shown": false, "children": [{"name": "A"}, {"name": "B"}, {"name": "C"}, {"name": "D"}]},
    {"name": "Play", "components": [{"type": "Button"}]}
  ]}]})";

EngineOptions InFolder(const std::filesystem::path& dir) {
  EngineOptions o;
  o.dataDir = dir;
  return o;
}

// The stage heard through the headless device (the samples the runner writes as --audio-out),
// with every sample kept.
struct Band {
  explicit Band(const std::filesystem::path& dataDir) : t(InFolder(dataDir)) {
    auto a = std::make_unique<testing::RecordingAnalytics>();
    analytics = a.get();
    InstallAnalyticsSdk(t.engine, std::move(a));
    device = std::make_unique<VirtualAudioDevice>(
        t.engine, [this](const int16_t* s, int n) { heard.insert(heard.end(), s, s + 2 * n); });
    t.Load("Band", kStage);
  }
  void RunTo(double seconds) {
    while (t.engine.FrameTime() < seconds - 1e-9) {
      t.engine.Frame();
      device->Pump();
    }
  }
  // The output frame at which a change made now takes effect.
  int64_t Now() const { return std::llround(t.engine.WallTime() * kOutputRate); }
  SongRecorder& Recorder() { return t.Get<SongRecorder>("Stage"); }
  int64_t Bar() { return AudioMixer::Of(t.engine).Renderer()->Band().BarFrames(); }
  // The segments of a ring that are shown, by name ("AB--"), or "off" while the ring is hidden.
  std::string Lit(const std::string& ring) {
    if (!t.Obj("Stage/" + ring).Shown()) return "off";
    std::string on;
    for (const char* s : {"A", "B", "C", "D"}) on += t.Obj("Stage/" + ring + "/" + s).Shown() ? s : "-";
    return on;
  }
  std::vector<int16_t> Song() {
    std::vector<int16_t> pcm;
    std::string problem;
    EXPECT_TRUE(ReadWav(t.engine.DataDir() / Recorder().lastFile, pcm, problem)) << problem;
    return pcm;
  }

  testing::TestEngine t;
  testing::RecordingAnalytics* analytics = nullptr;
  std::vector<int16_t> heard;
  std::unique_ptr<VirtualAudioDevice> device;
};

// What the same stage left alone sounds like up to `seconds`; heard first, one engine at a time.
std::vector<int16_t> BandAlone(double seconds) {
  testing::TempDir other;
  Band alone(other.path);
  alone.RunTo(seconds);
  return alone.heard;
}

void WriteSong(const std::filesystem::path& file, int frames) {
  const std::vector<int16_t> pcm(static_cast<size_t>(frames) * 2, 7);
  std::ofstream(file, std::ios::binary) << WavBytes(pcm.data(), frames);
}

}  // namespace

TEST(SongRecorder, ASongIsTheBandsMixFromTheNextBarUntilTheSecondTap) {
  testing::TempDir dir;
  Band b(dir.path);
  b.RunTo(0.7);
  const int64_t tapped = b.Now();
  b.Recorder().ToggleRecord();
  EXPECT_TRUE(b.Recorder().recording);
  b.RunTo(2.9);
  const int64_t stopped = b.Now();
  b.Recorder().ToggleRecord();
  b.RunTo(3.0);
  ASSERT_FALSE(b.Recorder().recording);

  const int64_t bar = b.Bar();
  ASSERT_GT(bar, 0);
  // The band clock started with the scene at output frame 0.
  const int64_t from = (tapped + bar - 1) / bar * bar;
  const std::vector<int16_t> song = b.Song();
  ASSERT_EQ(static_cast<int64_t>(song.size()), 2 * (stopped - from));
  EXPECT_TRUE(std::equal(song.begin(), song.end(), b.heard.begin() + 2 * from));
  EXPECT_FLOAT_EQ(b.Recorder().secondsRecorded, static_cast<float>(static_cast<double>(stopped - from) / kOutputRate));
  EXPECT_EQ(b.Recorder().lastFile, "songs/song-000001.wav");

  ASSERT_EQ(b.analytics->events.size(), 1u);
  EXPECT_EQ(b.analytics->events[0].name, "SongRecorded");
  ASSERT_EQ(b.analytics->events[0].params.size(), 1u);
  EXPECT_EQ(b.analytics->events[0].params[0].name, "seconds");
  EXPECT_DOUBLE_EQ(std::get<double>(b.analytics->events[0].params[0].value),
                   std::round(static_cast<double>(stopped - from) / kOutputRate * 10.0) / 10.0);
}

TEST(SongRecorder, ASongEndsByItselfAtSixtySecondsAndTheRingShowsTheTimeLeft) {
  testing::TempDir dir;
  Band b(dir.path);
  // Four segments of 15 s each; the last ones in the list go first.
  auto lit = [&] { return b.Lit("Ring"); };
  // Past the recorder's first frame, as a child's tap is.
  b.RunTo(0.01);
  b.Recorder().ToggleRecord();
  EXPECT_TRUE(b.t.Obj("Stage/Ring").Shown());
  EXPECT_EQ(lit(), "ABCD");
  b.RunTo(20.0);
  EXPECT_EQ(lit(), "ABC-");
  b.RunTo(30.0);
  EXPECT_NEAR(b.Recorder().SecondsLeft(), 30.0, 2.5);
  b.RunTo(50.0);
  EXPECT_EQ(lit(), "A---");
  b.RunTo(62.5);
  EXPECT_FALSE(b.Recorder().recording);
  EXPECT_FALSE(b.t.Obj("Stage/Ring").Shown());
  EXPECT_EQ(b.Song().size(), static_cast<size_t>(2 * 60 * kOutputRate));
}

TEST(SongRecorder, AFullScreenAdThatHoldsTheGameLeavesNoGapInTheSong) {
  testing::TempDir dir;
  Band b(dir.path);
  b.Recorder().ToggleRecord();
  b.RunTo(1.5);
  const size_t before = b.heard.size();
  // Two seconds of an ad: the game clock and the band stand still, the device hears silence.
  b.t.engine.SetPaused(true);
  for (int i = 0; i < 120; ++i) {
    b.t.engine.Frame();
    b.device->Pump();
  }
  b.t.engine.SetPaused(false);
  b.RunTo(2.5);
  b.Recorder().ToggleRecord();
  b.RunTo(2.6);
  // Recording was asked for at time 0, a bar line.
  const int64_t from = 0;
  const std::vector<int16_t> song = b.Song();
  // As long as the game time it spans, and what was heard up to the ad comes first.
  EXPECT_NEAR(static_cast<double>(song.size() / 2) / kOutputRate, 2.5 - static_cast<double>(from) / kOutputRate, 0.05);
  ASSERT_GT(song.size(), before - 2 * from);
  EXPECT_TRUE(std::equal(b.heard.begin() + 2 * from, b.heard.begin() + static_cast<long>(before) - 4096,
                         song.begin()));
}

TEST(SongRecorder, KeepsTheNewestFiftySongsAndLeavesOtherFilesAlone) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir / "songs");
  for (int n = 3; n <= 52; ++n) {
    char name[24];
    std::snprintf(name, sizeof name, "song-%06d.wav", n);
    WriteSong(dir / "songs" / name, 10);
  }
  std::ofstream(dir / "songs" / "notes.txt") << "not a song";
  Band b(dir.path);
  b.RunTo(0.1);
  EXPECT_EQ(b.Recorder().lastFile, "songs/song-000052.wav");
  EXPECT_TRUE(testing::Logged(b.t.engine, "skipped notes.txt"));

  b.Recorder().ToggleRecord();
  b.RunTo(2.5);
  b.Recorder().ToggleRecord();
  b.RunTo(2.6);
  EXPECT_EQ(b.Recorder().lastFile, "songs/song-000053.wav");
  const auto songs = SongRecorder::ListSongs(dir / "songs");
  ASSERT_EQ(songs.size(), 50u);
  EXPECT_EQ(songs.front().filename(), "song-000004.wav");
  EXPECT_TRUE(std::filesystem::exists(dir / "songs" / "notes.txt"));
}

TEST(SongRecorder, ACorruptLastSongIsSkippedWithAWarningAndPlaysNothing) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir / "songs");
  WriteSong(dir / "songs" / "song-000001.wav", 10);
  // A song cut short: its header promises more than the file holds.
  std::filesystem::resize_file(dir / "songs" / "song-000001.wav", 44 + 8);
  Band b(dir.path);
  b.RunTo(0.1);
  b.Recorder().TogglePlay();
  EXPECT_FALSE(b.Recorder().playing);
  EXPECT_TRUE(testing::Logged(b.t.engine, "skipped songs/song-000001.wav, torn or corrupt"));
}

TEST(SongRecorder, ASongThatCannotBeWrittenLogsOneErrorAndShowsNotSaved) {
  testing::TempDir dir;
  // songs/ is taken by a file, so nothing can be written in it (even by a user who may write
  // anywhere, such as root).
  std::ofstream(dir / "songs") << "in the way";
  Band b(dir.path);
  b.RunTo(0.1);
  EXPECT_FALSE(b.t.Obj("Stage/NotSaved").Shown());
  b.Recorder().ToggleRecord();
  // The take begins on the next bar.
  b.RunTo(2.0 + b.Bar() / static_cast<double>(kOutputRate));
  b.Recorder().ToggleRecord();
  b.RunTo(b.t.engine.FrameTime() + 0.1);
  EXPECT_TRUE(b.Recorder().notSaved);
  EXPECT_TRUE(b.t.Obj("Stage/NotSaved").Shown());
  int errors = 0;
  for (const LogLine& l : b.t.engine.Log().Lines()) errors += l.text.find("could not be saved") != std::string::npos;
  EXPECT_EQ(errors, 1);
  // The song is still there to hear, and the band plays on.
  b.Recorder().TogglePlay();
  EXPECT_TRUE(b.Recorder().playing);
}

TEST(SongRecorder, PlayBackHoldsTheBandAndLetsItBackInPhase) {
  constexpr double kEnd = 4.5;
  const std::vector<int16_t> reference = BandAlone(kEnd);
  testing::TempDir dir;
  Band b(dir.path);
  b.Recorder().ToggleRecord();
  b.RunTo(1.5);
  b.Recorder().ToggleRecord();
  b.RunTo(1.6);
  const double length = b.Recorder().secondsRecorded;
  ASSERT_GT(length, 0.5);
  b.Recorder().TogglePlay();
  const int64_t played = b.Now();
  EXPECT_TRUE(b.Recorder().playing);
  b.RunTo(kEnd);
  EXPECT_FALSE(b.Recorder().playing);

  // While the song plays the stage sounds different; after it, the band is where it would have been.
  const int64_t back = played + std::llround(length * kOutputRate) + 735 + 2 * AudioRenderer::kFadeFrames;
  ASSERT_EQ(b.heard.size(), reference.size());
  ASSERT_LT(2 * back, static_cast<int64_t>(reference.size()));
  EXPECT_FALSE(std::equal(b.heard.begin() + 2 * (played + 4096), b.heard.begin() + 2 * (played + 8192),
                          reference.begin() + 2 * (played + 4096)));
  EXPECT_TRUE(std::equal(b.heard.begin() + 2 * back, b.heard.end(), reference.begin() + 2 * back));
}

// A four-second song: the play button's ring empties as it plays, a tap stops the song at once
// (the band alone is heard again), and a song left to play hides the ring at its end.
TEST(SongRecorder, WhileASongPlaysItsRingShowsWhatIsLeftAndATapStopsIt) {
  constexpr double kEnd = 9.0;
  const std::vector<int16_t> reference = BandAlone(kEnd);
  testing::TempDir dir;
  Band b(dir.path);
  EXPECT_EQ(b.Lit("Playing"), "off");
  // Recorded from the bar line at 0.
  b.Recorder().ToggleRecord();
  b.RunTo(4.0);
  b.Recorder().ToggleRecord();
  b.RunTo(4.1);
  ASSERT_NEAR(b.Recorder().secondsRecorded, 4.0, 0.02);
  EXPECT_EQ(b.Lit("Playing"), "off") << "recording is not playing";

  b.Recorder().TogglePlay();
  EXPECT_EQ(b.Lit("Playing"), "ABCD");
  b.RunTo(5.6);
  EXPECT_EQ(b.Lit("Playing"), "ABC-");
  b.RunTo(7.6);
  EXPECT_EQ(b.Lit("Playing"), "A---");
  const int64_t stopped = b.Now();
  b.Recorder().TogglePlay();
  EXPECT_FALSE(b.Recorder().playing);
  EXPECT_EQ(b.Lit("Playing"), "off");
  b.RunTo(kEnd);
  // Past the frame the stop waits for and the fade, only the band: the song stopped.
  const int64_t back = stopped + 735 + 2 * AudioRenderer::kFadeFrames;
  ASSERT_EQ(b.heard.size(), reference.size());
  EXPECT_TRUE(std::equal(b.heard.begin() + 2 * back, b.heard.end(), reference.begin() + 2 * back));

  b.Recorder().TogglePlay();
  EXPECT_EQ(b.Lit("Playing"), "ABCD") << "a new play shows the whole ring again";
  b.RunTo(kEnd + 3.9);
  EXPECT_TRUE(b.Recorder().playing);
  b.RunTo(kEnd + 4.1);
  EXPECT_FALSE(b.Recorder().playing);
  EXPECT_EQ(b.Lit("Playing"), "off");
}

// Taps a child makes out of turn: play while recording ends the take and plays it, record while
// playing stops the song, and an ad that holds the game holds the ring with the song.
TEST(SongRecorder, PlayWhileRecordingPlaysTheTakeAndTheRingWaitsForAnAd) {
  testing::TempDir dir;
  Band b(dir.path);
  b.Recorder().ToggleRecord();
  b.RunTo(2.0);
  b.Recorder().TogglePlay();
  EXPECT_TRUE(b.Recorder().recording) << "the take ends with the renderer's next buffer";
  b.RunTo(2.1);
  ASSERT_FALSE(b.Recorder().recording);
  EXPECT_TRUE(b.Recorder().playing);
  EXPECT_EQ(b.Lit("Ring"), "off");
  EXPECT_EQ(b.Lit("Playing"), "ABCD");
  b.RunTo(2.8);
  EXPECT_EQ(b.Lit("Playing"), "ABC-");

  b.t.engine.SetPaused(true);
  for (int i = 0; i < 120; ++i) {
    b.t.engine.Frame();
    b.device->Pump();
  }
  EXPECT_EQ(b.Lit("Playing"), "ABC-");
  b.t.engine.SetPaused(false);
  EXPECT_TRUE(b.Recorder().playing);
  b.RunTo(3.6);
  EXPECT_EQ(b.Lit("Playing"), "A---");

  b.Recorder().ToggleRecord();
  EXPECT_FALSE(b.Recorder().playing);
  EXPECT_TRUE(b.Recorder().recording);
  EXPECT_EQ(b.Lit("Playing"), "off");
  EXPECT_EQ(b.Lit("Ring"), "ABCD");
}

// A child who has recorded nothing sees a dimmed play button; it lights up while a take is under
// way (play then ends the take and plays it) and stays lit once a song is kept, on the next visit too.
TEST(SongRecorder, ThePlayButtonIsDimmedUntilThereIsSomethingToHear) {
  testing::TempDir dir;
  {
    Band b(dir.path);
    b.RunTo(0.1);
    const Button& play = b.t.Get<Button>("Stage/Play");
    EXPECT_FALSE(play.interactable);
    b.Recorder().ToggleRecord();
    EXPECT_TRUE(play.interactable);
    // Stopped before the take's first bar: nothing was kept.
    b.Recorder().ToggleRecord();
    b.RunTo(0.2);
    EXPECT_FALSE(play.interactable);
    b.Recorder().ToggleRecord();
    b.RunTo(2.5);
    b.Recorder().ToggleRecord();
    b.RunTo(2.6);
    ASSERT_FALSE(b.Recorder().lastFile.empty());
    EXPECT_TRUE(play.interactable);
  }
  Band again(dir.path);
  again.RunTo(0.1);
  EXPECT_TRUE(again.t.Get<Button>("Stage/Play").interactable);
}

// A stop (or play) before the take's first bar has reached the mix cancels it at once: no file,
// no event, the record button idle again and the last song still the one play plays. Here the
// game's clock has just passed the bar but the device has not yet rendered it.
TEST(SongRecorder, AStopBeforeTheFirstBarIsRecordedCancelsTheTake) {
  for (const bool byPlay : {false, true}) {
    SCOPED_TRACE(byPlay ? "play" : "record");
    testing::TempDir dir;
    std::filesystem::create_directory(dir / "songs");
    WriteSong(dir / "songs" / "song-000001.wav", 4410);
    Band b(dir.path);
    b.RunTo(0.7);
    const int64_t bar = b.Bar();
    ASSERT_GT(bar, 0);
    const double firstBar = static_cast<double>((b.Now() + bar - 1) / bar * bar) / kOutputRate;
    b.Recorder().ToggleRecord();
    b.RunTo(firstBar - 0.005);
    b.t.engine.Frame();
    ASSERT_GT(b.Now(), std::llround(firstBar * kOutputRate));
    if (byPlay) b.Recorder().TogglePlay();
    else b.Recorder().ToggleRecord();
    EXPECT_FALSE(b.Recorder().recording);
    EXPECT_EQ(b.Lit("Ring"), "off");
    EXPECT_EQ(b.Recorder().playing, byPlay) << "play plays the last song";
    b.RunTo(firstBar + 1.0);
    EXPECT_EQ(SongRecorder::ListSongs(dir / "songs").size(), 1u);
    EXPECT_EQ(b.Recorder().lastFile, "songs/song-000001.wav");
    EXPECT_TRUE(b.t.Get<Button>("Stage/Play").interactable);
    EXPECT_TRUE(b.analytics->events.empty());
  }
}

// With every slot muted the whole take, there is nothing to hear: the take is dropped, and play
// still plays the song before it.
TEST(SongRecorder, ASilentTakeLeavesTheLastSong) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir / "songs");
  WriteSong(dir / "songs" / "song-000001.wav", 4410);
  Band b(dir.path);
  for (const char* slot : {"Stage/Kick", "Stage/Pluck"}) b.t.Get<AudioSource>(slot).SetEnabled(false);
  b.RunTo(0.1);
  b.Recorder().ToggleRecord();
  b.RunTo(2.0 + static_cast<double>(b.Bar()) / kOutputRate);
  ASSERT_TRUE(b.Recorder().recording);
  b.Recorder().ToggleRecord();
  b.RunTo(b.t.engine.FrameTime() + 0.1);
  EXPECT_FALSE(b.Recorder().recording);
  EXPECT_EQ(b.Lit("Ring"), "off");
  EXPECT_EQ(SongRecorder::ListSongs(dir / "songs").size(), 1u);
  EXPECT_EQ(b.Recorder().lastFile, "songs/song-000001.wav");
  EXPECT_TRUE(b.analytics->events.empty());
  b.Recorder().TogglePlay();
  EXPECT_TRUE(b.Recorder().playing);
  b.RunTo(b.t.engine.FrameTime() + 0.05);
  // The kept song's samples (all 7) are what the device hears.
  EXPECT_EQ(b.heard.back(), 7);
}

TEST(SongRecorder, WithNothingRenderingTheMixThereIsNothingToRecord) {
  testing::TestEngine t;
  t.Load("Band", kStage);
  t.engine.Frame();
  t.Get<SongRecorder>("Stage").ToggleRecord();
  EXPECT_FALSE(t.Get<SongRecorder>("Stage").recording);
  EXPECT_TRUE(t.Obj("Stage/NotSaved").Shown());
}

}  // namespace tb
