/*
 * Tests a writer that takes write jobs, each with a callback for its outcome, first on its own and
 * then inside the engine, where preferences, analytics events and ad-revenue records pass through
 * it. File systems made for the tests sit under the engine and hold syncs back, slow them down or
 * refuse writes, so that jobs pile up at a known moment. The results are then read from the
 * callbacks, the trace, the log and the files in a temporary directory. With the writer thread on,
 * a queued job may not have run yet, so the writer is drained or the engine destroyed before those
 * files are judged.
 */
#include "platform/durable_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/analytics_sdk.h"
#include "platform/attribution_sdk.h"
#include "platform/engine.h"
#include "platform/forget_device.h"
#include "platform/killed_child.h"
#include "test_support.h"

namespace tb::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Counts line ends, so a last record that was cut off before its newline is not counted.
size_t LineCount(const fs::path& file) {
  const std::string text = ReadAll(file);
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Log lines that contain `part`.
size_t Mentions(Engine& engine, const std::string& part) {
  size_t n = 0;
  // The comparison adds 0 or 1, so a line that holds the part twice still counts once.
  for (const LogLine& l : engine.Log().Lines()) n += l.text.find(part) != std::string::npos;
  return n;
}

// Syncs wait while the gate is shut, so a test decides when a write becomes durable.
class GatedFileSystem : public FileSystem {
 public:
  // Both kinds of sync wait at the same gate before the real sync is made, so it does not matter
  // which one a store uses.
  int SyncData(int fd) override {
    Pass();
    return FileSystem::SyncData(fd);
  }
  int SyncAll(int fd) override {
    Pass();
    return FileSystem::SyncAll(fd);
  }
  // The gate cannot be shut again: syncs already waiting and those that come later all go through.
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  void Pass() {
    std::unique_lock lock(mutex_);
    // The condition is tested under the lock before the first sleep, so a sync that arrives after
    // Open() does not wait for a notification that has already been sent.
    changed_.wait(lock, [this] { return open_; });
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// Takes a few milliseconds a sync, like a phone's flash; writes fail while it is full.
class SlowFileSystem : public FileSystem {
 public:
  // Fails as the system call does, with -1 and the reason in errno, and writes no part of the
  // data.
  ssize_t Write(int fd, const char* data, size_t size) override {
    if (full) {
      errno = ENOSPC;
      return -1;
    }
    return FileSystem::Write(fd, data, size);
  }
  int SyncData(int fd) override {
    std::this_thread::sleep_for(syncTime);
    return FileSystem::SyncData(fd);
  }
  int SyncAll(int fd) override {
    std::this_thread::sleep_for(syncTime);
    return FileSystem::SyncAll(fd);
  }
  // Atomic because the test sets it while the writer thread is the one that reads it.
  std::atomic<bool> full{false};
  // A plain value, so it has to be set before the engine, and with it the writer thread, is
  // created.
  std::chrono::milliseconds syncTime{0};
};

// Keeps only the address of `files`. The file system must be declared before the engine so that it
// outlives the last writes made as the engine is destroyed.
EngineOptions Writing(const fs::path& dir, FileSystem& files, bool thread) {
  EngineOptions o = WithData(dir);
  o.fileSystem = &files;
  o.writerThread = thread;
  return o;
}

// One write of each kind the game makes: a preference, an analytics event, an ad-revenue record.
void WriteOneOfEach(Engine& engine) {
  engine.Prefs().SetInt("ConsentAd", 1);
  engine.Prefs().Flush();
  // Switching collection on adds no record of its own: the tests below count one analytics line
  // after this function.
  Analytics(engine).SetAnalyticsCollectionEnabled(true);
  Analytics(engine).LogEvent("KeyboardModePlay");
  Attribution(engine).LogAdRevenue(AdRevenueRecord{"SimBidder", "SimAdNetwork", 0.01, "USD", {}});
}

// One of each, then `events` more events and a preference change: more than a slow disk takes
// in a frame.
void QueueASession(Engine& engine, int events) {
  WriteOneOfEach(engine);
  // With 20 events the analytics file must end up with 21 lines, the one from WriteOneOfEach()
  // included.
  for (int i = 0; i < events; ++i) Analytics(engine).LogEvent("MusicModePlay");
  // This second flush may come while the first still waits. The final file must hold both this key
  // and the earlier one.
  engine.Prefs().SetInt("ModeNumber", 4);
  engine.Prefs().Flush();
}

// The first job blocks the writer thread, so the five behind it can be examined while they wait. A
// job replaces the one before it only if that one is last in the queue and has the same tag.
// "prefs 2" replaces "prefs 1", but "record" then stands between, so "prefs 3" is added behind it
// and is replaced by "prefs 4" in turn.
TEST(DurableWriter, CarriesOutWritesInOrderAndANewerCopyReplacesOnlyTheLastWaitingOne) {
  DurableWriter writer;
  writer.StartThread();
  ASSERT_TRUE(writer.Threaded());
  std::mutex m;
  std::condition_variable cv;
  bool release = false, blocked = false;
  // No lock guards `carried`: the writer thread fills it, and the test reads it only once Drain()
  // has returned.
  std::vector<std::string> carried, reported;
  auto job = [&](std::string name) {
    // The name is copied into the job because the job runs after this factory has returned.
    return [&carried, name] {
      carried.push_back(name);
      return WriteOutcome{true, {}, {}};
    };
  };
  auto done = [&](std::string name) { return [&reported, name](const WriteOutcome&) { reported.push_back(name); }; };
  // Only its address matters, as the mark shared by writes that may replace one another.
  int prefsTag = 0;
  writer.Queue(
      [&] {
        std::unique_lock lock(m);
        blocked = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
        carried.push_back("first");
        return WriteOutcome{true, {}, {}};
      },
      done("first"));
  {
    // Without this wait the first job might itself still be queued when the others arrive, and the
    // test would no longer show what happens behind a running write.
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return blocked; });
  }
  // The first write is under way: these wait behind it.
  writer.Queue(job("prefs 1"), done("prefs 1"), &prefsTag);
  writer.Queue(job("prefs 2"), done("prefs 2"), &prefsTag);
  writer.Queue(job("record"), done("record"));
  writer.Queue(job("prefs 3"), done("prefs 3"), &prefsTag);
  writer.Queue(job("prefs 4"), done("prefs 4"), &prefsTag);
  // The job under way counts too: "first", "prefs 2", "record" and "prefs 4" make four.
  EXPECT_EQ(writer.Pending(), 4u);
  writer.Deliver();
  EXPECT_TRUE(reported.empty()) << "nothing is reported before it is carried out";
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  writer.Drain();
  const std::vector<std::string> expected{"first", "prefs 2", "record", "prefs 4"};
  EXPECT_EQ(carried, expected);
  // A replaced write is not reported either, so "prefs 1" and "prefs 3" are in neither list.
  EXPECT_EQ(reported, expected);
  EXPECT_EQ(writer.Pending(), 0u);
}

// StartThread() is not called, so Queue() runs the job and then its callback before it returns.
// `reported` turns true only if the job ran first and its outcome reached the callback.
TEST(DurableWriter, InlineWritesAreCarriedOutAndReportedInsideTheCallThatQueuesThem) {
  DurableWriter writer;
  bool carried = false, reported = false;
  writer.Queue(
      [&] {
        carried = true;
        return WriteOutcome{true, {}, {}};
      },
      [&](const WriteOutcome& o) { reported = carried && o.ok; });
  EXPECT_TRUE(reported);
  EXPECT_EQ(writer.Pending(), 0u);
}

// The exception must not leave the writer thread. It becomes an outcome with `ok` false and the
// exception's text in `problem`, and the next job still runs, which gives {false, true}.
TEST(DurableWriter, AWriteThatThrowsIsReportedAsFailedAndTheWriterGoesOn) {
  DurableWriter writer;
  writer.StartThread();
  std::vector<bool> outcomes;
  writer.Queue([]() -> WriteOutcome { throw std::runtime_error("disk on fire"); },
               [&](const WriteOutcome& o) {
                 outcomes.push_back(o.ok);
                 EXPECT_NE(o.problem.find("disk on fire"), std::string::npos);
               });
  writer.Queue([] { return WriteOutcome{true, {}, {}}; }, [&](const WriteOutcome& o) { outcomes.push_back(o.ok); });
  writer.Drain();
  EXPECT_EQ(outcomes, (std::vector<bool>{false, true}));
}

// The game's frames go on while the disk holds every write; the `analytics`, `attribution` and
// `pref` lines mark the moment of the change, `stored` the frame in which the record is durable.
TEST(DurableWriterInTheEngine, FramesRunWhileTheDiskStallsAndStoredLinesComeOnceRecordsAreDurable) {
  TempDir dir("writer");
  GatedFileSystem gate;
  TestEngine t(Writing(dir.path, gate, true));
  Engine& e = t.engine;
  WriteOneOfEach(e);
  // The gate is still shut, so a frame that waited for the disk would hang here.
  e.RunFrames(30);
  EXPECT_EQ(e.Trace().Of("pref").size(), 1u);
  EXPECT_EQ(e.Trace().Of("analytics").size(), 1u);
  EXPECT_EQ(e.Trace().Of("attribution").size(), 1u);
  EXPECT_TRUE(e.Trace().Of("stored").empty()) << "nothing counts as stored while the disk holds it";
  EXPECT_GT(e.Writer().Pending(), 0u);

  // Taken before the gate opens, so that no `stored` line may bear an earlier time.
  const double opened = e.Now();
  gate.Open();
  ASSERT_TRUE(RunFramesUntil(e, [&] { return e.Trace().Of("stored").size() == 2; }));
  const auto stored = e.Trace().Of("stored");
  // The records are reported in the order they were made. Preferences get no `stored` line, hence
  // two lines for three writes.
  EXPECT_EQ(stored[0]["stored"], "analytics");
  EXPECT_EQ(stored[1]["stored"], "attribution");
  for (const json& line : stored) EXPECT_GE(line["t"].get<double>(), opened) << line.dump();
  e.Writer().Drain();
  EXPECT_EQ(LineCount(dir / "analytics.jsonl"), 1u);
  EXPECT_EQ(LineCount(dir / "attribution.jsonl"), 1u);
  EXPECT_EQ(json::parse(ReadAll(dir / "prefs.json"))["ConsentAd"], 1);
  for (const LogLine& l : e.Log().Lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

// Step 4 of the frame: after the routines of step 3, before the frame systems.
TEST(DurableWriterInTheEngine, AFinishedWriteIsReportedAfterTheRoutinesAndBeforeTheFrameSystems) {
  std::vector<std::string> order;
  struct EveryFrame : Component {
    std::vector<std::string>* order = nullptr;
    void Start() override { StartRoutine(Loop()); }
    Routine Loop() {
      for (;;) {
        // Hands control back to the engine on each pass; without it the loop would never end.
        co_await Wait(0.0);
        order->push_back("routine");
      }
    }
  };
  struct System : FrameSystem {
    std::vector<std::string>* order = nullptr;
    void Advance(double, double) override { order->push_back("system"); }
  } system;
  system.order = &order;
  EngineOptions o;
  o.writerThread = true;
  TestEngine t(o);
  t.Load("S", R"({"objects": [{"name": "A"}]})");
  // The pointer is set after the component was added. The routine waits once before it first uses
  // it, so it does not meet the null default.
  t.Obj("A").AddComponent<EveryFrame>().order = &order;
  // Lets the routine get going first, so that its marks are already coming when the write is
  // queued.
  t.engine.RunFrames(2);
  t.engine.AddSystem(&system);
  t.engine.Writer().Queue([] { return WriteOutcome{true, {}, {}}; }, [&](const WriteOutcome&) { order.push_back("written"); });
  ASSERT_TRUE(RunFramesUntil(t.engine, [&] { return t.engine.Writer().Pending() == 0; }));
  t.engine.RemoveSystem(&system);
  // Which frame reports the write depends on the thread, so its two neighbours are checked and not
  // a fixed index.
  const auto written = std::find(order.begin(), order.end(), "written");
  ASSERT_NE(written, order.end());
  // The mark needs a neighbour on each side before either is read.
  ASSERT_NE(written, order.begin());
  ASSERT_NE(written + 1, order.end());
  EXPECT_EQ(*(written - 1), "routine");
  EXPECT_EQ(*(written + 1), "system");
}

// The inner scope destroys the engine while writes still wait, and the files are read straight
// afterwards, so the engine's destruction itself has to carry out the rest of the queue.
TEST(DurableWriterInTheEngine, EverythingQueuedIsOnDiskWhenTheGameEnds) {
  TempDir dir("writer");
  SlowFileSystem slow;
  slow.syncTime = std::chrono::milliseconds(3);
  {
    Engine e(Writing(dir.path, slow, true));
    QueueASession(e, 20);
    e.Frame();
    EXPECT_GT(e.Writer().Pending(), 0u) << "the writes are still queued as the game ends";
  }
  EXPECT_EQ(LineCount(dir / "analytics.jsonl"), 21u);
  EXPECT_EQ(LineCount(dir / "attribution.jsonl"), 1u);
  const json prefs = json::parse(ReadAll(dir / "prefs.json"));
  EXPECT_EQ(prefs["ModeNumber"], 4);
  EXPECT_EQ(prefs["ConsentAd"], 1);
}

// A write that was queued before the store was forgotten could run afterwards and create the file
// anew. Each case therefore forgets while writes are pending and drains only then, so that such a
// file would show.
TEST(DurableWriterInTheEngine, ForgettingLeavesNoFileThatAQueuedWriteBringsBack) {
  struct Case {
    const char* what;
    std::function<void(Engine&)> forget;
    // Files that must not exist afterwards. An empty list means that the directory must hold
    // nothing at all.
    std::vector<const char*> gone;
  };
  const Case cases[] = {
      {"the preferences", [](Engine& e) { e.Prefs().Forget(); }, {"prefs.json"}},
      {"the analytics store", [](Engine& e) { Analytics(e).ResetAnalyticsData(); },
       {"analytics.jsonl", "analytics_install_id"}},
      {"the attribution store", [](Engine& e) { Attribution(e).ForgetMe(); },
       {"attribution.jsonl", "attribution_install_id"}},
      {"the whole device", [](Engine& e) { ASSERT_TRUE(ForgetDevice(e)); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir("writer");
    SlowFileSystem slow;
    slow.syncTime = std::chrono::milliseconds(3);
    Engine e(Writing(dir.path, slow, true));
    QueueASession(e, 10);
    ASSERT_GT(e.Writer().Pending(), 0u);
    c.forget(e);
    e.Writer().Drain();
    for (const char* file : c.gone) EXPECT_FALSE(fs::exists(dir / file)) << file;
    if (c.gone.empty())
      for (const auto& entry : fs::directory_iterator(dir.path)) ADD_FAILURE() << entry.path().filename() << " is left";
  }
}

// A full disk: one error for as long as it lasts, one line when writing works again, and a
// `stored` line only for records that reached the disk. The same in both ways of writing.
TEST(DurableWriterInTheEngine, AFailingStoreLogsOnceAndOnceMoreWhenItRecovers) {
  struct Case {
    const char* what;
    std::function<void(Engine&)> write;
    const char* failure;
    const char* recovery;
  };
  const Case cases[] = {
      {"preferences", [](Engine& e) { e.Prefs().SetInt("ModeNumber", e.Prefs().GetInt("ModeNumber") + 1); },
       "the preferences could not be written", "the preferences are written to"},
      {"analytics", [](Engine& e) { Analytics(e).LogEvent("MusicModePlay"); }, "could not write an analytics record",
       "analytics records are written to"},
      {"attribution",
       [](Engine& e) { Attribution(e).LogAdRevenue(AdRevenueRecord{"SimBidder", "SimAdNetwork", 0.01, "USD", {}}); },
       "attribution store: cannot write", "attribution store: writing to"},
  };
  // Three stores in two modes make six runs, each with its own directory and engine, so that no
  // failure noted in one run affects the next.
  for (const bool thread : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (thread ? ", writer thread" : ", inline"));
      TempDir dir("writer");
      SlowFileSystem disk;
      TestEngine t(Writing(dir.path, disk, thread));
      Engine& e = t.engine;
      Analytics(e).SetAnalyticsCollectionEnabled(true);
      // Each store writes successfully once, so the full disk below is a change from working to
      // failing.
      WriteOneOfEach(e);
      e.Frame();
      e.Writer().Drain();
      const size_t storedBefore = e.Trace().Of("stored").size();
      disk.full = true;
      // Each failure is carried out and reported before the next write is made, so the single log
      // line comes from the store holding back the other three and not from writes being merged.
      for (int i = 0; i < 4; ++i) {
        c.write(e);
        e.Frame();
        e.Writer().Drain();
      }
      EXPECT_EQ(Mentions(e, c.failure), 1u);
      EXPECT_EQ(e.Trace().Of("stored").size(), storedBefore);
      disk.full = false;
      c.write(e);
      e.Frame();
      e.Writer().Drain();
      e.Frame();
      EXPECT_EQ(Mentions(e, c.recovery), 1u);
      EXPECT_EQ(Mentions(e, c.failure), 1u);
      if (std::string(c.what) == "preferences") {
        EXPECT_FALSE(e.Prefs().Dirty());
        // The four failed passes still raised the value in memory to 4 and the last one makes it
        // 5, so changes made while the disk was full are kept.
        EXPECT_EQ(json::parse(ReadAll(dir / "prefs.json"))["ModeNumber"], 5);
      } else {
        // Only the record logged after there was room again is added; the four that failed get no
        // `stored` line.
        EXPECT_EQ(e.Trace().Of("stored").size(), storedBefore + 1);
      }
    }
  }
}

// A child process logs events with the writer thread, and reports each one once its `stored` line
// came; it is killed at random moments. Every reported event must be in the file.
TEST(DurableWriterInTheEngine, AChildKilledAtRandomMomentsLosesNoEventThatWasReportedStored) {
  TempDir dir("writer");
  std::mt19937 rng(20261230);
  // In microseconds, so a child lives for 5 to 40 ms.
  std::uniform_int_distribution<int> pause(5000, 40000);
  // Grows over all rounds, so each round also checks that the events of earlier ones have survived
  // the later kills.
  std::set<int> acknowledged;
  for (int round = 0; round < 8; ++round) {
    const KilledChild child = KillChildAfter(std::chrono::microseconds(pause(rng)), [&](const auto& report) {
      EngineOptions o = WithData(dir.path);
      o.writerThread = true;
      Engine engine(o);
      engine.Trace().KeepInMemory(true);
      AnalyticsSdk& sdk = Analytics(engine);
      sdk.SetAnalyticsCollectionEnabled(true);
      // Each round counts from its own million, round 2 from 2000000, so no number comes twice in
      // the file the rounds share. The loop has no end condition: the kill ends it.
      for (int logged = round * 1000000, stored = logged;;) {
        sdk.LogEvent("durability_probe", {{"seq", static_cast<double>(logged++)}});
        // Keeps the preferences changing as well, so that a kill can also fall into the writing of
        // prefs.json.
        engine.Prefs().SetInt("seq", logged);
        engine.Frame();
        // Records are stored in the order they were logged.
        for (size_t n = engine.Trace().Of("stored").size(); n > 0; --n) report(stored++);
        // Lines left in the trace would be counted again on the next pass, and events would be
        // reported that are not stored yet.
        engine.Trace().Clear();
      }
    });
    ASSERT_TRUE(child.killed) << "the child ended on its own with status " << child.status;
    acknowledged.insert(child.reported.begin(), child.reported.end());

    // Opening the store again cuts a torn last record.
    TestEngine reopened(WithData(dir.path));
    // Called for its effect: the store has to be opened before the file is read.
    Analytics(reopened.engine);
    std::set<int> onDisk;
    std::istringstream lines(ReadAll(dir / "analytics.jsonl"));
    for (std::string line; std::getline(lines, line);) {
      json record;
      ASSERT_NO_THROW(record = json::parse(line)) << "round " << round << ": " << line.substr(0, 80);
      onDisk.insert(record["params"]["seq"].get<int>());
    }
    // The check goes one way only. An event may be on disk without having been reported, since the
    // kill can come between the two.
    for (int s : acknowledged) ASSERT_TRUE(onDisk.count(s)) << "event " << s << " was reported stored but is lost";
    // A child killed early may not have written its preferences yet, so a missing file is allowed.
    if (fs::exists(dir / "prefs.json")) {
      EXPECT_TRUE(json::parse(ReadAll(dir / "prefs.json")).is_object()) << "the preferences are whole";
    }
  }
  // Had no child lived long enough to report an event, the rounds above would have checked
  // nothing.
  EXPECT_FALSE(acknowledged.empty());
}

}  // namespace
}  // namespace tb::testing
