// A writing session killed at random points, many times: after every kill each file parses, no
// record is torn, and no record the trace marked stored is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sdk/analytics_store.h"
#include "platform/sdk/attribution_store.h"
#include "test_support.h"

namespace tb::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Preferences, analytics events and ad-revenue records, written as fast as they go, until killed;
// inline, or on the writer thread with a frame after each round of writes.
[[noreturn]] void WriteForever(const fs::path& dir, bool writerThread) {
  EngineOptions options;
  options.dataDir = dir;
  options.writerThread = writerThread;
  Engine engine(options);
  engine.Trace().Open(dir / "trace.jsonl");
  AnalyticsStore analytics(engine);
  analytics.SetAnalyticsCollectionEnabled(true);
  AttributionStore attribution(engine);
  for (int32_t i = 1;; ++i) {
    for (const char* key : {"a", "b", "c"}) engine.Prefs().SetInt(key, i);
    // The test's own mark: values flushed inline by then are on disk.
    if (engine.Prefs().Flush() && !writerThread) engine.Trace().Write({{"flushed", i}});
    analytics.LogEvent("kill_test", {AnalyticsParam{"n", static_cast<double>(i)}});
    attribution.LogAdRevenue({"SimExchange", "sim", 0.001 * i, "USD", {{"n", std::to_string(i)}}});
    // With the writer thread, the stored lines come in a frame once the records are on disk.
    if (writerThread) engine.Frame();
    engine.Trace().Flush();
  }
}

// Every line of a file as JSON. A store's line that does not parse fails the test; the trace's
// last line may be cut by the kill, so a trace keeps its whole lines only.
std::vector<Json> Lines(const fs::path& file, bool store = true) {
  std::vector<Json> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    Json j = Json::parse(line, nullptr, false);
    if (store) {
      EXPECT_FALSE(j.is_discarded()) << file.filename() << " holds a torn record: " << line;
    }
    if (!j.is_discarded()) out.push_back(std::move(j));
  }
  return out;
}

TEST(KillTest, EveryStoreKeepsEveryRecordItReportedStoredAndNoneIsTorn) {
  std::mt19937 rng(20);
  int storedSeen = 0;
  for (int round = 0; round < 25; ++round) {
    TempDir dir("kill");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) WriteForever(dir.path, round % 2 == 1);
    ::usleep(static_cast<useconds_t>(40000 + rng() % 200000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ran until it was killed";

    // Opening the stores again is what a next launch does: a torn tail is cut there.
    {
      EngineOptions options;
      options.dataDir = dir.path;
      Engine engine(options);
      AnalyticsStore analytics(engine);
      AttributionStore attribution(engine);
      for (const LogLine& l : engine.Log().Lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
    }
    const std::vector<Json> trace = Lines(dir / "trace.jsonl", false);
    int flushed = 0;
    std::set<std::string> analyticsStored, attributionStored;
    int analyticsMarks = 0, attributionMarks = 0;
    for (const Json& l : trace) {
      if (l.contains("flushed")) flushed = l["flushed"];
      if (l.value("stored", "") == "analytics") ++analyticsMarks;
      if (l.value("stored", "") == "attribution") ++attributionMarks;
    }
    storedSeen += analyticsMarks + attributionMarks;

    if (fs::exists(dir / "prefs.json")) {
      std::ifstream in(dir / "prefs.json");
      const Json prefs = Json::parse(in, nullptr, false);
      ASSERT_TRUE(prefs.is_object()) << "round " << round;
      EXPECT_EQ(prefs["a"], prefs["b"]);
      EXPECT_EQ(prefs["a"], prefs["c"]);
      EXPECT_GE(prefs["a"].get<int>(), flushed) << "a flush that returned is on disk";
    } else {
      EXPECT_EQ(flushed, 0);
    }
    // Records are written in order, so the stored ones are the first of the file.
    const std::vector<Json> events = Lines(dir / AnalyticsStore::kFileName);
    EXPECT_GE(events.size(), static_cast<size_t>(analyticsMarks)) << "round " << round;
    for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i]["params"]["n"], static_cast<double>(i + 1));
    const std::vector<Json> revenue = Lines(dir / AttributionStore::kFileName);
    EXPECT_GE(revenue.size(), static_cast<size_t>(attributionMarks)) << "round " << round;
    for (size_t i = 0; i < revenue.size(); ++i)
      EXPECT_EQ(revenue[i]["additionalParameters"]["n"], std::to_string(i + 1));
  }
  EXPECT_GT(storedSeen, 25) << "the kills came while records were being written";
}

}  // namespace
}  // namespace tb::testing
