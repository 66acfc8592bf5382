/*
 * Carries out queued writes in order, on a writer thread or inside Queue itself, and hands each
 * outcome back on the main thread. With a thread, a job goes from waiting_ through Loop to
 * finished_, and Deliver then runs its callback. The mutex guards both queues but is never held
 * while a write or a callback runs.
 */
#include "platform/durable_writer.h"

#include <cassert>
#include <cerrno>
#include <exception>
#include <system_error>

#include "platform/durable_file.h"
#include "platform/log.h"

namespace tb {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kHasThreads = false;
#else
constexpr bool kHasThreads = true;
#endif

DurableWriter::~DurableWriter() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so that Loop cannot miss it between testing its condition and going to
    // sleep.
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void DurableWriter::StartThread() {
  if (!kHasThreads || thread_.joinable()) return;
  assert(pending_ == 0 && "the writer thread starts before the first write");
  thread_ = std::thread([this] { Loop(); });
}

WriteOutcome DurableWriter::Carry(Work& work) {
  // A write that throws has failed; the exception must not end the writer.
  try {
    return work();
  } catch (const std::exception& e) {
    return WriteOutcome{false, std::string("a durable write failed: ") + e.what(), {}};
  } catch (...) {
    return WriteOutcome{false, "a durable write failed", {}};
  }
}

void DurableWriter::Queue(Work work, Done done, const void* replaces) {
  if (!thread_.joinable()) {
    const WriteOutcome outcome = Carry(work);
    if (done) done(outcome);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // Only the last waiting job is compared, so order holds: with tags P, X, P all three are
    // written, with P, P only the second. The replaced callback never runs, which is why pending_
    // is not raised.
    if (replaces && !waiting_.empty() && waiting_.back().tag == replaces) {
      waiting_.back().work = std::move(work);
      waiting_.back().done = std::move(done);
      return;
    }
    waiting_.push_back(Job{std::move(work), std::move(done), replaces});
    ++pending_;
  }
  wake_.notify_one();
}

void DurableWriter::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
    // Stopping still carries out what was queued: everything asked for reaches the disk.
    if (waiting_.empty()) return;
    Job job = std::move(waiting_.front());
    waiting_.pop_front();
    busy_ = true;
    // Unlocked for the write, so that Queue does not wait on the disk.
    lock.unlock();
    WriteOutcome outcome = Carry(job.work);
    lock.lock();
    // Stored under the same lock that clears busy_, so Drain finds the outcome as soon as it sees
    // the writer idle.
    finished_.push_back(Finished{std::move(job.done), std::move(outcome)});
    busy_ = false;
    if (waiting_.empty()) idle_.notify_all();
  }
}

void DurableWriter::Deliver() {
  if (pending_ == 0) return;
  std::deque<Finished> finished;
  {
    std::lock_guard lock(mutex_);
    // Swapped out so that callbacks run unlocked: one that calls Queue would otherwise lock mutex_
    // a second time.
    finished.swap(finished_);
  }
  for (Finished& f : finished) {
    --pending_;
    if (f.done) f.done(f.outcome);
  }
}

void DurableWriter::Drain() {
  // An outcome may queue a further write (a picture encoded, then its file): that one is waited for too.
  while (pending_ > 0) {
    {
      std::unique_lock lock(mutex_);
      idle_.wait(lock, [this] { return waiting_.empty() && !busy_; });
    }
    Deliver();
  }
}

std::function<WriteOutcome()> ReplaceFileWork(FileSystem& fs, std::filesystem::path file, std::string contents,
                                              std::string failure) {
  // The file system is held by reference and must outlive the queued write; the path and contents
  // are the work's own copies.
  return [&fs, file = std::move(file), contents = std::move(contents), failure = std::move(failure)] {
    WriteOutcome outcome;
    outcome.ok = ReplaceFile(file, contents, fs);
    if (!outcome.ok) outcome.problem = failure + file.string() + ": " + std::generic_category().message(errno);
    return outcome;
  };
}

void FailureLog::Report(Logger& log, const WriteOutcome& outcome, std::string_view recovered) {
  if (!outcome.warning.empty()) log.Warning(outcome.warning);
  if (outcome.ok) {
    if (failing_) log.Info(recovered);
    failing_ = false;
    return;
  }
  // A skipped write has no problem text and leaves failing_ as it was.
  if (outcome.problem.empty()) return;
  if (!failing_) log.Error(outcome.problem);
  failing_ = true;
}

}  // namespace tb
