/*
 * Tests the main queue by posting from worker threads, then iterating the default GLib main
 * context on the test thread until all work has run. It tests run_on_stack_thread by reading the
 * thread's stack size and name back through pthread calls.
 */
#include "platform/runtime/main_queue.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <thread>
#include <vector>

#include "platform/runtime/stack_thread.h"

namespace zsw::platform {
namespace {

TEST(MainQueue, RunsPostsFromManyThreadsOnTheLoopThreadKeepingEachThreadsOrder) {
  constexpr int kThreads = 8, kPerThread = 500;
  std::vector<std::vector<int>> seen(kThreads);
  std::thread::id loop_thread = std::this_thread::get_id();
  int wrong_thread = 0, done = 0;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i)
        post_to_main([&, t, i] {
          if (std::this_thread::get_id() != loop_thread) ++wrong_thread;
          seen[t].push_back(i);
          ++done;
        });
    });
  }
  for (auto& w : workers) w.join();
  while (done < kThreads * kPerThread) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(wrong_thread, 0);
  // Posts from the eight threads interleave in any order, so only each thread's own sequence 0 to
  // 499 is checked.
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), size_t(kPerThread));
    for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i);
  }
}

TEST(MainQueue, WorkPostedWhileDrainingRunsAfterWhatWasAlreadyQueued) {
  std::vector<std::string> order;
  post_to_main([&] {
    order.push_back("a");
    // "c" is posted during the drain that runs "a" and "b", so it lands in a later batch and runs
    // last.
    post_to_main([&] { order.push_back("c"); });
  });
  post_to_main([&] { order.push_back("b"); });
  while (order.size() < 3) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(StackThread, RunsWithTheRequestedStackAndNameAndIsWaitedFor) {
  size_t stack = 0;
  char name[16] = {};
  Status s = run_on_stack_thread("zsw-context", 8 * 1024 * 1024, [&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    pthread_getname_np(pthread_self(), name, sizeof name);
  });
  ASSERT_TRUE(s.ok());
  // The stack size is checked as at least the requested 8 MiB, not as an exact value.
  EXPECT_GE(stack, 8u * 1024 * 1024);
  EXPECT_STREQ(name, "zsw-context");
}

}  // namespace
}  // namespace zsw::platform
