#pragma once
// Files that survive a kill or a power cut, written one way for the whole game: preferences and
// install ids are replaced whole or not at all, the SDK stores are append-only JSON-lines files
// whose records are on disk before the call returns and whose torn last record is cut off when
// the file is next opened. Every file-system call goes through a FileSystem, so that a test can
// put in one that fails, stalls or loses what was not synced.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tb {

class Logger;

// The file-system calls of the durable layer, POSIX-shaped: -1 with errno set on failure. The
// defaults are the machine's own; a test double overrides what it fakes.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int Open(const std::filesystem::path& file, int flags, mode_t mode);
  virtual ssize_t Write(int fd, const char* data, size_t size);
  virtual ssize_t ReadAt(int fd, char* data, size_t size, off_t offset);
  // The file's data and its size (fdatasync); SyncAll adds the rest of its metadata (fsync).
  virtual int SyncData(int fd);
  virtual int SyncAll(int fd);
  virtual int Truncate(int fd, off_t size);
  // The file's size, or -1.
  virtual off_t Size(int fd);
  virtual int Close(int fd);
  virtual int Rename(const std::filesystem::path& from, const std::filesystem::path& to);
  virtual int Remove(const std::filesystem::path& file);
};

// The machine's file system.
FileSystem& SystemFileSystem();

// Writes all of `data`, going on after short writes and interrupted calls.
bool WriteAll(int fd, std::string_view data, FileSystem& fs = SystemFileSystem());
// Makes a new or renamed entry of `folder` durable.
void SyncFolder(const std::filesystem::path& folder, FileSystem& fs = SystemFileSystem());
// Makes `folder` (0700) when it is missing, its parents as usual. False when it cannot be made.
bool MakePrivateFolder(const std::filesystem::path& folder);
// Replaces `file` whole or not at all: a new temp file of a unique name beside it (0600, never an
// existing file or a link), synced, renamed over it, then the folder synced. On failure the old
// file is untouched and errno tells why. Files are read, and opened for appending, without
// following links.
bool ReplaceFile(const std::filesystem::path& file, std::string_view contents, FileSystem& fs = SystemFileSystem());
// The whole of a small file (an id, the preferences), at most `limit` bytes; nullopt when it
// cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& file, size_t limit = 1 << 24,
                                    FileSystem& fs = SystemFileSystem());

// An append-only file of JSON lines, one record a line.
class JsonLinesFile {
 public:
  explicit JsonLinesFile(FileSystem& fs = SystemFileSystem()) : fs_(fs) {}
  ~JsonLinesFile();
  JsonLinesFile(const JsonLinesFile&) = delete;
  JsonLinesFile& operator=(const JsonLinesFile&) = delete;

  // Opens `file` for appending, creating it and its folder. A last record torn by a kill is cut
  // off, so that the next one starts on its own line, with a warning naming `what` in `log`.
  // False when the file cannot be opened; errno tells why.
  bool Open(const std::filesystem::path& file, Logger& log, std::string_view what);
  // The same, off the main thread: the warning about a torn record goes to `warning` instead.
  bool Open(const std::filesystem::path& file, std::string_view what, std::string& warning);
  bool IsOpen() const { return fd_ >= 0; }
  // Empty while closed.
  const std::filesystem::path& File() const { return file_; }
  // Appends `record` and a line end in one write, synced before it returns. A write that failed
  // part way is taken back, so the file never holds half a record; errno tells why.
  bool Append(std::string_view record);
  void Close();

 private:
  void CutTornTail(std::string_view what, std::string& warning);

  FileSystem& fs_;
  std::filesystem::path file_;
  int fd_ = -1;
};

}  // namespace tb
