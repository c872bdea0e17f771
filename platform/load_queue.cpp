#include "platform/load_queue.h"

#include <pthread.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace plat {

namespace {

class LoadQueue {
 public:
  LoadQueue() {
    pthread_atfork([] { Instance().StopBeforeFork(); }, [] { Instance().ResumeAfterFork(); },
                   [] { Instance().ResumeAfterFork(); });
    std::atexit([] { Instance().StopAtExit(); });
  }

  // Never destroyed: a loader or a performance that outlives the statics may
  // still reach it, and the exit handler has joined the thread by then.
  static LoadQueue& Instance() {
    static LoadQueue* queue = new LoadQueue();
    return *queue;
  }

  void Hold() {
    std::lock_guard<std::mutex> control(control_);
    ++holders_;
  }

  void Release() {
    std::lock_guard<std::mutex> control(control_);
    if (--holders_ == 0) StopWorker();
  }

  std::future<void> Add(std::function<void()> job) {
    std::packaged_task<void()> task(std::move(job));
    std::future<void> done = task.get_future();
    std::lock_guard<std::mutex> control(control_);
    // Once the exit handlers are running no thread starts; where none can be
    // made the job runs here, as the thread would have run it: the queue is
    // empty whenever the thread is not running.
    if (exiting_ || !StartWorker()) {
      task();
      return done;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(std::move(task));
    }
    wake_.notify_one();
    return done;
  }

 private:
  // The fork handlers keep the control lock from before the fork until after
  // it, so that no thread starts in between.
  void StopBeforeFork() {
    control_.lock();
    StopWorker();
  }
  void ResumeAfterFork() { control_.unlock(); }

  void StopAtExit() {
    std::lock_guard<std::mutex> control(control_);
    StopWorker();
    exiting_ = true;
  }

  // Starts the thread unless it is running; false when the system makes no
  // more threads (a limit on the user's processes, say), which is said once.
  // control_ held.
  bool StartWorker() {
    if (worker_.joinable()) return true;
    try {
      worker_ = std::thread([this] { Work(); });
    } catch (const std::system_error& error) {
      if (!refused_) {
        std::fprintf(stderr, "audio: no thread to load sounds on (%s): they load as they are asked for\n",
                     error.code().message().c_str());
      }
      refused_ = true;
      return false;
    }
    return true;
  }

  // Runs what is queued, then joins the thread. control_ held.
  void StopWorker() {
    if (!worker_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = false;
  }

  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      std::packaged_task<void()> task = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      task();
      lock.lock();
    }
  }

  std::mutex control_;  // starting and stopping the thread; guards the four below
  std::thread worker_;
  int holders_ = 0;
  bool exiting_ = false;
  bool refused_ = false;  // a thread could not be made

  std::mutex mutex_;  // guards the two below
  std::deque<std::packaged_task<void()>> jobs_;
  bool stopping_ = false;
  std::condition_variable wake_;
};

}  // namespace

void HoldSoundLoading() { LoadQueue::Instance().Hold(); }

void ReleaseSoundLoading() { LoadQueue::Instance().Release(); }

std::future<void> QueueSoundLoad(std::function<void()> job) { return LoadQueue::Instance().Add(std::move(job)); }

}  // namespace plat
