/*
 * Starts a shell command as a child process and collects its exit code, polling for up to about 30
 * seconds before killing it.
 */
#include "harness/child_process.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>

namespace tova::test {

bool eventually(const std::function<bool()>& condition) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

ChildProcess::ChildProcess(const std::string& command) {
  // With exec the shell turns into env and then into the command, so pid_ is the command's own and
  // signals reach it directly.
  const std::string line = "exec env " + command;
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("cannot start " + command);
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    execl("/bin/sh", "sh", "-c", line.c_str(), nullptr);
    _exit(EXIT_FAILURE);
  }
}

int ChildProcess::wait() {
  if (!eventually([this] { return has_ended(); })) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    exit_code_ = -1;
  }
  return *exit_code_;
}

int ChildProcess::stop(int signal) {
  if (!has_ended()) kill(pid_, signal);
  return wait();
}

bool ChildProcess::has_ended() {
  // A child can be reaped once only, so a stored exit code stops further waiting; death by a
  // signal counts as -1.
  if (int status = 0; !exit_code_ && waitpid(pid_, &status, WNOHANG) == pid_) {
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return exit_code_.has_value();
}

}  // namespace tova::test
