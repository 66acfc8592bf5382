#pragma once
// The folders of things the player made (songs, pictures): files named PREFIX-NNNNNN.EXT,
// numbered as they are written so that the newest sorts last whatever the clock says.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tb {

class Engine;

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
  // Writes `contents` whole as the next file of `dir` (made private when missing) through the
  // engine's durable-write queue. `done` runs on the main thread once it is on disk, with the
  // file's name, after the oldest beyond `keep` were deleted; or with an empty name when it could
  // not be written, which `failure` and the reason say in one logged error.
  void Write(Engine& engine, const std::filesystem::path& dir, std::string contents, size_t keep,
             const std::string& failure, std::function<void(const std::string& name)> done) const;
};

}  // namespace tb
