#pragma once
// The sound device: SDL's audio thread pulls each buffer from the mix callback (the band's
// renderer), with a 256-frame buffer where the device grants it and 512 otherwise; the size
// granted is logged.
#include <memory>

#include "platform/media/audio_output.h"

namespace tb {
class Engine;
}

namespace tb::sdl {

// Opens the sound device. With none, logs one warning and returns the silent twin.
std::unique_ptr<AudioOutput> OpenAudio(Engine& engine);

}  // namespace tb::sdl
