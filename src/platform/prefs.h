#pragma once
// The persistent preference store: signed 32-bit integers under string keys; a key never written
// reads as the default (0). Kept in one JSON file in the data folder, written atomically.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/durable_writer.h"

namespace tb {

class Engine;

class PreferenceStore {
 public:
  static constexpr const char* kFileName = "prefs.json";

  explicit PreferenceStore(Engine& engine) : engine_(engine) {}

  // Reads the file in `dataDir`. A corrupt or unreadable file is renamed aside with a logged
  // error, and play starts from empty preferences.
  void Open(const std::filesystem::path& dataDir);
  // No file: values live in memory only (tests).
  void OpenInMemory();

  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
  void SetInt(std::string_view key, int32_t value);
  bool HasKey(std::string_view key) const;

  // Hands the values to the engine's durable writer when they changed since the last flush: temp
  // file, fsync, rename, fsync of the folder. A failed write is logged once (and once more when
  // writing works again) and tried again at the next frame's flush. Returns false when the write
  // failed; with a writer thread the outcome comes later, and it returns true.
  bool Flush();
  // Changed since the last flush.
  bool Dirty() const { return dirty_; }
  // Every key reads as never written again, and the file is deleted once the writes queued
  // before are done.
  void Forget();
  const std::filesystem::path& File() const { return file_; }

 private:
  Engine& engine_;
  std::filesystem::path file_;
  std::map<std::string, int32_t, std::less<>> values_;
  bool dirty_ = false;
  FailureLog failures_;
};

}  // namespace tb
