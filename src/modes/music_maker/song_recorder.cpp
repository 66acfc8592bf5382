#include "modes/music_maker/song_recorder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "app/service_access.h"
#include "platform/durable_file.h"
#include "platform/engine.h"
#include "platform/media/mixer.h"
#include "platform/media/wav_writer.h"
#include "platform/numbered_files.h"
#include "platform/prefs.h"

namespace tb {

TB_REGISTER_COMPONENT(SongRecorder);

namespace {

constexpr const char* kFolder = "songs";
const NumberedFiles kSongs{"song", ".wav", "a song"};

// Of the ring's children, the share `left` (0..1) stays shown; rounded up, so the last segment
// goes only when nothing is left, and the last listed go first.
void ShowShare(const ObjectRef& ringRef, double left) {
  SceneObject* ring = ringRef.Get();
  if (!ring) return;
  const auto& segments = ring->Children();
  const auto lit = static_cast<size_t>(std::ceil(static_cast<double>(segments.size()) * left - 1e-9));
  for (size_t i = 0; i < segments.size(); ++i) segments[i]->SetShown(i < lit);
}

}  // namespace

std::vector<std::filesystem::path> SongRecorder::ListSongs(const std::filesystem::path& dir) { return kSongs.List(dir); }

void SongRecorder::Start() {
  HideIfSet(recordingCue);
  HideIfSet(notSavedCue);
  HideIfSet(playingCue);
  const std::filesystem::path& data = GetEngine().DataDir();
  if (data.empty()) {
    ShowPlayable();
    return;
  }
  std::vector<std::filesystem::path> songs = ListSongs(data / kFolder);
  if (!songs.empty()) lastFile = std::string(kFolder) + "/" + songs.back().filename().string();
  ShowPlayable();
}

void SongRecorder::ShowPlayable() {
  if (Button* b = playButton.Get()) b->interactable = recording || !song_.empty() || !lastFile.empty();
}

double SongRecorder::SecondsLeft() const { return recording ? std::max(0.0, kMaxSeconds - secondsRecorded) : 0.0; }

void SongRecorder::ToggleRecord() {
  if (recording) {
    AudioMixer::Of(GetEngine()).EndTake();
    if (!TakeBegun()) CancelTake();
    return;
  }
  StopPlaying();
  take_ = AudioMixer::Of(GetEngine()).BeginTake(std::llround(kMaxSeconds * kOutputRate));
  if (!take_) {
    LogWarning("SongRecorder: nothing renders the band's mix, so there is nothing to record");
    notSaved = true;
    ShowIfSet(notSavedCue);
    return;
  }
  recording = true;
  secondsRecorded = 0.0f;
  HideIfSet(notSavedCue);
  ShowTimeLeft();
  ShowIfSet(recordingCue);
  ShowPlayable();
  StartRoutine(FinishTake(take_));
}

bool SongRecorder::TakeBegun() const { return take_ && take_->written.load(std::memory_order_acquire) > 0; }

// Stopped before its first bar began: nothing was recorded, so the buttons look as they did
// before the tap and the last song stays the last song.
void SongRecorder::CancelTake() {
  recording = false;
  secondsRecorded = 0.0f;
  take_ = nullptr;
  HideIfSet(recordingCue);
  if (notSaved) ShowIfSet(notSavedCue);
  ShowPlayable();
}

Routine SongRecorder::FinishTake(const Take* take) {
  while (!take->finished.load(std::memory_order_acquire)) {
    secondsRecorded = static_cast<float>(static_cast<double>(take->written.load(std::memory_order_acquire)) / kOutputRate);
    ShowTimeLeft();
    co_await Wait(0.0);
    // Cancelled, and perhaps another take begun since.
    if (take_ != take) co_return;
  }
  const int64_t frames = take_->written.load(std::memory_order_acquire);
  secondsRecorded = static_cast<float>(static_cast<double>(frames) / kOutputRate);
  recording = false;
  HideIfSet(recordingCue);
  Keep(std::vector<int16_t>(take_->samples.begin(), take_->samples.begin() + 2 * frames));
  take_ = nullptr;
  ShowPlayable();
  if (playWhenKept_) {
    playWhenKept_ = false;
    Play();
  }
}

void SongRecorder::ShowTimeLeft() { ShowShare(recordingCue, SecondsLeft() / kMaxSeconds); }

void SongRecorder::Keep(const std::vector<int16_t>& pcm) {
  if (pcm.empty()) return;
  // Nothing to hear (every slot empty or muted throughout): play keeps the last song.
  if (std::all_of(pcm.begin(), pcm.end(), [](int16_t s) { return s == 0; })) {
    LogInfo("SongRecorder: the take was silent, so the last song stays");
    if (notSaved) ShowIfSet(notSavedCue);
    return;
  }
  song_ = pcm;
  // Tenths of a second: enough to tell songs apart, nothing about the child.
  const double seconds = std::round(static_cast<double>(pcm.size() / 2) / kOutputRate * 10.0) / 10.0;
  LogEvent("SongRecorded", {{"seconds", seconds}});
  const std::filesystem::path& data = GetEngine().DataDir();
  if (data.empty()) return;
  // The recorder may be gone with its scene by the time the song is on disk.
  kSongs.Write(GetEngine(), data / kFolder, WavBytes(pcm.data(), static_cast<int64_t>(pcm.size() / 2)), kKeptSongs,
               "SongRecorder: the song could not be saved as ", [self = Ref<SongRecorder>(this)](const std::string& name) {
                 if (SongRecorder* r = self.Get()) r->Kept(name);
               });
}

void SongRecorder::Kept(const std::string& name) {
  notSaved = name.empty();
  if (notSaved) ShowIfSet(notSavedCue);
  else HideIfSet(notSavedCue);
  if (!notSaved) lastFile = std::string(kFolder) + "/" + name;
}

void SongRecorder::TogglePlay() {
  if (playing) {
    StopPlaying();
  } else if (recording) {
    // Play means "let me hear it": the take ends and plays once it is kept; before its first bar
    // there is nothing of it to hear, so the last song plays.
    AudioMixer::Of(GetEngine()).EndTake();
    if (TakeBegun()) {
      playWhenKept_ = true;
    } else {
      CancelTake();
      Play();
    }
  } else {
    Play();
  }
}

void SongRecorder::Play() {
  if (song_.empty() && !lastFile.empty()) {
    std::string problem;
    if (!ReadWav(GetEngine().DataDir() / lastFile, song_, problem)) {
      LogWarning("SongRecorder: skipped " + lastFile + ", " + problem);
      song_.clear();
    }
  }
  if (song_.empty() || !AudioMixer::Of(GetEngine()).PlaySong(song_)) return;
  playing = true;
  const double seconds = static_cast<double>(song_.size() / 2) / kOutputRate;
  StartRoutine(WatchSong(seconds, ++playback_));
  if (playingCue.Get()) {
    ShowShare(playingCue, 1.0);
    ShowIfSet(playingCue);
    StartRoutine(ShowSongLeft(seconds, playback_));
  }
}

Routine SongRecorder::WatchSong(double seconds, int playback) {
  co_await Wait(seconds);
  // A tap may have stopped this playback and started another meanwhile.
  if (playback == playback_) StopPlaying();
}

// The ring follows the song on the game clock, which stands still with the song while an ad
// holds the game; the song's own end is WatchSong's.
Routine SongRecorder::ShowSongLeft(double seconds, int playback) {
  const double from = GetEngine().Now();
  while (playing && playback == playback_) {
    ShowShare(playingCue, std::max(0.0, 1.0 - (GetEngine().Now() - from) / seconds));
    co_await Wait(0.0);
  }
}

void SongRecorder::StopPlaying() {
  if (!playing) return;
  playing = false;
  HideIfSet(playingCue);
  AudioMixer::Of(GetEngine()).StopSong();
}

void SongRecorder::OnDisable() {
  if (recording) AudioMixer::Of(GetEngine()).EndTake();
  recording = false;
  take_ = nullptr;
  StopPlaying();
}

}  // namespace tb
