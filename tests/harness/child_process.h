// A shell command that runs beside the test. It never outlives this object, or the test program.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>

namespace tova::test {

// Polls until the condition holds; false when it has not after a generous while.
bool eventually(const std::function<bool()>& condition);

class ChildProcess {
 public:
  explicit ChildProcess(const std::string& command);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { stop(); }

  // Both give the exit code, or -1 when the process had to be killed or died of a signal.
  int wait();
  int stop(int signal = SIGTERM);  // asks it to end first

 private:
  bool has_ended();

  pid_t pid_;
  std::optional<int> exit_code_;
};

}  // namespace tova::test
