/*
 * Names, lists, prunes and writes the numbered files of a folder. Number decides what belongs, and
 * List builds on it to give the sorted order that NextName and KeepNewest rely on. Write ties them
 * together: it picks the name from the current listing, queues the file, and prunes only after the
 * write has succeeded, so a failed write costs no older file.
 */
#include "platform/numbered_files.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <utility>

#include "platform/durable_file.h"
#include "platform/durable_writer.h"
#include "platform/engine.h"

namespace tb {

namespace {
constexpr size_t kDigits = 6;
}  // namespace

// With prefix "song" and extension ".wav", "song-000042.wav" must be 5 + 6 + 4 = 15 characters
// long and gives 42. Testing the length first keeps the indexing below in range.
long NumberedFiles::Number(const std::filesystem::path& file) const {
  const std::string name = file.filename().string();
  const size_t digits = prefix.size() + 1;
  if (name.size() != digits + kDigits + extension.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name[prefix.size()] != '-' || name.compare(digits + kDigits, extension.size(), extension) != 0)
    return -1;
  long n = 0;
  for (size_t i = digits; i < digits + kDigits; ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

std::vector<std::filesystem::path> NumberedFiles::List(const std::filesystem::path& dir) const {
  std::vector<std::pair<long, std::filesystem::path>> found;
  std::error_code ec;
  // A folder that cannot be opened sets ec and gives no entries, so the list comes back empty.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const long n = Number(entry.path());
    // is_regular_file follows links, hence the separate test for them.
    if (n < 0 || !entry.is_regular_file(ec) || entry.is_symlink(ec)) {
      LogWarning(dir.filename().string() + ": skipped " + entry.path().filename().string() + ", not " + what +
                 " of this game");
      continue;
    }
    found.emplace_back(n, entry.path());
  }
  std::sort(found.begin(), found.end());
  std::vector<std::filesystem::path> files;
  for (auto& [n, path] : found) files.push_back(std::move(path));
  return files;
}

std::string NumberedFiles::NextName(const std::vector<std::filesystem::path>& files) const {
  // Needs the order List gives, with the newest last. 42 leads to 43; 999999 % 999999 is 0, which
  // leads to 1.
  const long next = files.empty() ? 1 : Number(files.back()) % 999999 + 1;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%06ld", next);
  return prefix + "-" + digits + extension;
}

void NumberedFiles::KeepNewest(std::vector<std::filesystem::path>& files, size_t keep) {
  if (files.size() <= keep) return;
  const size_t drop = files.size() - keep;
  std::error_code ec;
  // The oldest stand in front: of 7 files with keep = 5 the first two go. A removal that fails is
  // ignored, and its entry still leaves the vector.
  for (size_t i = 0; i < drop; ++i) std::filesystem::remove(files[i], ec);
  files.erase(files.begin(), files.begin() + static_cast<long>(drop));
}

void NumberedFiles::Write(Engine& engine, const std::filesystem::path& dir, std::string contents, size_t keep,
                          const std::string& failure, std::function<void(const std::string& name)> done) const {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec) && !MakePrivateFolder(dir)) {
    engine.Log().Error(failure + dir.string() + ": the folder cannot be made");
    // Here `done` runs before Write returns, not later from the queue.
    done("");
    return;
  }
  std::string name = NextName(List(dir));
  auto write = ReplaceFileWork(engine.Files(), dir / name, std::move(contents), failure);
  // The engine outlives its queue; the folder is listed again once the file is on disk.
  auto written = [this, &engine, dir, keep, name, done = std::move(done)](const WriteOutcome& outcome) {
    if (!outcome.ok) {
      if (!outcome.problem.empty()) engine.Log().Error(outcome.problem);
      done("");
      return;
    }
    std::vector<std::filesystem::path> files = List(dir);
    KeepNewest(files, keep);
    done(name);
  };
  engine.Writer().Queue(std::move(write), std::move(written));
}

}  // namespace tb
