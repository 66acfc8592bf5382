#pragma once
// Parts of the platform that bring large libraries with them (the SDL window and drawing, the
// HTTP transport) are built as modules beside the runner and loaded on first use, so that a run
// which never needs them never loads their libraries. A program that links them in (the tests,
// the browser build) has them registered already and loads nothing.
#include <string>
#include <string_view>

namespace tb {

// Loads the module `name` (NAME.so in the running program's own folder, never from a search
// path) once a process; its registrations run as it loads and it stays loaded. False when it
// cannot be loaded, with the reason in *error; a failed load is not tried again.
bool LoadModule(std::string_view name, std::string* error = nullptr);

}  // namespace tb
