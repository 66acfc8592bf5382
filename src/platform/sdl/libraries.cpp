/*
 * Starts SDL and SDL_ttf on construction, with ok telling whether both succeeded, and shuts the
 * libraries down in reverse on destruction.
 */
#include "platform/sdl/libraries.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

namespace tb::sdl {

Libraries::Libraries(Uint32 subsystems) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  ok = SDL_Init(subsystems) == 0 && TTF_Init() == 0;
  IMG_Init(IMG_INIT_PNG);
}

Libraries::~Libraries() {
  IMG_Quit();
  TTF_Quit();
  SDL_Quit();
}

std::string LastError() { return SDL_GetError(); }

}  // namespace tb::sdl
