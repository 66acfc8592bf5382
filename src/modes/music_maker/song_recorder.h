#pragma once
// The stage's recorder: ToggleRecord records the band's mix from its next bar for at most 60 s
// (a second tap stops) and keeps it as a WAV file in the data folder's songs/, newest 50;
// TogglePlay plays the last song while the band's loops wait, in phase, until it ends or is tapped;
// while it plays, the play button can show its stop look and a ring of the song left.
// A song that cannot be written shows the "not saved" cue and logs one error; play goes on.
// A take stopped before its first bar, or silent throughout, is not kept: the last song stays.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/registry.h"
#include "platform/ui/button.h"

namespace tb {

struct Take;

class SongRecorder : public Component {
 public:
  static constexpr double kMaxSeconds = 60.0;
  static constexpr size_t kKeptSongs = 50;

  // Optional: shown while recording and when a song was not saved. The recording cue is the ring
  // of time left: of its children, the share that matches the seconds left stays shown.
  ObjectRef recordingCue;
  ObjectRef notSavedCue;
  // Optional: shown while a song plays back (the play button's stop look); of its children, the
  // share that matches the part of the song left stays shown, as on the recording ring.
  ObjectRef playingCue;
  // Optional: the play button, dimmed (not interactable) while there is nothing to hear: no
  // song kept and no take under way.
  Ref<Button> playButton;
  bool recording = false;
  bool playing = false;
  float secondsRecorded = 0.0f;
  std::string lastFile;
  bool notSaved = false;

  void ToggleRecord();
  void TogglePlay();
  // Seconds of the 60 that are left while recording.
  double SecondsLeft() const;

  void Start() override;
  void OnDisable() override;

  // The songs of `dir` that this game wrote, oldest first; any other entry is skipped with a warning.
  static std::vector<std::filesystem::path> ListSongs(const std::filesystem::path& dir);

  static void Describe(TypeBuilder<SongRecorder>& t) {
    t.Field("recordingCue", &SongRecorder::recordingCue)
        .Field("notSavedCue", &SongRecorder::notSavedCue)
        .Field("playingCue", &SongRecorder::playingCue)
        .Field("playButton", &SongRecorder::playButton)
        .Field("recording", &SongRecorder::recording)
        .Field("playing", &SongRecorder::playing)
        .Field("secondsRecorded", &SongRecorder::secondsRecorded)
        .Field("lastFile", &SongRecorder::lastFile)
        .Field("notSaved", &SongRecorder::notSaved)
        .Op("ToggleRecord", &SongRecorder::ToggleRecord)
        .Op("TogglePlay", &SongRecorder::TogglePlay);
  }

 private:
  Routine FinishTake(const Take* take);
  // The take has kept its first frame (its first bar has begun).
  bool TakeBegun() const;
  void CancelTake();
  void ShowTimeLeft();
  Routine WatchSong(double seconds, int playback);
  Routine ShowSongLeft(double seconds, int playback);
  void Keep(const std::vector<int16_t>& pcm);
  // The song is on disk as `name` in songs/, or (empty) could not be written.
  void Kept(const std::string& name);
  void Play();
  void StopPlaying();
  void ShowPlayable();

  const Take* take_ = nullptr;
  bool playWhenKept_ = false;
  int playback_ = 0;
  std::vector<int16_t> song_;
};

}  // namespace tb
