/*
 * Exercises the engine's preference store through whole Engine objects: values are set, written by
 * a frame or an explicit Flush, and read back by another Engine on the same folder. The fixture
 * gives each test its own temporary folder and Options() makes it the data folder, so whatever
 * passes from one engine to the next passes through prefs.json. The failure tests put bad text, a
 * folder or a SIGKILL in the way of that file, then look at the values, the log and the files left
 * behind.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "test_support.h"

namespace tb::testing {
namespace {

namespace fs = std::filesystem;

class Prefs : public ::testing::Test {
 protected:
  EngineOptions Options() const {
    EngineOptions o;
    o.dataDir = dir;
    return o;
  }
  // Must stay declared before `dir`, which binds to its path: members are initialised in
  // declaration order.
  TempDir temp{"prefs"};
  const fs::path& dir = temp.path;
};

TEST_F(Prefs, AbsentKeysReadTheDefaultAndValuesSurviveANewProcess) {
  {
    Engine e(Options());
    EXPECT_EQ(e.Prefs().GetInt("ModeNumber"), 0);
    EXPECT_EQ(e.Prefs().GetInt("ModeNumber", 5), 5);
    e.Prefs().SetInt("ModeNumber", 3);
    e.Prefs().SetInt("Big", INT32_MIN);
    e.Frame();  // flushed at the end of the frame
    EXPECT_FALSE(e.Prefs().Dirty());
  }
  Engine again(Options());
  EXPECT_EQ(again.Prefs().GetInt("ModeNumber"), 3);
  EXPECT_EQ(again.Prefs().GetInt("Big"), INT32_MIN);
  EXPECT_EQ(again.Prefs().GetInt("modenumber"), 0) << "keys are case-sensitive";
}

TEST_F(Prefs, ACorruptFileIsSetAsideAndPlayStartsEmpty) {
  using namespace std::string_literals;
  // Covers broken syntax, a root that is no object, a text value, numbers outside int32 on both
  // sides (-2147483649 is one below the minimum), bytes after a NUL, and deep nesting. The `s`
  // suffix keeps what follows the NUL; a plain char pointer would end there.
  for (const std::string& bad : {"{not json"s, "[1,2]"s, R"({"a": "text"})"s, R"({"a": 99999999999})"s,
                                 R"({"a": 18446744073709551615})"s, R"({"a": -2147483649})"s,
                                 "{\"a\": 1}\0garbage"s, R"({"a": [[[[[[[[[[1]]]]]]]]]]})"s}) {
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // engine opens the file.
    std::ofstream(dir / "prefs.json") << bad;
    Engine e(Options());
    EXPECT_EQ(e.Prefs().GetInt("a"), 0) << bad;
    ASSERT_FALSE(e.Log().Lines().empty()) << bad;
    EXPECT_EQ(e.Log().Lines().back().level, LogLevel::Error);
    EXPECT_FALSE(fs::exists(dir / "prefs.json")) << "the corrupt file is moved aside";
    bool keptAside = false;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) keptAside = true;
    EXPECT_TRUE(keptAside) << bad;
    e.Prefs().SetInt("a", 1);
    EXPECT_TRUE(e.Prefs().Flush());
    // Without this clean-up, the copy from this round would satisfy `keptAside` in the next one.
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) fs::remove(entry.path());
    fs::remove(dir / "prefs.json");
  }
}

TEST_F(Prefs, EveryCorruptCopyIsKeptUnderItsOwnName) {
  for (const char* bad : {"{first", "{second", "{third"}) {
    std::ofstream(dir / "prefs.json") << bad;
    Engine e(Options());
    EXPECT_FALSE(fs::exists(dir / "prefs.json"));
  }
  // A set, because a directory is listed in no fixed order. Two copies sharing a name would leave
  // it one text short.
  std::set<std::string> kept;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::ifstream in(entry.path());
    kept.insert(std::string(std::istreambuf_iterator<char>(in), {}));
  }
  EXPECT_EQ(kept, (std::set<std::string>{"{first", "{second", "{third"}));
}

TEST_F(Prefs, AFlushThatKeepsFailingIsLoggedOnceAndItsRecoveryOnce) {
  Engine e(Options());
  // A folder in the file's place makes every write fail, as a full disk does.
  fs::create_directories(dir / "prefs.json" / "in-the-way");
  for (int i = 0; i < 30; ++i) {
    e.Prefs().SetInt("a", i);
    e.Frame();
  }
  EXPECT_TRUE(e.Prefs().Dirty());
  // Counts only lines that mention "preferences", so unrelated messages of the same level do not
  // disturb the totals.
  auto count = [&](LogLevel level) {
    size_t n = 0;
    for (const auto& l : e.Log().Lines()) n += l.level == level && l.text.find("preferences") != std::string::npos;
    return n;
  };
  EXPECT_EQ(count(LogLevel::Error), 1u);
  fs::remove_all(dir / "prefs.json");
  // Nothing is set here: the value left over from the failed flushes must still be pending and
  // reach the disk within these frames.
  for (int i = 0; i < 5; ++i) e.Frame();
  EXPECT_FALSE(e.Prefs().Dirty());
  EXPECT_EQ(count(LogLevel::Info), 1u) << "the recovery is said once";
  EXPECT_EQ(count(LogLevel::Error), 1u);
}

TEST_F(Prefs, KillingTheProcessMidWriteLeavesTheOldOrTheNewValues) {
  std::mt19937 rng(7);
  for (int round = 0; round < 12; ++round) {
    // The child says when its first flush is done, so a slow start on a busy machine still leaves
    // the kill landing among writes.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child never leaves this block, since its loop has no exit; it must not fall through into
    // the parent's assertions.
    if (child == 0) {
      ::close(ready[0]);
      Engine e(Options());
      for (int32_t i = e.Prefs().GetInt("a") + 1;; ++i) {
        // All four keys get the same number before one flush, so unequal values in the file would
        // mean a mix of two versions.
        for (const char* k : {"a", "b", "c", "d"}) e.Prefs().SetInt(k, i);
        e.Prefs().Flush();
        if (ready[1] >= 0) {
          [[maybe_unused]] const auto written = ::write(ready[1], "x", 1);
          ::close(ready[1]);
          ready[1] = -1;
        }
      }
    }
    ::close(ready[1]);
    char byte = 0;
    // The parent has closed its own write end, so a child that dies early makes this read return 0
    // instead of blocking for good.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child never flushed";
    ::close(ready[0]);
    ::usleep(rng() % 20000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::ifstream in(dir / "prefs.json");
    if (!in) continue;  // killed before the first write
    // Parsing throws on a half-written file, which fails the test.
    nlohmann::json j = nlohmann::json::parse(in);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["a"], j["b"]);
    EXPECT_EQ(j["a"], j["c"]);
    EXPECT_EQ(j["a"], j["d"]);
  }
  Engine e(Options());
  EXPECT_GT(e.Prefs().GetInt("a"), 0);
  for (const auto& line : e.Log().Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST_F(Prefs, SetsAreTraced) {
  TestEngine t(Options());
  t.engine.Prefs().SetInt("ConsentAd", 1);
  auto lines = t.engine.Trace().Of("pref");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["pref"], "ConsentAd");
  EXPECT_EQ(lines[0]["value"], 1);
}

}  // namespace
}  // namespace tb::testing
