// forkpty and poll: the test reads what the program prints with a deadline,
// so a program that hangs fails its test instead of stopping the suite.
#include "tests/shell/cli/pseudo_terminal.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace velk::cli::testing {
namespace {

constexpr int kQuietMilliseconds = 30000;

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

PseudoTerminal::PseudoTerminal(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  std::vector<std::string> args = argv;
  std::vector<std::string> env = environment;
  std::vector<char*> argp = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  child_ = forkpty(&master_, nullptr, nullptr, nullptr);
  if (child_ == 0) {
    execve(argp[0], argp.data(), envp.data());
    _exit(127);
  }
}

PseudoTerminal::~PseudoTerminal() {
  if (child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

void PseudoTerminal::Type(const std::string& text) {
  // On Linux the master side reads the terminal's settings.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kQuietMilliseconds);
  termios settings{};
  while (tcgetattr(master_, &settings) == 0 && (settings.c_lflag & ICANON) != 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(master_, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    written += static_cast<std::size_t>(n);
  }
}

void PseudoTerminal::Interrupt() {
  const char key = 3;
  while (write(master_, &key, 1) < 0 && errno == EINTR) {
  }
}

bool PseudoTerminal::WaitFor(const std::string& text) {
  output_ = std::move(pending_);
  pending_.clear();
  for (;;) {
    if (const auto at = output_.find(text); at != std::string::npos) {
      pending_ = output_.substr(at + text.size());
      output_.resize(at + text.size());
      return true;
    }
    pollfd p{master_, POLLIN, 0};
    const int ready = poll(&p, 1, kQuietMilliseconds);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // EIO: the program closed the terminal
    output_.append(buffer, static_cast<std::size_t>(n));
  }
}

int PseudoTerminal::Wait() {
  if (child_ <= 0) return -1;
  // Drain what is left so the program never blocks on a full terminal; one
  // that goes quiet without ending is killed.
  char buffer[4096];
  for (;;) {
    pollfd p{master_, POLLIN, 0};
    const int ready = poll(&p, 1, kQuietMilliseconds);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) kill(child_, SIGKILL);
    if (ready <= 0 || read(master_, buffer, sizeof buffer) <= 0) break;
  }
  int status = 0;
  waitpid(child_, &status, 0);
  child_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace velk::cli::testing
