// The data folder's files are the player's: private to the user, never written through a link.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "platform/analytics_sdk.h"
#include "platform/attribution_sdk.h"
#include "platform/engine.h"
#include "platform/sdk/analytics_store.h"
#include "platform/sdk/attribution_store.h"
#include "platform/data_session.h"
#include "test_support.h"

namespace tb {
namespace {

namespace fs = std::filesystem;
using testing::ReadAll;

// Mode bits of the path itself: lstat does not follow a link. A path that cannot be examined gives
// 0, which matches neither 0700 nor 0600 and so fails the comparison.
mode_t ModeOf(const fs::path& p) {
  struct stat st{};
  if (::lstat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// Serves as the list of names and as the expected file count, so a data file added to the session
// must be added here too.
const char* const kFiles[] = {PreferenceStore::kFileName, AnalyticsStore::kFileName, AnalyticsStore::kInstallIdFileName,
                              AttributionStore::kFileName, AttributionStore::kInstallIdFileName};

TEST(PrivateFiles, EveryDataFileIsReadableAndWritableByItsUserOnly) {
  testing::TempDir dir;
  const fs::path data = dir / "data";
  // The test does not create `data` beforehand, so the session is what gives the folder the mode
  // checked next.
  testing::PlayShortSession(data);
  EXPECT_EQ(ModeOf(data), 0700u);
  for (const char* file : kFiles) EXPECT_EQ(ModeOf(data / file), 0600u) << file;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(data)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names.size(), std::size(kFiles)) << "no temporary file is left behind";
}

TEST(PrivateFiles, ALinkPlantedInPlaceOfAFileOrItsTemporaryCopyIsNeverWrittenThrough) {
  testing::TempDir dir;
  testing::TempDir outside;
  const fs::path data = dir / "data";
  fs::create_directory(data);
  ::chmod(data.c_str(), 0700);
  std::vector<fs::path> victims;
  for (const char* file : kFiles) {
    // Both names are covered because a write may open the temporary copy first and rename it
    // later; a link at either could lead outside the folder.
    for (const std::string& name : {std::string(file), std::string(file) + ".tmp"}) {
      const fs::path victim = outside / ("victim-" + name);
      std::ofstream(victim) << "keep me";
      fs::create_symlink(victim, data / name);
      victims.push_back(victim);
    }
  }
  testing::PlayShortSession(data);
  for (const fs::path& victim : victims) EXPECT_EQ(ReadAll(victim), "keep me") << victim.filename();
}

}  // namespace
}  // namespace tb
