#pragma once
// SDL, SDL_image and SDL_ttf, initialised for the life of a backend.
#include <SDL.h>

#include <string>

namespace tb::sdl {

struct Libraries {
  explicit Libraries(Uint32 subsystems);
  ~Libraries();
  Libraries(const Libraries&) = delete;
  Libraries& operator=(const Libraries&) = delete;
  bool ok = false;
};

// The last SDL error, for messages.
std::string LastError();

}  // namespace tb::sdl
