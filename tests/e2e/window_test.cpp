#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "runner_support.h"

namespace tb::testing {
namespace {

namespace fs = std::filesystem;

// The game in a real window on a virtual display: consent by a mouse tap, then the menu. Offline,
// since a window run's internet check would otherwise ask the real internet.
TEST(Window, OpensOnAVirtualDisplayAndPlaysFromTheFirstLaunch) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  TempDir dir("window");
  WriteFile(dir / "script.json", R"({"steps": [
    {"at": 1.0, "tap": "Canvas/ConsentPanel/Card/OkButton"},
    {"at": 14.5, "screenshot": "menu.png"},
    {"at": 15, "quit": true}]})");
  const std::string cmd = "xvfb-run -a -s '-screen 0 1280x1024x24' '" + std::string(TINYBAND_BINARY) + "' --offline --data-dir '" +
                          (dir / "data").string() + "' --script '" + (dir / "script.json").string() +
                          "' --screenshot-dir '" + dir.path.string() + "' --trace '" + (dir / "trace.jsonl").string() +
                          "' >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::exists(dir / "menu.png"));
  bool menu = false;
  for (const auto& l : ReadTrace(dir / "trace.jsonl"))
    if (l.contains("scene") && l["scene"] == "MusicMainMenu") menu = true;
  EXPECT_TRUE(menu);
  std::ifstream prefs(dir / "data/prefs.json");
  ASSERT_TRUE(prefs.good()) << "preferences are flushed when the window closes";
  EXPECT_EQ(nlohmann::json::parse(prefs)["ConsentAd"], 1);
}

// Each launch in a window draws its own seed, so the "random" picture and balloon grid differ from
// one launch to the next; the log says which, so `--seed` can play a launch again.
TEST(Window, EachLaunchDrawsItsOwnSeed) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  TempDir dir("seeds");
  std::vector<std::string> seeds;
  for (const char* run : {"one", "two"}) {
    const fs::path trace = dir / (std::string(run) + ".jsonl");
    const std::string cmd = "xvfb-run -a -s '-screen 0 1280x1024x24' '" + std::string(TINYBAND_BINARY) +
                            "' --offline --until 1 --data-dir '" + (dir / run).string() + "' --trace '" + trace.string() +
                            "' >/dev/null 2>&1";
    ASSERT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0) << run;
    for (const auto& l : ReadTrace(trace))
      if (l.contains("log") && l["log"].get<std::string>().starts_with("seed ")) seeds.push_back(l["log"]);
  }
  ASSERT_EQ(seeds.size(), 2u);
  EXPECT_NE(seeds[0], seeds[1]);
}

// Where no display answers, SDL would draw offscreen: the run must stop at once and say why.
TEST(Window, WithNoDisplayStopsWithOneLineThatSuggestsHeadless) {
  TempDir dir("nodisplay");
  const std::string cmd = "timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR='" +
                          dir.path.string() + "' '" + std::string(TINYBAND_BINARY) + "' --offline --data-dir '" +
                          (dir / "data").string() + "' --until 2 2>&1";
  std::string output;
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) output.append(buf, n);
  const int status = ::pclose(p);
  EXPECT_EQ(WEXITSTATUS(status), 2) << output;
  std::vector<std::string> ours;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("tinyband:")) ours.push_back(line);
  ASSERT_EQ(ours.size(), 1u) << output;
  EXPECT_NE(ours[0].find("--headless"), std::string::npos) << ours[0];
}

}  // namespace
}  // namespace tb::testing
