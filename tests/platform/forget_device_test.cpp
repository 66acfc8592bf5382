/*
 * Plays a short session into a temporary folder, adds files and a link, and checks what forgetting
 * the device leaves behind. One test calls ForgetDataFolder on the bare folder. The other calls
 * ForgetDevice inside a running engine, keeps using the stores, then starts a second engine on the
 * same folder and compares install ids. Both rely on PlayedInstall to fill the folder first.
 */
#include "platform/forget_device.h"

#include <gtest/gtest.h>

#include <fstream>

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
using testing::TempDir;

// A data folder as a played install leaves it, plus a device settings file and a planted link.
void PlayedInstall(const fs::path& data, const fs::path& elsewhere) {
  testing::PlayShortSession(data);
  // The directory has to exist before the write below, since an ofstream does not create missing
  // folders.
  fs::create_directories(data / "songs");
  std::ofstream(data / "songs/first.json") << "{}";
  fs::create_directories(data / "pictures");
  std::ofstream(data / "prefs.json.corrupt-17") << "{";
  std::ofstream(data / "ads.json") << "{}";
  std::ofstream(elsewhere / "keep.txt") << "not the game's";
  fs::create_symlink(elsewhere, data / "pictures/linked");
}

TEST(ForgetDevice, TheDataFolderLosesThePlayersDataAndKeepsTheDeviceSettings) {
  TempDir data;
  TempDir elsewhere;
  PlayedInstall(data.path, elsewhere.path);
  std::string problem;
  const std::vector<std::string> removed = ForgetDataFolder(data.path, &problem);
  EXPECT_EQ(problem, "");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(data.path)) left.push_back(e.path().filename().string());
  // The listing is compared whole, so one extra survivor fails the test. With a single expected
  // name the unspecified order of directory_iterator does not matter.
  EXPECT_EQ(left, std::vector<std::string>{"ads.json"});
  EXPECT_EQ(removed.size(), 8u);
  EXPECT_TRUE(fs::exists(elsewhere.path / "keep.txt")) << "a link is deleted, not followed";
  EXPECT_TRUE(ForgetDataFolder(data.path / "missing").empty());
}

TEST(ForgetDevice, InARunningGameTheNextStartIsAFreshInstall) {
  TempDir data;
  TempDir elsewhere;
  PlayedInstall(data.path, elsewhere.path);
  // The ids are kept outside the block because they are compared again after the first engine is
  // gone.
  std::string analyticsId, attributionId;
  {
    testing::TestEngine t(testing::WithData(data.path));
    ASSERT_EQ(t.engine.Prefs().GetInt("ConsentAd"), 1);
    // A dynamic_cast to a reference throws std::bad_cast if the engine runs another
    // implementation, so a wrong setup ends the test here.
    auto& analytics = dynamic_cast<AnalyticsStore&>(Analytics(t.engine));
    auto& attribution = dynamic_cast<AttributionStore&>(Attribution(t.engine));
    analyticsId = analytics.InstallId();
    attributionId = attribution.InstallId();
    EXPECT_TRUE(ForgetDevice(t.engine));
    EXPECT_EQ(t.engine.Prefs().GetInt("ConsentAd"), 0);
    EXPECT_TRUE(analytics.Records().empty());
    EXPECT_NE(analytics.InstallId(), analyticsId);
    // What comes later in this run stays in memory.
    analytics.SetAnalyticsCollectionEnabled(true);
    analytics.LogEvent("after");
    attribution.LogAdRevenue(AdRevenueRecord{"SimBidder", "SimAdNetwork", 0.01, "USD", {}});
    t.engine.RunFrames(2);
    EXPECT_FALSE(fs::exists(data.path / AnalyticsStore::kFileName));
    EXPECT_FALSE(fs::exists(data.path / AttributionStore::kFileName));
    EXPECT_FALSE(fs::exists(data.path / PreferenceStore::kFileName));
  }
  // The first engine was destroyed at the end of the block, so this one starts from what the
  // folder holds after shutdown, including anything written while closing.
  Engine next(testing::WithData(data.path));
  EXPECT_FALSE(next.Prefs().HasKey("ConsentAd"));
  EXPECT_NE(dynamic_cast<AnalyticsStore&>(Analytics(next)).InstallId(), analyticsId);
  EXPECT_NE(dynamic_cast<AttributionStore&>(Attribution(next)).InstallId(), attributionId);
}

}  // namespace
}  // namespace tb
