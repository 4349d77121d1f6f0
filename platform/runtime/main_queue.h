#pragma once
// The main-thread FIFO: work handed to the GTK main thread from any thread,
// run there in the order it was posted. Answers of task commands and events
// both travel through it, so a task's events reach the page before its answer.
#include <functional>

namespace zsw::platform {

// Queues fn to run on the main loop's thread after everything posted before
// it. Safe from any thread; runs once the main loop runs.
void post_to_main(std::function<void()> fn);

// Runs everything queued so far on the calling (main) thread. For loops that
// drive the main context themselves, such as tests.
void drain_main_queue();

}  // namespace zsw::platform
