#pragma once
// Runs timed routines and delayed calls by name, in deadline order, on the game clock.
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "platform/handle.h"
#include "platform/id_pool.h"
#include "platform/routine.h"

namespace tb {

class Engine;
class Component;

class Scheduler {
 public:
  explicit Scheduler(Engine& engine) : engine_(engine) {}
  ~Scheduler();

  void Start(Component& owner, Routine routine);
  void StopAll(Component& owner);
  void Invoke(Component& owner, std::string op, double delaySeconds);
  // Step 3 of the frame: resumes what is due, in deadline order, over a snapshot.
  void RunDue();

  // Used by the awaiters.
  void ScheduleWait(uint32_t slot, double seconds);
  void SchedulePoll(uint32_t slot, std::function<bool()> condition);

  size_t Pending() const { return queue_.size(); }
  // Calls `f(owner, ownerId)` for every routine that has not ended.
  void ForEachRoutineOwner(const std::function<void(const Component*, ObjectId)>& f) const {
    for (const RoutineSlot& s : slots_)
      if (s.handle && !s.cancelled) f(s.owner, s.ownerId);
  }
  size_t LiveRoutines() const { return live_; }

 private:
  enum class Kind : uint8_t { Routine, Invoke };
  struct Entry {
    double deadline;
    uint64_t seq;
    uint64_t minFrame;
    uint32_t slot;
    uint32_t generation;
    Kind kind;
    bool nextFrame;  // Wait(0): resumes with the clock of the frame it runs in
  };
  struct Later {
    bool operator()(const Entry& a, const Entry& b) const {
      return a.deadline != b.deadline ? a.deadline > b.deadline : a.seq > b.seq;
    }
  };
  struct RoutineSlot {
    Routine::Handle handle{};
    Component* owner = nullptr;
    ObjectId ownerId{};
    bool running = false;
    bool cancelled = false;
    std::function<bool()> poll;  // set while it waits for a condition
  };
  struct InvokeSlot {
    Component* owner = nullptr;
    ObjectId ownerId{};
    std::string op;
  };

  uint64_t MinFrame() const;
  void Resume(uint32_t slot, double clock);
  void Finish(uint32_t slot);
  void Free(uint32_t slot);

  Engine& engine_;
  std::priority_queue<Entry, std::vector<Entry>, Later> queue_;
  // Routines and delayed calls, indexed by the index of their pool's ids.
  IdPool routineIds_;
  std::vector<RoutineSlot> slots_;
  IdPool invokeIds_;
  std::vector<InvokeSlot> invokes_;
  std::vector<uint32_t> polling_;
  std::vector<uint32_t> pollPass_;  // the snapshot of polling_ a pass walks, kept between frames
  std::vector<Entry> due_;
  uint64_t seq_ = 0;
  size_t live_ = 0;
};

}  // namespace tb
