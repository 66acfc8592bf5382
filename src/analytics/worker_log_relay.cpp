/*
 * Carries posted lines to the engine's log by emptying the mailbox on each Advance. Callers share
 * ownership of the mailbox, so it can outlive the relay.
 */
#include "analytics/worker_log_relay.h"

namespace tb {

WorkerLogRelay::WorkerLogRelay(Engine& engine) : engine_(engine) { engine_.AddSystem(this); }

WorkerLogRelay::~WorkerLogRelay() { engine_.RemoveSystem(this); }

std::shared_ptr<LogMailbox> WorkerLogRelay::For(Engine& engine) {
  return engine.Service<WorkerLogRelay>([&engine] { return std::make_unique<WorkerLogRelay>(engine); }).mailbox_;
}

void WorkerLogRelay::Advance(double, double) {
  for (auto& [level, text] : mailbox_->Take()) engine_.Log().Write(level, text);
}

}  // namespace tb
