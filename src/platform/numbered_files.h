#pragma once
// The folders of things the player made (songs, pictures): files named PREFIX-NNNNNN.EXT,
// numbered as they are written so that the newest sorts last whatever the clock says.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tb {

struct NumberedFiles {
  std::string prefix;     // "song"
  std::string extension;  // ".wav"
  std::string what;       // "a song", for the warning about anything else

  // The number of a file of this kind, or -1.
  long Number(const std::filesystem::path& file) const;
  // Oldest first; any other entry of `dir` (and any link) is skipped with a warning.
  std::vector<std::filesystem::path> List(const std::filesystem::path& dir) const;
  // The name that follows the newest of `files` (after 999999 comes 1 again).
  std::string NextName(const std::vector<std::filesystem::path>& files) const;
  // Deletes the oldest of `files` until `keep` are left.
  static void KeepNewest(std::vector<std::filesystem::path>& files, size_t keep);
};

}  // namespace tb
