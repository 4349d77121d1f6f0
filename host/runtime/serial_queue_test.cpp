/*
 * Posts 200 jobs that record their order and detect overlap through a running counter, with one of
 * them throwing, then checks the order and that an idle queue restarts.
 */
#include "host/runtime/serial_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "host/runtime/tasks.h"

namespace zsw::runtime {
namespace {

TEST(SerialQueue, RunsJobsOneAtATimeInOrderAndSurvivesAThrowingJob) {
  SerialQueue queue;
  std::mutex mu;
  std::vector<int> order;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(queue.post([&, i] {
      // A nonzero count on entry means another job was still inside.
      if (running.fetch_add(1) != 0) overlapped = true;
      {
        std::lock_guard lk(mu);
        order.push_back(i);
      }
      running.fetch_sub(1);
      // Throws after recording, so job 50 still appears in order.
      if (i == 50) throw std::runtime_error("job failed");
    }));
  }
  wait_idle();  // the queue's thread counts as background work
  EXPECT_FALSE(overlapped);
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);

  // An idle queue starts again on the next job.
  bool ran = false;
  ASSERT_TRUE(queue.post([&] { ran = true; }));
  wait_idle();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace zsw::runtime
