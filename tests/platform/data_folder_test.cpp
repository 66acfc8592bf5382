/*
 * Checks that PrepareDataFolder leaves a usable folder open to its owner only, and that it answers
 * an unsuitable path with a one-line reason and no change. An empty string means success.
 */
#include "platform/data_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "test_support.h"

namespace tb {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& p) {
  struct stat st{};
  ::lstat(p.c_str(), &st);
  // lstat reports on a link itself and not its target, and the mask drops the file type so that
  // only the permission bits are compared.
  return st.st_mode & 07777;
}

TEST(DataFolder, IsMadePrivateWhenMissingAndNarrowedWhenItExists) {
  testing::TempDir dir;
  const fs::path fresh = dir.path / "a/b/tinyband";
  EXPECT_EQ(PrepareDataFolder(fresh), "");
  EXPECT_EQ(ModeOf(fresh), 0700u);
  const fs::path older = dir.path / "older";
  fs::create_directory(older);
  ::chmod(older.c_str(), 0755);
  EXPECT_EQ(PrepareDataFolder(older), "");
  EXPECT_EQ(ModeOf(older), 0700u);
}

TEST(DataFolder, RefusesALinkAFileAndAFolderOthersCanWrite) {
  testing::TempDir dir;
  testing::TempDir elsewhere;
  fs::create_symlink(elsewhere.path, dir.path / "linked");
  std::ofstream(dir.path / "file") << "x";
  // The mode given at creation is narrowed by the umask, so the chmod that follows is what makes
  // the folder writable by everyone.
  fs::create_directory(dir.path / "open");
  ::chmod((dir.path / "open").c_str(), 0777);
  struct Case {
    const char* name;
    const char* says;
  };
  for (const Case& c : {Case{"linked", "is a symbolic link"}, Case{"file", "is not a folder"},
                        Case{"open", "is writable by other users"}}) {
    const std::string why = PrepareDataFolder(dir.path / c.name);
    EXPECT_NE(why.find(c.says), std::string::npos) << c.name << ": " << why;
    EXPECT_EQ(why.find('\n'), std::string::npos) << "one line";
  }
  EXPECT_EQ(ModeOf(elsewhere.path), 0700u) << "the link's target is left as it was (mkdtemp makes 0700)";
  EXPECT_EQ(ModeOf(dir.path / "open"), 0777u) << "a refused folder is not touched";
}

}  // namespace
}  // namespace tb
