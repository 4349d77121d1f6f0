/*
 * Runs a callable on its own pthread with a chosen stack size and blocks until it ends. The name
 * and callable reach the thread through a ThreadStart on the caller's stack, which stays valid
 * because the caller joins before returning.
 */
#include "platform/runtime/stack_thread.h"

#include <pthread.h>

#include <cstring>
#include <string>

namespace zsw::platform {
namespace {

struct ThreadStart {
  const char* name;
  const std::function<void()>* fn;
};

void* thread_main(void* p) {
  auto* start = static_cast<ThreadStart*>(p);
  pthread_setname_np(pthread_self(), start->name);
  (*start->fn)();
  return nullptr;
}

}  // namespace

Status run_on_stack_thread(const char* name, size_t stack_bytes, const std::function<void()>& fn) {
  pthread_attr_t attr;
  if (int e = pthread_attr_init(&attr)) return Error{std::strerror(e)};
  // If setting the stack size fails, no thread is created, but the attribute object is still
  // destroyed before the error is returned.
  int e = pthread_attr_setstacksize(&attr, stack_bytes);
  ThreadStart start{name, &fn};
  pthread_t thread;
  if (!e) e = pthread_create(&thread, &attr, thread_main, &start);
  pthread_attr_destroy(&attr);
  if (e) return Error{std::strerror(e)};
  pthread_join(thread, nullptr);
  return ok_status();
}

}  // namespace zsw::platform
