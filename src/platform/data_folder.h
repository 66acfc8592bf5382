#pragma once
// The data folder holds what the game keeps about its player: it is private to the user.
#include <filesystem>
#include <string>

namespace tb {

// Makes the folder when it is missing (its parents as usual, the folder itself 0700) and narrows
// an existing one to 0700. Returns "" when it is fit for use, otherwise one line saying why not:
// it is a symbolic link, is not a folder, belongs to another user, is writable by others, or
// cannot be made or written.
std::string PrepareDataFolder(const std::filesystem::path& dir);

}  // namespace tb
