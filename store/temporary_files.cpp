// The registry of temporaries and the signal thread.
#include "store/temporary_files.h"

#include <csignal>
#include <map>
#include <thread>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace velk {
namespace {

// Keeps a count for each temporary path under one mutex, and a detached thread that takes the
// ending signals with sigwait. Clean-up so runs as ordinary code, which may lock a mutex as a
// signal handler may not. Two atomics decide whether a SIGINT is ignored, sets the flag or ends
// the process.
std::map<std::string, int>& Temporaries() {
  static std::map<std::string, int> held;
  return held;
}

std::atomic<std::atomic<bool>*> interruptFlag{nullptr};
std::atomic<bool> ignoredWhenIdle{false};

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

[[noreturn]] void EndAs(int signal) {
  // The mutex stays held until the process ends: a thread about to make a
  // temporary waits for it, so none is made after the clean-up.
  TemporaryFilesMutex().lock();
  UnlinkTemporariesLocked();
  std::signal(signal, SIG_DFL);
  const sigset_t set = EndingSignals();
  // This thread runs with the signals blocked, so without this the raised one would stay pending
  // and _exit would end the process, with 130 for SIGINT.
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

void WaitForSignals() {
  const sigset_t set = EndingSignals();
  for (;;) {
    int signal = 0;
    if (sigwait(&set, &signal) != 0) continue;
    std::atomic<bool>* flag = interruptFlag.load();
    if (signal == SIGINT && flag == nullptr && ignoredWhenIdle.load()) continue;
    // exchange returns the old value: a first SIGINT turns false to true and is done, a second
    // finds true and reaches EndAs.
    if (signal == SIGINT && flag != nullptr && !flag->exchange(true)) continue;
    EndAs(signal);
  }
}

}  // namespace

std::mutex& TemporaryFilesMutex() {
  static std::mutex mutex;
  return mutex;
}

void AddTemporaryLocked(const std::string& path) { ++Temporaries()[path]; }

void RemoveTemporaryLocked(const std::string& path) {
  // A path added twice drops from 2 to 1 and stays held; an unknown path changes nothing.
  auto it = Temporaries().find(path);
  if (it != Temporaries().end() && --it->second <= 0) Temporaries().erase(it);
}

void AddTemporary(const std::string& path) {
  const std::lock_guard<std::mutex> lock(TemporaryFilesMutex());
  AddTemporaryLocked(path);
}

void RemoveTemporary(const std::string& path) {
  const std::lock_guard<std::mutex> lock(TemporaryFilesMutex());
  RemoveTemporaryLocked(path);
}

void UnlinkTemporariesLocked() {
  for (const auto& [path, count] : Temporaries()) ::unlink(path.c_str());
  Temporaries().clear();
}

void RemoveTemporariesOnSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    const sigset_t set = EndingSignals();
    // Must come before the thread starts, which inherits this mask: sigwait needs the signals
    // blocked.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(WaitForSignals).detach();
  });
}

void InterruptStops(std::atomic<bool>* flag) { interruptFlag.store(flag); }

void InterruptIgnoredWhenIdle(bool ignored) { ignoredWhenIdle.store(ignored); }

}  // namespace velk
