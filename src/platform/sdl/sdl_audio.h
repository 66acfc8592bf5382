#pragma once
// Sound through SDL_mixer: one channel a voice, beat patterns rendered once per clip, a 512-frame
// buffer, and a pull-style mix callback played under the voices.
#include <memory>

#include "platform/media/audio_output.h"

namespace tb {
class Engine;
}

namespace tb::sdl {

// Opens the sound device. With none, logs one warning and returns the silent twin.
std::unique_ptr<AudioOutput> OpenAudio(Engine& engine);

}  // namespace tb::sdl
