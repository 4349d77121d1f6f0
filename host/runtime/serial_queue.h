#pragma once
// Jobs that must not overlap run one after another, in the order posted, on a
// thread of the runtime. The thread lives while the queue has work and is
// registered as background work, so wait_idle() also waits for the queue.
// A queue must outlive its thread: keep it for the life of the process.
#include <deque>
#include <functional>
#include <mutex>

namespace zsw::runtime {

class SerialQueue {
 public:
  // False when no thread could be started for the job (it is then dropped).
  // A job that throws is logged and the queue goes on with the next one.
  bool post(std::function<void()> job);

 private:
  void drain();

  std::mutex mu_;
  std::deque<std::function<void()>> jobs_;
  bool draining_ = false;
};

}  // namespace zsw::runtime
