// The runner's privacy options and checks, against the real game's assets and the fixture game.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "runner_support.h"

namespace tb::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Calls with the same dir share one data folder, so a later start finds what an earlier one
// stored.
RunResult Headless(const TempDir& dir, std::vector<std::string> more) {
  std::vector<std::string> args = {"--headless", "--data-dir", (dir / "data").string(), "--trace",
                                   (dir / "trace.jsonl").string()};
  args.insert(args.end(), more.begin(), more.end());
  return RunTinyband(args);
}

TEST(RunnerPrivacy, ForgetMakesTheNextStartAFreshInstall) {
  TempDir dir("forget");
  // A first launch that accepts the consent card, then a second that finds it accepted.
  WriteFile(dir / "ok.json", R"({"steps": [{"at": 1.0, "call": {"component": "MusicPreSplash", "op": "OkButton"}}]})");
  // The script has no quit step, so "--until" ends the run.
  ASSERT_EQ(Headless(dir, {"--script", (dir / "ok.json").string(), "--until", "6"}).status, 0);
  // Planted by hand: a song in a subfolder, which forgetting must remove, and ads.json, which it
  // must leave.
  fs::create_directories(dir / "data/songs");
  WriteFile(dir / "data/songs/mine.json", "{}");
  WriteFile(dir / "data/ads.json", "{}");
  ASSERT_TRUE(fs::exists(dir / "data/prefs.json"));

  RunResult forgot = RunTinyband({"--headless", "--forget", "--data-dir", (dir / "data").string()});
  ASSERT_EQ(forgot.status, 0) << forgot.output;
  EXPECT_NE(forgot.output.find("this device was forgotten"), std::string::npos) << forgot.output;
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir / "data")) left.push_back(e.path().filename().string());
  // The whole listing is compared, so a leftover file or an emptied songs folder fails the test as
  // well.
  EXPECT_EQ(left, std::vector<std::string>{"ads.json"});

  ASSERT_EQ(Headless(dir, {"--until", "2"}).status, 0);
  bool consentShown = false;
  for (const Json& l : ReadTrace(dir / "trace.jsonl"))
    consentShown = consentShown || (l.value("shown", "") == "Canvas/ConsentPanel" && l["value"] == true);
  EXPECT_TRUE(consentShown) << "the consent card of a first launch";
  EXPECT_EQ(RunTinyband({"--headless", "--forget"}).status, 2) << "a headless run has no data folder of its own";
}

TEST(RunnerPrivacy, RefusesADataFolderThatIsALinkOrThatOthersCanWrite) {
  TempDir dir("planted");
  TempDir elsewhere("target");
  fs::create_symlink(elsewhere.path, dir / "linked");
  // The mode is set by a separate chmod because the process's mask may take write bits away from a
  // newly created folder.
  fs::create_directory(dir / "open");
  ::chmod((dir / "open").c_str(), 0777);
  for (const char* folder : {"linked", "open"}) {
    RunResult r = RunTinyband({"--headless", "--until", "1", "--data-dir", (dir / folder).string()});
    EXPECT_EQ(r.status, 2) << folder << ": " << r.output;
    // Counting line breaks holds the refusal to a single line of output.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << "one clear line: " << r.output;
    RunResult f = RunTinyband({"--forget", "--data-dir", (dir / folder).string()});
    EXPECT_EQ(f.status, 2) << folder << ": " << f.output;
  }
  EXPECT_TRUE(fs::is_empty(elsewhere.path)) << "nothing was written through the link";
}

TEST(RunnerPrivacy, TakesDeviceSettingsOnlyFromTheFileItIsGivenAndLogsWhereEachCameFrom) {
  TempDir dir("settings");
  WriteFile(dir / "device.json", R"({"InterstitialUnitId": "0123456789abcdef", "adPlatform": "x\u0000y",
                                     "minSecondsBetweenFullScreenAds": 120})");
  RunResult r = Headless(dir, {"--until", "1", "--verbose", "--ads-settings", (dir / "device.json").string()});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("shipped ads.json: SdkKey set from the deployment settings"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("device.json: InterstitialUnitId set from the deployment settings"), std::string::npos);
  EXPECT_NE(r.output.find("device.json: minSecondsBetweenFullScreenAds set"), std::string::npos);
  EXPECT_NE(r.output.find("device.json: adPlatform must be"), std::string::npos) << r.output;
  // A settings file that was asked for but does not exist ends the run with status 2 and is not
  // passed over.
  EXPECT_EQ(RunTinyband({"--headless", "--ads-settings", (dir / "missing.json").string()}).status, 2);
}

TEST(RunnerPrivacy, AFirstSceneNamedOutsideTheSceneFolderIsRefused) {
  TempDir dir("scenename");
  fs::copy(kFixture, dir / "assets", fs::copy_options::recursive);
  // From the assets' scenes folder, "../../outside" leads to this very file. It exists and holds a
  // plain scene, so the refusal must come from the name and not from a file that cannot be found.
  WriteFile(dir / "outside.json", R"({"objects": []})");
  WriteFile(dir / "assets/game.json", R"({"firstScene": "../../outside"})");
  RunResult r = RunTinyband({"--headless", "--until", "1", "--assets-dir", (dir / "assets").string()});
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("is not a scene name"), std::string::npos) << r.output;
}

TEST(RunnerPrivacy, EveryFileOfTheDataFolderIsTheUsersAlone) {
  TempDir dir("modes");
  WriteFile(dir / "ok.json", R"({"steps": [{"at": 1.0, "call": {"component": "MusicPreSplash", "op": "OkButton"}}]})");
  // A permissive caller's mask does not reach the game's files.
  const mode_t before = ::umask(0);
  // The runner inherits the open mask of 0, so the modes checked below have to be set by the game
  // itself.
  RunResult r = Headless(dir, {"--script", (dir / "ok.json").string(), "--until", "20"});
  ::umask(before);
  // Checked only after the mask is put back: a failing ASSERT leaves the test at once, and the
  // mask belongs to the whole process, so later tests would inherit it.
  ASSERT_EQ(r.status, 0) << r.output;
  struct stat st{};
  // lstat looks at the entry itself and does not follow a link.
  ASSERT_EQ(::lstat((dir / "data").c_str(), &st), 0);
  // 07777 drops the file type but keeps the special bits, so a setuid or sticky bit would also
  // show up as a difference.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir / "data")) {
    ASSERT_EQ(::lstat(e.path().c_str(), &st), 0);
    // Every entry must have a file's mode, so a subfolder with 0700 would fail here too.
    EXPECT_EQ(st.st_mode & 07777, 0600u) << e.path().filename();
    ++files;
  }
  // Without a minimum count, an empty folder would pass the loop unchecked.
  EXPECT_GE(files, 4u) << "preferences, both install ids and the attribution records at least";
}

}  // namespace
}  // namespace tb::testing
