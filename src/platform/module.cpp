#include "platform/module.h"

#include <filesystem>
#include <map>
#include <mutex>

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

namespace tb {

bool LoadModule(std::string_view name, std::string* error) {
  static std::mutex mutex;
  // The outcome of each load: empty when it loaded, else why not.
  static std::map<std::string, std::string, std::less<>> outcomes;
  std::lock_guard lock(mutex);
  auto it = outcomes.find(name);
  if (it == outcomes.end()) {
    std::string why;
#if defined(__EMSCRIPTEN__)
    why = "this build loads no modules";
#else
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
      why = "the program's own folder is unknown (" + ec.message() + ")";
    } else {
      const std::filesystem::path file = exe.parent_path() / (std::string(name) + ".so");
      // Kept for the life of the process: its registrations and code are used until exit.
      if (!::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
        const char* message = ::dlerror();
        why = message ? message : "cannot load " + file.string();
      }
    }
#endif
    it = outcomes.emplace(std::string(name), std::move(why)).first;
  }
  if (error) *error = it->second;
  return it->second.empty();
}

}  // namespace tb
