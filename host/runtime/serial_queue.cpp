/*
 * Runs posted jobs one at a time on one background thread that exists only while jobs are queued;
 * draining_ tells post whether a thread must be started.
 */
#include "host/runtime/serial_queue.h"

#include <cstdio>
#include <exception>

#include "host/runtime/tasks.h"

namespace zsw::runtime {

bool SerialQueue::post(std::function<void()> job) {
  {
    std::lock_guard lk(mu_);
    jobs_.push_back(std::move(job));
    // A running drain will reach this job, so no second thread starts.
    if (draining_) return true;
    draining_ = true;
  }
  try {
    spawn_background([this] { drain(); });
  } catch (const std::exception&) {
    // Nothing was draining, so the queue held only this job.
    std::lock_guard lk(mu_);
    jobs_.clear();
    draining_ = false;
    return false;
  }
  return true;
}

void SerialQueue::drain() {
  for (;;) {
    std::function<void()> job;
    {
      std::lock_guard lk(mu_);
      if (jobs_.empty()) {
        // Cleared under the same lock as the empty check, so a concurrent post either lands before
        // it or starts a new thread.
        draining_ = false;
        return;
      }
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    try {
      job();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "[runtime] queued job ended by an exception: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "[runtime] queued job ended by an exception\n");
    }
  }
}

}  // namespace zsw::runtime
