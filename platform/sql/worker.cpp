/*
 * Runs posted jobs one at a time, in posting order, on a detached thread. The thread and the
 * worker share State through a shared_ptr, so the queue outlives the worker. The destructor only
 * raises the stop flag; the thread keeps going until the queue is empty, so every job posted
 * before destruction still runs.
 */
#include "platform/sql/worker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace zsw::platform::sql {

struct SerialWorker::State {
  std::mutex mu;
  std::condition_variable cv;
  std::deque<std::function<void()>> jobs;
  bool stopping = false;
};

SerialWorker::SerialWorker() : state_(std::make_shared<State>()) {
  std::thread([state = state_] {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lk(state->mu);
        state->cv.wait(lk, [&] { return state->stopping || !state->jobs.empty(); });
        // Returns only when stopping and nothing is left; a stop with jobs still queued runs them
        // first.
        if (state->jobs.empty()) return;
        job = std::move(state->jobs.front());
        state->jobs.pop_front();
      }
      job();
    }
  }).detach();
}

SerialWorker::~SerialWorker() {
  std::lock_guard lk(state_->mu);
  state_->stopping = true;
  state_->cv.notify_all();
}

void SerialWorker::post(std::function<void()> job) {
  std::lock_guard lk(state_->mu);
  state_->jobs.push_back(std::move(job));
  state_->cv.notify_all();
}

}  // namespace zsw::platform::sql
