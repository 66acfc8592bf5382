#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/media/synth.h"

namespace tb::sdl {

namespace {

constexpr int kSampleRate = 44100;
constexpr int kBufferFrames = 512;
constexpr int kChannels = 64;

int MixVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

// Plays the mixer's voices through SDL_mixer, each on its own channel. Beat patterns are
// rendered once per clip and kept for the life of the output.
class MixerOutput final : public AudioOutput {
 public:
  explicit MixerOutput(Engine& engine) : engine_(engine) {
    Mix_AllocateChannels(kChannels);
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate_, &format, &deviceChannels_) == 0) rate_ = kSampleRate;
  }
  ~MixerOutput() override {
    Mix_HookMusic(nullptr, nullptr);
    Mix_HaltChannel(-1);
    for (auto& [name, c] : chunks_) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void Start(uint32_t voice, const AudioClip& clip, bool loop, float volume) override {
    if (!clip) return;
    Mix_Chunk* chunk = ChunkFor(*clip);
    if (!chunk) return;
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) return;
    Mix_Volume(channel, MixVolume(volume));
    channels_[voice] = channel;
  }
  void Stop(uint32_t voice) override {
    auto it = channels_.find(voice);
    if (it == channels_.end()) return;
    Mix_HaltChannel(it->second);
    channels_.erase(it);
  }
  void SetVolume(uint32_t voice, float volume) override {
    auto it = channels_.find(voice);
    if (it == channels_.end()) return;
    Mix_Volume(it->second, MixVolume(volume));
  }

  bool SetMixCallback(MixCallback mix) override {
    // Unhooking locks the device, so the old callback has finished when the new one goes in.
    Mix_HookMusic(nullptr, nullptr);
    mix_ = std::move(mix);
    if (mix_) Mix_HookMusic(&MixerOutput::Pull, this);
    return true;
  }
  int SampleRate() const override { return rate_; }

 private:
  // On the audio thread: the hook fills the stream before SDL_mixer adds its channels.
  static void Pull(void* self, Uint8* stream, int len) {
    auto& out = *static_cast<MixerOutput*>(self);
    const int channels = std::max(1, out.deviceChannels_);
    const int frames = len / static_cast<int>(sizeof(int16_t)) / channels;
    out.scratch_.assign(static_cast<size_t>(frames) * 2, 0.0f);
    out.mix_(out.scratch_.data(), frames);
    auto* samples = reinterpret_cast<int16_t*>(stream);
    auto pcm = [](float v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); };
    for (int f = 0; f < frames; ++f) {
      const float l = out.scratch_[static_cast<size_t>(f) * 2], r = out.scratch_[static_cast<size_t>(f) * 2 + 1];
      int16_t* frame = samples + static_cast<ptrdiff_t>(f) * channels;
      if (channels == 1) {
        frame[0] = pcm((l + r) * 0.5f);
        continue;
      }
      frame[0] = pcm(l);
      frame[1] = pcm(r);
      for (int c = 2; c < channels; ++c) frame[c] = 0;
    }
  }

  struct Chunk {
    std::vector<int16_t> samples;
    Mix_Chunk* chunk = nullptr;
  };
  Mix_Chunk* ChunkFor(const AudioClipAsset& clip) {
    auto it = chunks_.find(&clip);
    if (it != chunks_.end()) return it->second.chunk;
    Chunk c;
    if (!clip.pattern.is_null()) {
      c.samples = RenderClip(clip, kSampleRate);
      c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.samples.data()),
                                  static_cast<Uint32>(c.samples.size() * sizeof(int16_t)));
    } else if (!clip.file.empty()) {
      c.chunk = Mix_LoadWAV(clip.file.c_str());
    }
    if (!c.chunk) engine_.Log().Error("the sound " + clip.file.string() + " cannot be played: " + Mix_GetError());
    Mix_Chunk* out = c.chunk;
    chunks_.emplace(&clip, std::move(c));
    return out;
  }

  Engine& engine_;
  int rate_ = kSampleRate;
  int deviceChannels_ = 2;
  // By clip: a transposed effect shares its name with the clip it was made from. Clips live as
  // long as the engine, which outlives this output.
  std::map<const AudioClipAsset*, Chunk> chunks_;
  std::map<uint32_t, int> channels_;
  MixCallback mix_;
  std::vector<float> scratch_;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenAudio(Engine& engine) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(kSampleRate, AUDIO_S16SYS, 2, kBufferFrames) != 0) {
    engine.Log().Warning(std::string("no audio device (") + SDL_GetError() + "); the game runs silent");
    return std::make_unique<NullAudioOutput>();
  }
  return std::make_unique<MixerOutput>(engine);
}

}  // namespace tb::sdl
