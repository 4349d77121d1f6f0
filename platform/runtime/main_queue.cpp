/*
 * Keeps one mutex-guarded deque of posted work and at most one pending GLib idle source to drain
 * it. post_to_main schedules a source only when none is pending.
 */
#include "platform/runtime/main_queue.h"

#include <glib.h>

#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>

namespace zsw::platform {
namespace {

std::mutex g_mu;
std::deque<std::function<void()>> g_queue;
bool g_scheduled = false;

gboolean drain_source(gpointer) {
  drain_main_queue();
  return G_SOURCE_REMOVE;
}

}  // namespace

void post_to_main(std::function<void()> fn) {
  std::lock_guard lk(g_mu);
  g_queue.push_back(std::move(fn));
  if (!g_scheduled) {
    g_scheduled = true;
    g_idle_add_full(G_PRIORITY_DEFAULT, drain_source, nullptr, nullptr);
  }
}

void drain_main_queue() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lk(g_mu);
    batch.swap(g_queue);
    // The flag is cleared together with the swap, so work posted while this batch runs schedules a
    // fresh drain and runs after the batch.
    g_scheduled = false;
  }
  for (auto& fn : batch) {
    try {
      fn();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "[main] queued work ended by an exception: %s\n", e.what());
    }
  }
}

}  // namespace zsw::platform
