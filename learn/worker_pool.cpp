// One process-wide pool: a queue of open tasks, each wanting some helpers,
// and threads that wait for one. The pool is never destroyed, so its waiting
// threads never meet a destroyed mutex at exit.
#include "learn/worker_pool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace velk {
namespace {

struct OpenTask {
  const std::function<void(unsigned)>* task = nullptr;
  unsigned wanted = 0;   // helpers asked for
  unsigned joined = 0;   // helpers that took it
  unsigned returned = 0;  // of those, the ones done
  bool closed = false;   // the caller is done: no helper takes it any more
  std::condition_variable allReturned;
};

class WorkerPool {
 public:
  void Run(unsigned helpers, const std::function<void(unsigned)>& task) {
    OpenTask open;
    open.task = &task;
    open.wanted = helpers;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(&open);
      unclaimed_ += helpers;
      // Enough threads for every helper asked for and not yet taken.
      for (; waiting_ + starting_ < unclaimed_; ++starting_) {
        try {
          std::thread([this] { Serve(); }).detach();
        } catch (const std::system_error&) {
          break;  // fewer helpers: the caller does their share
        }
      }
    }
    wake_.notify_all();
    try {
      task(0);
    } catch (...) {
      Close(open);
      throw;
    }
    Close(open);
  }

 private:
  void Close(OpenTask& open) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!open.closed) {
      open.closed = true;
      for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (*it == &open) {
          queue_.erase(it);
          unclaimed_ -= open.wanted - open.joined;
          break;
        }
      }
    }
    open.allReturned.wait(lock, [&] { return open.returned == open.joined; });
  }

  void Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    --starting_;
    for (;;) {
      ++waiting_;
      wake_.wait(lock, [&] { return !queue_.empty(); });
      --waiting_;
      OpenTask& open = *queue_.front();
      const unsigned helper = ++open.joined;
      --unclaimed_;
      if (open.joined == open.wanted) queue_.pop_front();
      lock.unlock();
      (*open.task)(helper);
      lock.lock();
      if (++open.returned == open.joined && open.closed) open.allReturned.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<OpenTask*> queue_;
  unsigned unclaimed_ = 0;  // helpers the open tasks still want
  unsigned waiting_ = 0;    // threads waiting for a task
  unsigned starting_ = 0;   // threads started that have not come yet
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
