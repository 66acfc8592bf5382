// The trace file: lines wait in memory and reach the file at the end of a frame, and a process
// that crashes or is told to stop writes out what waits.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/engine.h"
#include "platform/trace.h"
#include "test_support.h"

namespace tb::testing {
namespace {

double gTraceClock = 100.0;
double TraceClock() { return gTraceClock; }

// A window's frames follow real time: each sends its lines. A headless run's frames come hundreds
// a millisecond: they look at the clock every few frames and send once a frame's time has passed.
TEST(TraceFile, LinesReachTheFileAtTheEndOfAWindowsFrameOrOnceAFramesTimeHasPassed) {
  TempDir dir("trace");
  Engine engine;
  Tracer trace(engine, TraceClock);
  ASSERT_TRUE(trace.Open(dir / "trace.jsonl"));
  auto headlessFrames = [&](int n) {
    for (int i = 0; i < n; ++i) trace.EndFrame(false);
  };
  const std::string a = "{\"scene\":\"A\",\"t\":0.0}\n", b = "{\"pref\":\"B\",\"t\":0.0,\"value\":1}\n";
  trace.Write({{"scene", "A"}});
  gTraceClock += Tracer::kHandOverSeconds / 2;
  headlessFrames(Tracer::kFramesBetweenLooks);
  EXPECT_EQ(ReadAll(dir / "trace.jsonl"), "");
  gTraceClock += Tracer::kHandOverSeconds / 2;
  headlessFrames(Tracer::kFramesBetweenLooks - 1);
  EXPECT_EQ(ReadAll(dir / "trace.jsonl"), "");
  headlessFrames(1);
  EXPECT_EQ(ReadAll(dir / "trace.jsonl"), a);
  trace.Write({{"pref", "B"}, {"value", 1}});
  trace.EndFrame(true);
  EXPECT_EQ(ReadAll(dir / "trace.jsonl"), a + b);
  // Closing sends what waits.
  trace.Write({{"scene", "C"}});
  headlessFrames(Tracer::kFramesBetweenLooks);
  EXPECT_EQ(ReadAll(dir / "trace.jsonl"), a + b);
  trace.Close();
  EXPECT_EQ(ReadAll(dir / "trace.jsonl"), a + b + "{\"scene\":\"C\",\"t\":0.0}\n");
}

struct Ending {
  int sig;
  const char* name;
};
class TraceFileEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(TraceFileEnding, KeepsTheLinesThatWaitedWhenTheProcessEnds) {
  TempDir dir("trace-end");
  const int sig = GetParam().sig;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Engine engine;
    engine.Trace().Open(dir / "trace.jsonl");
    engine.Trace().Write({{"scene", "A"}});
    engine.Frame();
    engine.Trace().Write({{"scene", "B"}});
    if (sig == SIGABRT) std::abort();
    ::raise(sig);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), sig);
  EXPECT_EQ(ReadAll(dir / "trace.jsonl"), "{\"scene\":\"A\",\"t\":0.0}\n{\"scene\":\"B\",\"t\":0.017}\n");
}

// An abort (a failed assert) and a stop sent by another process.
INSTANTIATE_TEST_SUITE_P(Signals, TraceFileEnding, ::testing::Values(Ending{SIGABRT, "Abort"}, Ending{SIGTERM, "Term"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tb::testing
