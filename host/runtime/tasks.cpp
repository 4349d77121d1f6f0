/*
 * Starts each task or background job on its own detached thread and counts the live ones in
 * g_running, which wait_idle waits on through g_cv.
 */
#include "host/runtime/tasks.h"

#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

namespace zsw::runtime {
namespace {

std::mutex g_mu;
std::condition_variable g_cv;
int g_running = 0;

void run_counted(std::function<void()> fn) {
  {
    std::lock_guard lk(g_mu);
    // Counted before the thread exists, so wait_idle cannot return between spawn and start.
    ++g_running;
  }
  try {
    std::thread([fn = std::move(fn)]() mutable {
      try {
        fn();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "[runtime] task ended by an exception: %s\n", e.what());
      } catch (...) {
        std::fprintf(stderr, "[runtime] task ended by an exception\n");
      }
      std::lock_guard lk(g_mu);
      --g_running;
      g_cv.notify_all();
    }).detach();
  } catch (...) {
    // std::thread threw, so the count is undone before the exception is rethrown to the caller.
    std::lock_guard lk(g_mu);
    --g_running;
    g_cv.notify_all();
    throw;
  }
}

}  // namespace

void spawn_task(std::function<void()> fn) { run_counted(std::move(fn)); }
void spawn_background(std::function<void()> fn) { run_counted(std::move(fn)); }

void wait_idle() {
  std::unique_lock lk(g_mu);
  g_cv.wait(lk, [] { return g_running == 0; });
}

}  // namespace zsw::runtime
