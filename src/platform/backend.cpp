#include "platform/backend.h"

#include <map>

#include "platform/module.h"

namespace tb {

namespace {
// Filled by static initialisers of other files: created on first use, whatever their order.
std::map<std::string, BackendMaker, std::less<>>& Makers() {
  static std::map<std::string, BackendMaker, std::less<>> makers;
  return makers;
}
}  // namespace

bool Backend::Open(Engine&) { return true; }

bool RegisterBackend(std::string name, BackendMaker make) {
  return Makers().emplace(std::move(name), std::move(make)).second;
}

std::unique_ptr<Backend> MakeBackend(std::string_view name, [[maybe_unused]] std::string* why) {
  auto it = Makers().find(name);
#ifdef TINYBAND_SDL_MODULE
  // The window and offscreen backends live in a module, loaded by the first run that asks.
  if (it == Makers().end() && LoadModule(TINYBAND_SDL_MODULE, why)) it = Makers().find(name);
#endif
  return it == Makers().end() ? nullptr : it->second();
}

}  // namespace tb
