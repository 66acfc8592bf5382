#include "platform/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/log.h"

namespace tb {

int FileSystem::Open(const std::filesystem::path& file, int flags, mode_t mode) { return ::open(file.c_str(), flags, mode); }
ssize_t FileSystem::Write(int fd, const char* data, size_t size) { return ::write(fd, data, size); }
ssize_t FileSystem::ReadAt(int fd, char* data, size_t size, off_t offset) { return ::pread(fd, data, size, offset); }
int FileSystem::SyncData(int fd) { return ::fdatasync(fd); }
int FileSystem::SyncAll(int fd) { return ::fsync(fd); }
int FileSystem::Truncate(int fd, off_t size) { return ::ftruncate(fd, size); }
off_t FileSystem::Size(int fd) {
  struct stat st{};
  return ::fstat(fd, &st) == 0 ? st.st_size : -1;
}
int FileSystem::Close(int fd) { return ::close(fd); }
int FileSystem::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ::rename(from.c_str(), to.c_str());
}
int FileSystem::Remove(const std::filesystem::path& file) { return ::unlink(file.c_str()); }

FileSystem& SystemFileSystem() {
  static FileSystem system;
  return system;
}

bool WriteAll(int fd, std::string_view data, FileSystem& fs) {
  while (!data.empty()) {
    const ssize_t n = fs.Write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void SyncFolder(const std::filesystem::path& folder, FileSystem& fs) {
  const std::filesystem::path dir = folder.empty() ? "." : folder;
  const int fd = fs.Open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return;
  fs.SyncAll(fd);
  fs.Close(fd);
}

namespace {

// The player's files: readable and writable by the user only, never opened through a link.
constexpr mode_t kPrivateFile = 0600;
constexpr int kNoFollow = O_NOFOLLOW | O_CLOEXEC;

// A temporary file of its own beside `file`, made new (never an existing file or link): a name
// planted in advance cannot be used to make the game write elsewhere.
int OpenUniqueTemp(const std::filesystem::path& file, std::filesystem::path& tmp, FileSystem& fs) {
  static const char kHex[] = "0123456789abcdef";
  std::random_device device;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string suffix = ".tmp-";
    for (int i = 0; i < 12; ++i) suffix += kHex[device() & 0xF];
    tmp = file.string() + suffix;
    const int fd = fs.Open(tmp, O_WRONLY | O_CREAT | O_EXCL | kNoFollow, kPrivateFile);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool MakePrivateFolder(const std::filesystem::path& folder) {
  if (folder.empty()) return true;
  std::error_code ec;
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool ReplaceFile(const std::filesystem::path& file, std::string_view contents, FileSystem& fs) {
  std::filesystem::path tmp;
  const int fd = OpenUniqueTemp(file, tmp, fs);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, contents, fs) && fs.SyncAll(fd) == 0;
  int err = errno;
  ok = fs.Close(fd) == 0 && ok;
  if (ok && fs.Rename(tmp, file) == 0) {
    // The rename itself is durable only once the folder is synced.
    SyncFolder(file.parent_path(), fs);
    return true;
  }
  if (ok) err = errno;
  fs.Remove(tmp);
  errno = err;
  return false;
}

std::optional<std::string> ReadFile(const std::filesystem::path& file, size_t limit, FileSystem& fs) {
  const int fd = fs.Open(file, O_RDONLY | kNoFollow, 0);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buf[4096];
  off_t at = 0;
  while (text.size() < limit) {
    const ssize_t n = fs.ReadAt(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fs.Close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
    at += n;
  }
  fs.Close(fd);
  if (text.size() > limit) text.resize(limit);
  return text;
}

JsonLinesFile::~JsonLinesFile() { Close(); }

void JsonLinesFile::Close() {
  if (fd_ >= 0) fs_.Close(fd_);
  fd_ = -1;
  file_.clear();
}

bool JsonLinesFile::Open(const std::filesystem::path& file, Logger& log, std::string_view what) {
  std::string warning;
  const bool opened = Open(file, what, warning);
  if (!warning.empty()) log.Warning(warning);
  return opened;
}

bool JsonLinesFile::Open(const std::filesystem::path& file, std::string_view what, std::string& warning) {
  Close();
  std::error_code ec;
  MakePrivateFolder(file.parent_path());
  const bool existed = std::filesystem::exists(std::filesystem::symlink_status(file, ec));
  fd_ = fs_.Open(file, O_RDWR | O_APPEND | O_CREAT | kNoFollow, kPrivateFile);
  if (fd_ < 0) return false;
  // A file an older build made 0644 becomes private too.
  ::fchmod(fd_, kPrivateFile);
  file_ = file;
  if (!existed) {
    // A new file's name is durable only once its folder is synced.
    fs_.SyncAll(fd_);
    SyncFolder(file.parent_path(), fs_);
    return true;
  }
  CutTornTail(what, warning);
  return true;
}

// A process killed inside a write may have left part of a record: the file is cut back to its
// last whole line, so that it holds whole records only.
void JsonLinesFile::CutTornTail(std::string_view what, std::string& warning) {
  const off_t end = fs_.Size(fd_);
  if (end <= 0) return;
  char last = '\n';
  if (fs_.ReadAt(fd_, &last, 1, end - 1) != 1 || last == '\n') return;
  off_t keep = 0;
  char buf[4096];
  for (off_t pos = end; pos > 0 && keep == 0;) {
    const off_t from = pos > static_cast<off_t>(sizeof buf) ? pos - static_cast<off_t>(sizeof buf) : 0;
    const ssize_t n = fs_.ReadAt(fd_, buf, static_cast<size_t>(pos - from), from);
    if (n <= 0) return;
    for (ssize_t i = n - 1; i >= 0; --i) {
      if (buf[i] == '\n') {
        keep = from + i + 1;
        break;
      }
    }
    pos = from;
  }
  if (fs_.Truncate(fd_, keep) != 0) return;
  fs_.SyncAll(fd_);
  warning = "the " + std::string(what) + " " + file_.string() + " ended in a partial record (" +
            std::to_string(end - keep) + " bytes); it was removed";
}

bool JsonLinesFile::Append(std::string_view record) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  const off_t before = fs_.Size(fd_);
  std::string line;
  line.reserve(record.size() + 1);
  line.append(record);
  line.push_back('\n');
  // One write per record, then synced: once this returns the record survives a kill or a crash.
  if (WriteAll(fd_, line, fs_) && fs_.SyncData(fd_) == 0) return true;
  const int err = errno;
  if (before >= 0 && fs_.Truncate(fd_, before) == 0) fs_.SyncData(fd_);
  errno = err;
  return false;
}

}  // namespace tb
