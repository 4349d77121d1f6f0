#pragma once
// A thread of its own that runs queued jobs one after another, in order. The
// owner never waits for it: destroying the worker lets it finish the queued
// jobs and end by itself, so a job blocked on a database lock never holds up
// the thread that closes it.
#include <functional>
#include <memory>

namespace zsw::platform::sql {

class SerialWorker {
 public:
  SerialWorker();
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  void post(std::function<void()> job);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace zsw::platform::sql
