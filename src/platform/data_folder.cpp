/*
 * Makes or checks one private folder and answers with a line of text, empty on success.
 */
#include "platform/data_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tb {

std::string PrepareDataFolder(const std::filesystem::path& dir) {
  const std::string name = "the data folder " + dir.string();
  std::error_code ec;
  // An error in ec is not looked at: if a parent is still missing, the mkdir below fails and
  // reports it.
  if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), ec);
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return name + " cannot be created: " + std::strerror(errno);
  // lstat: a link planted in place of the folder must not send the game's files elsewhere.
  struct stat st{};
  if (::lstat(dir.c_str(), &st) != 0) return name + " cannot be read: " + std::strerror(errno);
  if (S_ISLNK(st.st_mode)) return name + " is a symbolic link; give the folder itself";
  if (!S_ISDIR(st.st_mode)) return name + " is not a folder";
  if (st.st_uid != ::geteuid()) return name + " belongs to another user";
  if (st.st_mode & S_IWOTH) return name + " is writable by other users; make it private (chmod 700)";
  // The mask takes in the set-id and sticky bits too. An existing 0750 folder is narrowed here,
  // while 0757 was already refused above.
  if ((st.st_mode & 07777) != 0700 && ::chmod(dir.c_str(), 0700) != 0)
    return name + " cannot be made private: " + std::strerror(errno);
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return name + " is not writable";
  return "";
}

}  // namespace tb
