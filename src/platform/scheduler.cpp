/*
 * Runs coroutines and named calls on the game clock. Start runs a routine at once up to its first
 * suspension, where its awaiter queues a deadline or registers a condition; RunDue later resumes
 * it from there. Timed routines and named calls share one queue, ordered by deadline and then by
 * order of scheduling. Queue entries hold a slot index and a generation, so stopping a routine
 * needs no search of the queue: its entries go stale and are skipped when they come due.
 */
#include "platform/scheduler.h"

#include <algorithm>
#include <cassert>

#include "platform/component.h"
#include "platform/engine.h"
#include "platform/registry.h"

namespace tb {

namespace {
constexpr double kDeadlineEpsilon = 1e-9;
}

void WaitAwaiter::await_suspend(Routine::Handle h) const {
  Engine::Current().Routines().ScheduleWait(h.promise().slot, seconds);
}

void WaitUntilAwaiter::await_suspend(Routine::Handle h) {
  Engine::Current().Routines().SchedulePoll(h.promise().slot, std::move(condition));
}

Scheduler::~Scheduler() {
  for (auto& s : slots_)
    if (s.handle) s.handle.destroy();
}

// First frame in which newly queued work may run. Queued during frame 7, it waits for frame 8 even
// if its deadline has already been reached; queued between frames, it may run in the current
// index.
uint64_t Scheduler::MinFrame() const {
  return engine_.InFrame() ? engine_.FrameIndex() + 1 : engine_.FrameIndex();
}

void Scheduler::Start(Component& owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return;
  const uint32_t index = routineIds_.Acquire().index;
  if (slots_.size() < routineIds_.Capacity()) slots_.resize(routineIds_.Capacity());
  RoutineSlot& s = slots_[index];
  s.handle = h;
  s.owner = &owner;
  s.ownerId = owner.Object().Id();
  s.running = false;
  s.cancelled = false;
  s.poll = nullptr;
  // The awaiters find their slot through the promise, so this must be set before Resume.
  h.promise().slot = index;
  owner.routines_.push_back(index);
  ++live_;
  Resume(index, engine_.Now());
}

// Sets the clock for this run and restores it afterwards, so a routine started from inside another
// leaves the outer one's clock as it was.
void Scheduler::Resume(uint32_t slot, double clock) {
  const double previous = engine_.Now();
  engine_.SetNow(clock);
  slots_[slot].running = true;
  Routine::Handle h = slots_[slot].handle;
  h.resume();
  // Slots may have moved while the routine ran (it may have started others).
  RoutineSlot& s = slots_[slot];
  s.running = false;
  if (h.done() || s.cancelled) Finish(slot);
  engine_.SetNow(previous);
}

void Scheduler::Finish(uint32_t slot) {
  RoutineSlot& s = slots_[slot];
  // An error is reported only for a routine that ran to its end; one cancelled midway is just
  // destroyed.
  if (s.handle.done() && s.handle.promise().error) {
    std::string what = "unknown exception";
    try {
      std::rethrow_exception(s.handle.promise().error);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    std::string owner = s.owner ? s.owner->TypeName() + " on \"" + s.owner->Object().Path() + "\"" : "?";
    engine_.Log().Error("exception in a routine of " + owner + ": " + what);
  }
  s.handle.destroy();
  Free(slot);
}

void Scheduler::Free(uint32_t slot) {
  RoutineSlot& s = slots_[slot];
  if (s.owner) std::erase(s.owner->routines_, slot);
  if (s.poll) std::erase(polling_, slot);
  s.handle = {};
  s.owner = nullptr;
  s.poll = nullptr;
  s.cancelled = false;
  routineIds_.Release(slot);
  --live_;
}

void Scheduler::StopAll(Component& owner) {
  // A copy, because Free erases from the owner's list.
  std::vector<uint32_t> routines = owner.routines_;
  for (uint32_t slot : routines) {
    RoutineSlot& s = slots_[slot];
    if (s.running) {
      // It ends when it next suspends; its frame cannot be destroyed while it runs.
      s.cancelled = true;
    } else {
      s.handle.destroy();
      Free(slot);
    }
  }
}

void Scheduler::Invoke(Component& owner, std::string op, double delaySeconds) {
  const IdPool::Id id = invokeIds_.Acquire();
  if (invokes_.size() < invokeIds_.Capacity()) invokes_.resize(invokeIds_.Capacity());
  InvokeSlot& s = invokes_[id.index];
  s.owner = &owner;
  s.ownerId = owner.Object().Id();
  s.op = std::move(op);
  const double seconds = std::max(0.0, delaySeconds);
  queue_.push({engine_.Now() + seconds, seq_++, MinFrame(), id.index, id.generation, Kind::Invoke, seconds <= 0.0});
}

void Scheduler::ScheduleWait(uint32_t slot, double seconds) {
  const bool nextFrame = seconds <= 0.0;
  queue_.push({engine_.Now() + (nextFrame ? 0.0 : seconds), seq_++, MinFrame(), slot, routineIds_.Generation(slot), Kind::Routine,
               nextFrame});
}

void Scheduler::SchedulePoll(uint32_t slot, std::function<bool()> condition) {
  slots_[slot].poll = std::move(condition);
  polling_.push_back(slot);
}

void Scheduler::RunDue() {
  const double frameTime = engine_.FrameTime();
  const uint64_t frame = engine_.FrameIndex();
  due_.clear();
  std::vector<Entry> notYet;
  while (!queue_.empty() && queue_.top().deadline <= frameTime + kDeadlineEpsilon) {
    Entry e = queue_.top();
    queue_.pop();
    if (e.minFrame > frame)
      notYet.push_back(e);
    else
      due_.push_back(e);
  }
  // Pushed back only after the loop, which would otherwise pop the same entries again without end.
  for (const Entry& e : notYet) queue_.push(e);
  // Take the snapshot out of the member: resumed routines may run RunDue-free code that reuses it.
  std::vector<Entry> batch;
  batch.swap(due_);
  for (const Entry& e : batch) {
    if (e.kind == Kind::Routine) {
      if (e.slot >= slots_.size()) continue;
      RoutineSlot& s = slots_[e.slot];
      if (!routineIds_.IsLive({e.slot, e.generation}) || !s.handle || s.cancelled) continue;
      // A timed wait resumes at its own deadline, not the frame time, so delays do not drift: due
      // at 1.00 and reached by a frame at 1.01, a further wait of 0.5 ends at 1.50, not 1.51.
      Resume(e.slot, e.nextFrame ? frameTime : e.deadline);
    } else {
      if (!invokeIds_.IsLive({e.slot, e.generation})) continue;
      InvokeSlot& s = invokes_[e.slot];
      Component* owner = s.owner;
      ObjectId ownerId = s.ownerId;
      std::string op = std::move(s.op);
      // The name is moved out and the slot released before the call, since the operation may
      // itself use Invoke, which can reuse the slot or move the vector.
      invokeIds_.Release(e.slot);
      if (!engine_.IsAlive(ownerId)) continue;
      const double previous = engine_.Now();
      engine_.SetNow(e.nextFrame ? frameTime : e.deadline);
      CallOpGuarded(*owner, op);
      engine_.SetNow(previous);
    }
  }
  batch.clear();
  // Keeps the larger buffer for the next pass to reuse.
  if (due_.capacity() < batch.capacity()) due_.swap(batch);
  if (!polling_.empty()) {
    pollPass_.assign(polling_.begin(), polling_.end());
    for (uint32_t slot : pollPass_) {
      RoutineSlot& s = slots_[slot];
      if (!s.handle || !s.poll || s.cancelled) continue;
      bool ready = false;
      engine_.Guard(s.owner, "a routine's wait condition", [&] { ready = s.poll(); });
      if (!ready) continue;
      // Taken off the list before resuming, as the routine may at once wait on another condition
      // and be listed again.
      std::erase(polling_, slot);
      slots_[slot].poll = nullptr;
      Resume(slot, frameTime);
    }
  }
}

}  // namespace tb
