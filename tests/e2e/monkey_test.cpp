/*
 * Lets the runner play by itself with random events from a fixed seed, then judges the run by its
 * exit status and its printed summary, and checks that equal seeds give equal output.
 */
#include <gtest/gtest.h>

#include <regex>

#include "runner_support.h"

namespace tb::testing {
namespace {

TEST(RunnerMonkey, PlaysTheGameFromAFreshInstallKeepingEveryInvariantAndSaysWhatItDid) {
  RunResult r = RunTinyband({"--headless", "--monkey", "1500", "--seed", "5"});
  ASSERT_EQ(r.status, 0) << r.output;
  std::smatch m;
  // The groups are frames, game seconds, scenes and error lines, in that order; the checks below
  // read them by number.
  ASSERT_TRUE(std::regex_search(r.output, m,
                                std::regex(R"(monkey: 1500 events, (\d+) frames, ([0-9.]+) game seconds, (\d+) scenes visited, (\d+) error lines)")))
      << r.output;
  EXPECT_GT(std::stoi(m[1]), 1500);
  EXPECT_GE(std::stoi(m[3]), 3) << "taps get a child from the first scene through the menu into a mode";
  EXPECT_EQ(m[4], "0") << r.output;
}

TEST(RunnerMonkey, PlaysOnAGivenDataFolderWithTheSameSeedTheSameWay) {
  std::string first;
  for (int run = 0; run < 2; ++run) {
    // A new folder for each pass, so the second does not start from the first one's preferences.
    TempDir data("monkeydata");
    RunResult r = RunTinyband({"--headless", "--monkey", "400", "--seed", "9", "--data-dir", data.path.string()});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(data / "prefs.json")) << "a data folder keeps the files";
    if (run == 0) first = r.output;
    else EXPECT_EQ(r.output, first);
  }
}

}  // namespace
}  // namespace tb::testing
