#pragma once
// The engine's log may be written on the main thread only. Code that runs on an SDK's worker
// thread posts its lines here instead; they are written in step 4 of the next frame. A posted
// line outlives the scene and the component that posted it.
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"

namespace tb {

// Safe to use from any thread, and after the engine is gone (the lines are then dropped).
class LogMailbox {
 public:
  void Post(LogLevel level, std::string text) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(level, std::move(text));
  }
  std::vector<std::pair<LogLevel, std::string>> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(lines_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<LogLevel, std::string>> lines_;
};

class WorkerLogRelay : public FrameSystem {
 public:
  explicit WorkerLogRelay(Engine& engine);
  ~WorkerLogRelay() override;
  WorkerLogRelay(const WorkerLogRelay&) = delete;
  WorkerLogRelay& operator=(const WorkerLogRelay&) = delete;

  // The mailbox of `engine`'s process, made on first use.
  static std::shared_ptr<LogMailbox> For(Engine& engine);
  void Advance(double dt, double wallDt) override;

 private:
  Engine& engine_;
  std::shared_ptr<LogMailbox> mailbox_ = std::make_shared<LogMailbox>();
};

}  // namespace tb
