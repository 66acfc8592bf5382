#pragma once
// A child process that reports numbers to its parent, killed (SIGKILL) at a moment the parent
// picks: for tests of what survives a kill.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace tb::testing {

struct KilledChild {
  // What the child reported before it died, in order.
  std::vector<int> reported;
  // False when it ended on its own (it must not), with its status.
  bool killed = false;
  int status = 0;
};

// Runs `body` in a forked child; it calls `report(n)` for each number it vouches for and never
// returns. The child is killed `after` it starts.
inline KilledChild KillChildAfter(std::chrono::microseconds after,
                                  const std::function<void(const std::function<void(int)>& report)>& body) {
  KilledChild result;
  int fds[2];
  if (::pipe(fds) != 0) return result;
  const pid_t pid = ::fork();
  if (pid < 0) return result;
  if (pid == 0) {
    ::close(fds[0]);
    body([fd = fds[1]](int n) {
      if (::write(fd, &n, sizeof n) != sizeof n) ::_exit(3);
    });
    ::_exit(4);
  }
  ::close(fds[1]);
  std::this_thread::sleep_for(after);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &result.status, 0);
  result.killed = WIFSIGNALED(result.status);
  int n;
  while (::read(fds[0], &n, sizeof n) == sizeof n) result.reported.push_back(n);
  ::close(fds[0]);
  return result;
}

}  // namespace tb::testing
