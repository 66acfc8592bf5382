/*
 * Checks the local analytics store by driving engines over temporary data folders, then reading
 * its files, the engine trace and the log. An event goes through the name checks, is traced at
 * once, and is then either written as a JSON line or held in memory until collection is switched
 * on. Tests that want immediate writes get the store through CollectingStoreOf, while those about
 * holding use StoreOf, which leaves collection off. Tests that enable collection after logging run
 * a frame before they read the file. The durability test does its logging in child processes that
 * are killed, and judges them by what remains on disk.
 */
#include "platform/sdk/analytics_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/killed_child.h"
#include "test_support.h"

namespace tb {
namespace {

using testing::Logged;
using testing::ReadAll;
using testing::TempDir;

using nlohmann::json;

// Gives access to members that the general SDK interface lacks, such as Records and HeldEvents.
// The cast fails if the engine's default SDK is some other type, and the exception then ends the
// test with a readable reason.
AnalyticsStore& StoreOf(Engine& engine) {
  auto* store = dynamic_cast<AnalyticsStore*>(&Analytics(engine));
  // A pointer cast yields null on a mismatch, so this check must come before the dereference
  // below.
  if (!store) throw std::runtime_error("the default analytics SDK is not the local store");
  return *store;
}

// The store with collection switched on, as the game does once the SDK's dependencies are available.
AnalyticsStore& CollectingStoreOf(Engine& engine) {
  AnalyticsStore& store = StoreOf(engine);
  store.SetAnalyticsCollectionEnabled(true);
  return store;
}

// The lines of a file that end in a line break; `tail` gets what follows the last one.
std::vector<std::string> WholeLines(const std::string& text, std::string* tail = nullptr) {
  // For "a\nb\nc" the result is {"a", "b"} and the tail is "c". A text that ends in a line break
  // leaves an empty tail, which is how callers prove that no partial record remains.
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
    lines.push_back(text.substr(from, nl - from));
  if (tail) *tail = text.substr(from);
  return lines;
}

TEST(AnalyticsStore, AppendsEachEventAsOneJsonLineWithUtcTimeInstallIdNameAndParametersInOrder) {
  TempDir dir;
  testing::TestEngine t(testing::WithData(dir.path));
  // The clock must be set before the first event is logged. Midnight on 5 March 2024 plus 7 hours
  // and 250 ms gives the text 2024-03-05T07:00:00.250Z expected below.
  t.engine.Utc().Fake(std::chrono::sys_days{std::chrono::year{2024} / 3 / 5} + std::chrono::hours{7} +
                      std::chrono::milliseconds{250});
  AnalyticsStore& store = CollectingStoreOf(t.engine);
  store.LogEvent("BallonsModePlay");
  store.LogEvent("ad_impression", {{"ad_platform", std::string("AppLovin")},
                                   {"value", 0.25},
                                   {"ad_format", std::string("BANNER")},
                                   {"currency", std::string("USD")}});

  const std::vector<std::string> lines = WholeLines(ReadAll(dir.path / AnalyticsStore::kFileName));
  // A fatal assertion, because the code below indexes both lines.
  ASSERT_EQ(lines.size(), 2u);
  const json first = json::parse(lines[0]);
  EXPECT_EQ(first["utc"], "2024-03-05T07:00:00.250Z");
  EXPECT_EQ(first["install_id"], store.InstallId());
  EXPECT_EQ(first["event"], "BallonsModePlay");
  EXPECT_FALSE(first.contains("params"));

  // Plain nlohmann::json sorts object keys, which would hide the order in the file. The ordered
  // variant keeps them as they were written.
  const nlohmann::ordered_json second = nlohmann::ordered_json::parse(lines[1]);
  EXPECT_EQ(second["event"], "ad_impression");
  std::vector<std::string> order;
  for (const auto& [key, value] : second["params"].items()) order.push_back(key);
  EXPECT_EQ(order, (std::vector<std::string>{"ad_platform", "value", "ad_format", "currency"}));
  // 0.25 has an exact binary form, so comparing for equality is sound.
  EXPECT_EQ(second["params"]["value"], 0.25);
  EXPECT_EQ(second["params"]["ad_platform"], "AppLovin");
}

TEST(AnalyticsStore, KeepsOneRandomInstallIdPerDataFolderAcrossLaunches) {
  TempDir a;
  TempDir b;
  std::string firstLaunch;
  {
    // The inner scope ends the first engine before another one opens the same folder, as a real
    // relaunch would.
    Engine engine(testing::WithData(a.path));
    firstLaunch = StoreOf(engine).InstallId();
  }
  Engine again(testing::WithData(a.path));
  EXPECT_EQ(StoreOf(again).InstallId(), firstLaunch);
  // Same seed, another install: the id does not come from the game's seeded random numbers.
  Engine other(testing::WithData(b.path));
  EXPECT_NE(StoreOf(other).InstallId(), firstLaunch);
  // The id has the usual UUID text form of 8-4-4-4-12 digits, 36 characters with hyphens. Index 14
  // is the first digit of the third group (8 + 1 + 4 + 1), where a random UUID carries its
  // version, 4.
  EXPECT_EQ(firstLaunch.size(), 36u);
  EXPECT_EQ(firstLaunch[14], '4');
  EXPECT_EQ(ReadAll(a.path / AnalyticsStore::kInstallIdFileName), firstLaunch + "\n");
}

TEST(AnalyticsStore, ReplacesAnUnreadableInstallIdWithAWarning) {
  TempDir dir;
  // The temporary stream closes at the end of this statement, so the bad id is on disk before the
  // engine starts.
  std::ofstream(dir.path / AnalyticsStore::kInstallIdFileName) << "not an id";
  testing::TestEngine t(testing::WithData(dir.path));
  const std::string id = StoreOf(t.engine).InstallId();
  EXPECT_EQ(id.size(), 36u);
  EXPECT_TRUE(Logged(t.engine, "analytics install id"));
  // The replacement must also reach the file, otherwise each launch would get a new id.
  EXPECT_EQ(ReadAll(dir.path / AnalyticsStore::kInstallIdFileName), id + "\n");
}

TEST(AnalyticsStore, KeepsRecordsInMemoryOnlyWithoutADataFolder) {
  testing::TestEngine t;
  AnalyticsStore& store = CollectingStoreOf(t.engine);
  store.LogEvent("KeyboardModePlay");
  // An empty path is how the store shows that it has no file. The record itself is still kept as
  // JSON text.
  EXPECT_TRUE(store.File().empty());
  ASSERT_EQ(store.Records().size(), 1u);
  EXPECT_EQ(json::parse(store.Records()[0])["event"], "KeyboardModePlay");
}

struct NameCase {
  std::string name;
  bool valid;
};

class AnalyticsEventNames : public ::testing::TestWithParam<NameCase> {};

// Each name is tried as an event name, and a refused one also as a parameter name, since both
// follow the same rules. A refusal has to come before any effect: no record, no file content and
// no trace line.
TEST_P(AnalyticsEventNames, AreAcceptedOnlyWhenTheyFollowTheNamingRules) {
  TempDir dir;
  testing::TestEngine t(testing::WithData(dir.path));
  AnalyticsStore& store = CollectingStoreOf(t.engine);
  const NameCase& c = GetParam();
  if (c.valid) {
    EXPECT_NO_THROW(store.LogEvent(c.name));
    EXPECT_EQ(store.Records().size(), 1u);
    EXPECT_EQ(t.engine.Trace().Of("analytics").size(), 1u);
  } else {
    EXPECT_THROW(store.LogEvent(c.name), std::invalid_argument);
    // The event name is valid here, so only the parameter name can cause the exception.
    EXPECT_THROW(store.LogEvent("fine_event", {{c.name, 1.0}}), std::invalid_argument);
    EXPECT_TRUE(store.Records().empty());
    EXPECT_EQ(ReadAll(dir.path / AnalyticsStore::kFileName), "");
    EXPECT_TRUE(t.engine.Trace().Of("analytics").empty());
  }
}

// The cases sit on the edges of the rules: 40 characters pass and 41 fail, and digits and
// underscores are accepted but not in first place. The bytes c3 a9 are a UTF-8 accented letter,
// which is refused. Cases are labelled by index because googletest allows only letters, digits and
// underscores in such labels, and several of these names contain others.
INSTANTIATE_TEST_SUITE_P(
    Rules, AnalyticsEventNames,
    ::testing::Values(NameCase{"a", true}, NameCase{"TambolyPortraitPlay", true}, NameCase{"ad_impression", true},
                      NameCase{"x2_", true}, NameCase{std::string(40, 'e'), true}, NameCase{"", false},
                      NameCase{std::string(41, 'e'), false}, NameCase{"1st_event", false},
                      NameCase{"_hidden", false}, NameCase{"two words", false}, NameCase{"dash-name", false},
                      NameCase{"caf\xc3\xa9", false}, NameCase{"quote\"", false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(AnalyticsStore, RefusesAParameterNamedTwice) {
  testing::TestEngine t;
  AnalyticsStore& store = CollectingStoreOf(t.engine);
  // Neither value wins: the whole event is refused and nothing is recorded.
  EXPECT_THROW(store.LogEvent("ad_impression", {{"value", 1.0}, {"value", 2.0}}), std::invalid_argument);
  EXPECT_TRUE(store.Records().empty());
}

TEST(AnalyticsStore, TracesEventsAsAnalyticsWithParamsOnlyWhenThereAreAny) {
  testing::TestEngine t;
  // Collection stays off here, which shows that tracing does not depend on it.
  AnalyticsStore& store = StoreOf(t.engine);
  store.LogEvent("BallonsModeSelected");
  Analytics(t.engine).LogEvent("ad_impression", {{"ad_unit_name", std::string("banner-1")}, {"value", 0.5}});
  const auto lines = t.engine.Trace().Of("analytics");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["analytics"], "BallonsModeSelected");
  EXPECT_FALSE(lines[0].contains("params"));
  EXPECT_EQ(lines[1]["analytics"], "ad_impression");
  // A list of string-keyed pairs becomes a JSON object, so this compares names and values but not
  // their order.
  EXPECT_EQ(lines[1]["params"], json({{"ad_unit_name", "banner-1"}, {"value", 0.5}}));
}

TEST(AnalyticsStore, RunsTheDependencyCheckContinuationOnAWorkerThreadWithTheConfiguredStatus) {
  testing::TestEngine t;
  AnalyticsStore& store = StoreOf(t.engine);
  std::thread::id ranOn;
  std::vector<DependencyStatus> seen;
  // Guards ranOn and seen, which the continuation writes from another thread.
  std::mutex m;
  auto record = [&](DependencyStatus s) {
    std::lock_guard lock(m);
    ranOn = std::this_thread::get_id();
    seen.push_back(s);
  };
  store.CheckAndFixDependenciesAsync(record);
  // Waiting here lets the first result be recorded before the status changes, which makes the
  // order in seen predictable. It comes from a store whose status was never set, so it also pins
  // the default, Available.
  store.WaitForDependencyChecks();
  store.SetDependencyStatus(DependencyStatus::UnavailableUpdating);
  store.CheckAndFixDependenciesAsync(record);
  store.WaitForDependencyChecks();
  // Each call overwrites ranOn, so this looks at the thread of the second check.
  EXPECT_NE(ranOn, std::this_thread::get_id());
  EXPECT_EQ(seen, (std::vector<DependencyStatus>{DependencyStatus::Available, DependencyStatus::UnavailableUpdating}));
  EXPECT_EQ(store.DependencyChecksStarted(), 2);
}

TEST(AnalyticsStore, CutsAPartialRecordLeftByAKilledProcessAndStartsTheNextOnItsOwnLine) {
  TempDir dir;
  // The line breaks are separate ordinary literals because \n inside a raw string would be a
  // backslash and a letter.
  const std::string whole = R"({"event":"one"})" "\n" R"({"event":"two"})" "\n";
  std::ofstream(dir.path / AnalyticsStore::kFileName, std::ios::binary) << whole << R"({"event":"thr)";
  testing::TestEngine t(testing::WithData(dir.path));
  CollectingStoreOf(t.engine).LogEvent("four");
  std::string tail;
  const auto lines = WholeLines(ReadAll(dir.path / AnalyticsStore::kFileName), &tail);
  // Two old records plus the new one; the torn third piece is gone and has not merged with "four".
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(tail, "");
  EXPECT_EQ(json::parse(lines[1])["event"], "two");
  EXPECT_EQ(json::parse(lines[2])["event"], "four");
  EXPECT_TRUE(Logged(t.engine, "partial record"));
}

// A child process logs events as fast as it can and reports each one after its log call returned;
// it is killed at random moments. Every reported event must be in the file, and the file must hold
// whole records only once the store has opened it again.
TEST(AnalyticsStoreDurability, AChildKilledAtRandomMomentsLosesNoLoggedEventAndLeavesNoTornLine) {
  TempDir dir;
  // A fixed seed repeats the same sequence of pauses, though where each kill lands in the child's
  // work still depends on scheduling.
  std::mt19937 rng(20240305);
  std::uniform_int_distribution<int> pause(2000, 40000);
  // Grows over all rounds, so each round also rechecks earlier events. That would reveal a
  // reopening that cut away more than the torn end.
  std::set<int> acknowledged;
  constexpr int kRounds = 12;
  for (int round = 0; round < kRounds; ++round) {
    const testing::KilledChild child =
        testing::KillChildAfter(std::chrono::microseconds(pause(rng)), [&](const auto& report) {
          Engine engine(testing::WithData(dir.path));
          AnalyticsSdk& sdk = Analytics(engine);
          sdk.SetAnalyticsCollectionEnabled(true);
          // Each round numbers from its own million, so round 3 starts at 3000000 and does not
          // repeat numbers while a child logs fewer than a million events. The loop has no exit:
          // the child is meant to end only by being killed.
          for (int seq = round * 1000000;; ++seq) {
            // Records of varying length, some longer than a memory page.
            sdk.LogEvent("durability_probe", {{"seq", static_cast<double>(seq)}, {"pad", std::string(seq % 5000, 'x')}});
            // Must follow LogEvent. A kill between the two leaves an event on disk that was never
            // reported, which the test permits; reporting first would claim events that might not
            // have been written.
            report(seq);
          }
        });
    ASSERT_TRUE(child.killed) << "the child ended on its own with status " << child.status;
    acknowledged.insert(child.reported.begin(), child.reported.end());

    std::set<int> onDisk;
    // The tail is ignored because the file is read right after the kill, when a torn last record
    // is still legitimate. A torn piece glued to the next round's first record would form a whole
    // line and fail to parse.
    for (const std::string& line : WholeLines(ReadAll(dir.path / AnalyticsStore::kFileName))) {
      json record;
      ASSERT_NO_THROW(record = json::parse(line)) << "round " << round << ": " << line.substr(0, 80);
      onDisk.insert(record["params"]["seq"].get<int>());
    }
    for (int s : acknowledged) ASSERT_TRUE(onDisk.count(s)) << "event " << s << " was reported logged but is lost";
  }
  // Without this the test could pass with nothing checked, if no child lived long enough to report
  // an event.
  ASSERT_FALSE(acknowledged.empty());

  testing::TestEngine t(testing::WithData(dir.path));
  const std::string id = StoreOf(t.engine).InstallId();
  std::string tail;
  const auto lines = WholeLines(ReadAll(dir.path / AnalyticsStore::kFileName), &tail);
  EXPECT_EQ(tail, "");
  // There may be more lines than reports, because an event can be written just before the kill
  // stops its report.
  ASSERT_GE(lines.size(), acknowledged.size());
  for (const std::string& line : lines) {
    const json record = json::parse(line);
    EXPECT_EQ(record["install_id"], id);
  }
}

TEST(AnalyticsStore, HoldsEventsInMemoryWhileCollectionIsOffAndWritesThemInOrderOnceItIsOn) {
  TempDir dir;
  testing::TestEngine t(testing::WithData(dir.path));
  AnalyticsStore& store = StoreOf(t.engine);
  store.LogEvent("first");
  store.LogEvent("second", {{"value", 1.0}});
  // Passing frames alone must not write the held events.
  t.engine.RunFrames(3);
  EXPECT_EQ(ReadAll(dir.path / AnalyticsStore::kFileName), "") << "nothing written while collection is off";
  EXPECT_TRUE(store.Records().empty());
  EXPECT_EQ(store.HeldEvents(), 2u);
  EXPECT_EQ(t.engine.Trace().Of("analytics").size(), 2u) << "logged events are traced when they are logged";
  EXPECT_TRUE(t.engine.Trace().Of("stored").empty());

  // Switched on from a worker thread, as the dependency check's continuation does.
  store.CheckAndFixDependenciesAsync([&store](DependencyStatus) { store.SetAnalyticsCollectionEnabled(true); });
  t.engine.RunFrames(1);
  store.LogEvent("third");
  std::vector<std::string> names;
  for (const std::string& line : WholeLines(ReadAll(dir.path / AnalyticsStore::kFileName)))
    names.push_back(json::parse(line)["event"]);
  EXPECT_EQ(names, (std::vector<std::string>{"first", "second", "third"}));
  // The "stored" trace marks the write, unlike "analytics", which marks the logging call. It must
  // therefore list the same events in the same order as the file.
  std::vector<std::string> stored;
  for (const json& l : t.engine.Trace().Of("stored")) {
    EXPECT_EQ(l["stored"], "analytics");
    stored.push_back(l["event"]);
  }
  EXPECT_EQ(stored, names);
  EXPECT_EQ(store.HeldEvents(), 0u);
}

TEST(AnalyticsStore, HoldsAtMostAThousandEventsDroppingTheOldestAndCountsThemInTheLog) {
  TempDir dir;
  testing::TestEngine t(testing::WithData(dir.path));
  AnalyticsStore& store = StoreOf(t.engine);
  // With a limit of 1000 this logs 1005 events numbered 0 to 1004. Numbers 0 to 4 are dropped, so
  // the file starts at 5 and ends at 1004.
  const size_t logged = AnalyticsStore::kMaxHeldEvents + 5;
  for (size_t i = 0; i < logged; ++i) store.LogEvent("held", {{"seq", static_cast<double>(i)}});
  EXPECT_EQ(store.HeldEvents(), AnalyticsStore::kMaxHeldEvents);
  EXPECT_EQ(store.DroppedEvents(), 5u);
  store.SetAnalyticsCollectionEnabled(true);
  t.engine.RunFrames(1);
  const auto lines = WholeLines(ReadAll(dir.path / AnalyticsStore::kFileName));
  ASSERT_EQ(lines.size(), AnalyticsStore::kMaxHeldEvents);
  EXPECT_EQ(json::parse(lines.front())["params"]["seq"], 5);
  EXPECT_EQ(json::parse(lines.back())["params"]["seq"], static_cast<double>(logged - 1));
  EXPECT_TRUE(Logged(t.engine, "1000 held events written, 5 older ones were dropped"));
}

TEST(AnalyticsStore, NeverWritesEventsLoggedWhileCollectionStaysOff) {
  TempDir dir;
  {
    // The engine is destroyed before the file is read, so a write made during shutdown would be
    // noticed too.
    testing::TestEngine t(testing::WithData(dir.path));
    StoreOf(t.engine).LogEvent("never");
    t.engine.RunFrames(2);
  }
  EXPECT_EQ(ReadAll(dir.path / AnalyticsStore::kFileName), "");
}

}  // namespace
}  // namespace tb
