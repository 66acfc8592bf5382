#pragma once
// The mixing state of the process: which sources play, from when, at what volume. Every change
// is written to the trace as an `audio` line. Once something listens (a sound device, a WAV
// file), each change is also handed to the audio renderer as a command with the output frame at
// which it takes effect, and the clips of every scene are rendered while the scene loads.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/media/audio_output.h"
#include "platform/engine.h"
#include "platform/media/audio_renderer.h"
#include "platform/media/pattern_bank.h"

namespace tb {

class Engine;

struct Voice {
  AudioClip clip;
  std::string source;  // path of the audio source's object
  bool loop = true;
  float volume = 1.0f;
  double startedAt = 0.0;
  // A beat loop of the band: it plays the part of its pattern that the band clock has reached.
  bool band = false;
  Bus bus = Bus::Music;
};

// Lives as long as the process (an engine service); in step 4 it ends one-shot voices whose
// clip has played through.
class AudioMixer : public FrameSystem {
 public:
  explicit AudioMixer(Engine& engine);
  ~AudioMixer() override;
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  uint32_t Start(const std::string& source, const AudioClip& clip, bool loop, float volume, bool band = false,
                 Bus bus = Bus::Music);
  // `trace` is false when the voice is replaced at once (a restart), which is traced as a start.
  void Stop(uint32_t voice, bool trace = true);
  void SetVolume(uint32_t voice, float volume);
  bool IsPlaying(uint32_t voice) const { return voices_.count(voice) != 0; }
  const std::map<uint32_t, Voice>& Voices() const { return voices_; }
  // The voice that plays for the object at `path`, or nullptr.
  const Voice* Find(const std::string& sourcePath) const;
  // Seconds into the clip that `voice` has reached (wrapping for loops; a band loop's position is
  // the band clock's); 0 for no voice.
  double Position(uint32_t voice) const;
  // Game time at which the band clock of this scene started.
  double BandStartedAt() const { return bandStartedAt_; }
  // Music is every audio source of the scenes; effects are the short feedback sounds. A bus's
  // gain (0..1, 1 at start) scales what its voices give the device, at once; the trace keeps
  // each voice's own volume.
  void SetBusGain(Bus bus, float gain);
  float BusGain(Bus bus) const { return busGain_[static_cast<size_t>(bus)]; }
  // What the device is given for a voice: its volume times its bus's gain.
  float OutputVolume(const Voice& v) const { return v.volume * BusGain(v.bus); }
  // A device that pulls a mix at the output rate plays the renderer; nullptr detaches it.
  void SetOutput(AudioOutput* output);
  AudioOutput* Output() const { return output_; }

  // Writes one `audio` trace line: path, state, clip and volume.
  void TraceState(const std::string& source, const char* state, const AudioClip& clip, float volume);

  // Starts rendering for the one consumer of the mix (a device callback or a headless writer).
  // `clock` gives the output frame that the main thread's "now" corresponds to.
  AudioRenderer& StartRendering(std::function<int64_t()> clock);
  bool Rendering() const { return renderer_ != nullptr; }
  AudioRenderer* Renderer() { return renderer_.get(); }
  PatternBank& Bank() { return bank_; }
  // A scene's clip, rendered before its scene has finished loading (a no-op while nothing listens).
  // A band loop also gives the band its bar.
  void Prepare(const AudioClip& clip, bool band);

  // Records the finished mix from the band's next bar for at most `maxFrames` output frames;
  // nullptr while nothing renders the mix. The take stays valid until the next BeginTake.
  const Take* BeginTake(int64_t maxFrames);
  // Ends the take at the frame that renders next; it reads `finished` once the audio thread
  // has let go of it.
  void EndTake();

  // Plays a recorded song (interleaved 16-bit stereo at the output rate) once, while the band's
  // loops are held silent on a running band clock; false while nothing renders the mix.
  bool PlaySong(const std::vector<int16_t>& pcm);
  // Ends the song (when one plays) and lets the band's loops back in, in phase.
  void StopSong();
  bool SongPlaying() const { return songVoice_ != 0; }

  void Advance(double dt, double wallDt) override;
  void SceneLoaded() override;

  static AudioMixer& Of(Engine& engine);

 private:
  void Post(AudioCommand command);
  void LogBankErrors();

  Engine& engine_;
  std::map<uint32_t, Voice> voices_;
  uint32_t next_ = 1;
  AudioOutput* output_ = nullptr;
  PatternBank bank_;
  // Takes the audio thread may still hold: freed once finished, the last one kept for its reader.
  std::vector<std::unique_ptr<Take>> takes_;
  // Songs the audio thread may still read; the last two are kept.
  std::vector<std::unique_ptr<ClipSamples>> songs_;
  uint32_t songVoice_ = 0;
  std::unique_ptr<AudioRenderer> renderer_;
  std::function<int64_t()> clock_;
  double bandStartedAt_ = 0.0;
  int64_t barFrames_ = 0;
  bool barKnown_ = false;
  bool paused_ = false;
  std::array<float, static_cast<size_t>(Bus::kCount)> busGain_{1.0f, 1.0f};
  bool pulled_ = false;  // the output pulls the renderer's mix
  bool droppedWarned_ = false;
};

}  // namespace tb
