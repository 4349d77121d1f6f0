#pragma once
// The asynchronous runtime of the task commands: one thread per task, any
// number at the same time (a sign-in holds its task for minutes and requests
// have no time-out, so a fixed pool could starve). Work that outlives a
// task's answer (the sign-in listener finishing its reply to the browser)
// registers as background work so a short-lived process can wait for it.
#include <functional>

namespace zsw::runtime {

void spawn_task(std::function<void()> fn);
void spawn_background(std::function<void()> fn);

// Blocks until no task and no background work is running.
void wait_idle();

}  // namespace zsw::runtime
