// One process-wide pool of helper threads. A caller hands its task to idle
// helpers one by one (starting threads when too few are idle), runs its own
// share, then takes the task back from every helper that has not started it
// and waits for the others. The pool is never destroyed, so its waiting
// threads never meet a destroyed object at exit.
#include "learn/worker_pool.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <new>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace velk {
namespace {

struct Helper;

struct OpenTask {
  const std::function<void(unsigned)>* task = nullptr;
  std::atomic<unsigned> returned{0};  // helpers that started it and are done
  // The idle helpers it was handed to, which may be asleep: the caller wakes
  // the first two, and helper k (from 1) the ones at 2k and 2k + 1, so that
  // no one thread makes all the calls that wake them.
  Helper* const* sleepers = nullptr;
  std::size_t sleeperCount = 0;
};

// A helper thread's mailbox: the task handed to it and not yet started.
// Starting it and taking it back both clear the mailbox, so exactly one of
// the two happens, and a caller can only take back its own task.
struct Helper {
  std::atomic<OpenTask*> handed{nullptr};
  unsigned index = 0;  // set before a task is handed
  std::atomic<bool> noThread{false};  // its thread could not be started
};

// Set on a helper's own thread: a task it runs that asks for helpers of its
// own is nested within a task of the pool.
thread_local bool onHelper = false;

class WorkerPool {
 public:
  void Run(unsigned helpers, const std::function<void(unsigned)>& task) {
    OpenTask open;
    open.task = &task;
    std::vector<Helper*> handed;
    handed.reserve(helpers);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      while (handed.size() < helpers && !idle_.empty()) {
        handed.push_back(idle_.back());
        idle_.pop_back();
      }
    }
    open.sleepers = handed.data();
    open.sleeperCount = handed.size();
    for (std::size_t k = 0; k < handed.size(); ++k) Hand(*handed[k], open, static_cast<unsigned>(k + 1));
    Wake(open, 0);
    // Too few idle: new helpers, their threads started by one another so
    // that the caller starts only one and gets on with its share. A nested
    // task takes only the helpers that are idle: the threads of the task it
    // runs within are already all there are meant to be.
    std::vector<Helper*> fresh;
    try {
      fresh.reserve(onHelper ? 0 : helpers);
      while (!onHelper && handed.size() < helpers) {
        auto owned = std::make_unique<Helper>();
        Helper* helper = owned.get();
        {
          std::lock_guard<std::mutex> lock(mutex_);
          all_.push_back(std::move(owned));
        }
        handed.push_back(helper);
        fresh.push_back(helper);
        Hand(*helper, open, static_cast<unsigned>(handed.size()));
      }
    } catch (const std::bad_alloc&) {
      // fewer helpers: the caller does their share
    }
    if (!fresh.empty()) Launch(std::move(fresh));
    try {
      task(0);
    } catch (...) {
      TakeBack(handed, open);
      throw;
    }
    TakeBack(handed, open);
  }

 private:
  static void Hand(Helper& helper, OpenTask& open, unsigned index) {
    helper.index = index;
    helper.handed.store(&open, std::memory_order_release);
  }

  // Wakes the sleepers at 2k and 2k + 1 (0-based) after the one of index k.
  static void Wake(const OpenTask& open, unsigned index) {
    for (std::size_t k = 2 * std::size_t{index}; k < 2 * std::size_t{index} + 2 && k < open.sleeperCount; ++k) {
      open.sleepers[k]->handed.notify_one();
    }
  }

  // Starts the thread of group[0], which starts those of the rest, half
  // each by itself and by another it starts; a group whose thread can not
  // be started is marked so.
  void Launch(std::vector<Helper*> group) {
    try {
      std::thread([this, group] {
        const std::size_t half = 1 + (group.size() - 1) / 2;
        if (half > 1) Launch(std::vector<Helper*>(group.begin() + 1, group.begin() + half));
        if (group.size() > half) Launch(std::vector<Helper*>(group.begin() + half, group.end()));
        Serve(*group[0]);
      }).detach();
    } catch (const std::exception&) {
      for (Helper* helper : group) helper->noThread.store(true, std::memory_order_release);
    }
  }

  void TakeBack(const std::vector<Helper*>& handed, OpenTask& open) {
    unsigned started = 0;
    std::vector<Helper*> unstarted;
    for (Helper* helper : handed) {
      OpenTask* expected = &open;
      if (helper->handed.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel)) {
        if (!helper->noThread.load(std::memory_order_acquire)) unstarted.push_back(helper);
      } else {
        ++started;
      }
    }
    if (!unstarted.empty()) {
      std::lock_guard<std::mutex> lock(mutex_);
      idle_.insert(idle_.end(), unstarted.begin(), unstarted.end());
    }
    // The helpers still running are finishing their last piece of work.
    while (open.returned.load(std::memory_order_acquire) != started) std::this_thread::yield();
  }

  void Serve(Helper& helper) {
    onHelper = true;
    for (;;) {
      // The sweeps of one run follow each other within microseconds: a
      // helper that looks for the next for a while takes it at once instead
      // of waiting to be woken.
      const auto until = std::chrono::steady_clock::now() + kLookFor;
      OpenTask* handed = nullptr;
      for (unsigned k = 1; (handed = helper.handed.load(std::memory_order_acquire)) == nullptr; ++k) {
        if (k % 64 == 0 && std::chrono::steady_clock::now() > until) {
          helper.handed.wait(nullptr, std::memory_order_acquire);
        } else {
          std::this_thread::yield();
        }
      }
      if (!helper.handed.compare_exchange_strong(handed, nullptr, std::memory_order_acq_rel)) {
        continue;  // taken back before it started
      }
      OpenTask& open = *handed;
      const unsigned index = helper.index;
      Wake(open, index);
      (*open.task)(index);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        idle_.push_back(&helper);
      }
      // The last touch of the task: its caller may return right after.
      open.returned.fetch_add(1, std::memory_order_release);
    }
  }

  static constexpr std::chrono::microseconds kLookFor{200};

  std::mutex mutex_;
  std::vector<Helper*> idle_;
  std::vector<std::unique_ptr<Helper>> all_;
};

}  // namespace

void RunWithHelpers(unsigned helpers, const std::function<void(unsigned)>& task) {
  if (helpers == 0) {
    task(0);
    return;
  }
  static WorkerPool* const pool = new WorkerPool;
  pool->Run(helpers, task);
}

}  // namespace velk
