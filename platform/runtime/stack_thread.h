#pragma once
#include <cstddef>
#include <functional>

#include "host/core/result.h"

namespace zsw::platform {

// Runs fn on a new thread with a stack of `stack_bytes` and the given name
// (at most 15 characters) and waits for it. An error when the thread cannot be
// created; fn itself reports through what it captures.
Status run_on_stack_thread(const char* name, size_t stack_bytes, const std::function<void()>& fn);

}  // namespace zsw::platform
