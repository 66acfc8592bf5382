#include "platform/backend.h"

#include <map>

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

std::unique_ptr<Backend> MakeBackend(std::string_view name) {
  auto it = Makers().find(name);
  return it == Makers().end() ? nullptr : it->second();
}

}  // namespace tb
