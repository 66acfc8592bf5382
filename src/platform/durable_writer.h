#pragma once
// The queue of durable writes (preference flushes, store records, install ids), carried out one
// after another in the order they were queued. With a writer thread the frame never waits on the
// disk: each write's outcome comes back to the main thread in step 4 of the first frame after it
// is durable. Inline (headless runs, tests, a build without threads) a write is carried out and
// reported inside the call that queues it, so a trace is the same in every run.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace tb {

class FileSystem;
class Logger;

// What a write reports back to the main thread.
struct WriteOutcome {
  bool ok = false;
  // The error line to log when it failed; empty when it was skipped (its file never opened,
  // which was logged then).
  std::string problem;
  // A warning to log either way (a torn record cut off when the file was opened).
  std::string warning;
};

class DurableWriter {
 public:
  // Carried out on the writer thread (or inline): it may touch only what the writer owns.
  using Work = std::function<WriteOutcome()>;
  // Runs on the main thread with the outcome.
  using Done = std::function<void(const WriteOutcome&)>;

  DurableWriter() = default;
  // Carries out what is still queued; outcomes not handed out by then are dropped.
  ~DurableWriter();
  DurableWriter(const DurableWriter&) = delete;
  DurableWriter& operator=(const DurableWriter&) = delete;

  // Moves the writes to a thread of their own, before the first is queued. A build without
  // threads keeps them inline.
  void StartThread();
  bool Threaded() const { return thread_.joinable(); }

  // Queues a write. A write tagged `replaces` takes the place of the last waiting write when that
  // one carries the same tag (a newer copy of the same file), so a busy disk writes only the newest
  // copy and the order of everything else stays as queued.
  void Queue(Work work, Done done, const void* replaces = nullptr);
  // Main thread: hands out the outcomes of the writes that finished, in the order queued.
  void Deliver();
  // Main thread: waits until every write queued so far, and any its outcome queues, is carried
  // out, then hands out the outcomes.
  void Drain();
  // Writes queued whose outcomes are not handed out yet.
  size_t Pending() const { return pending_; }

 private:
  struct Job {
    Work work;
    Done done;
    const void* tag = nullptr;
  };
  struct Finished {
    Done done;
    WriteOutcome outcome;
  };
  static WriteOutcome Carry(Work& work);
  void Loop();

  // Main thread only.
  size_t pending_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  // Guarded by mutex_.
  std::deque<Job> waiting_;
  std::deque<Finished> finished_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

// A write that replaces `file` whole with `contents` (ReplaceFile); its error line is `failure`,
// the file and the reason.
std::function<WriteOutcome()> ReplaceFileWork(FileSystem& fs, std::filesystem::path file, std::string contents,
                                              std::string failure);

// A store's write failures in the log: the first failure is logged, then nothing more until a
// write succeeds again, which is logged once.
class FailureLog {
 public:
  void Report(Logger& log, const WriteOutcome& outcome, std::string_view recovered);
  bool Failing() const { return failing_; }

 private:
  bool failing_ = false;
};

}  // namespace tb
