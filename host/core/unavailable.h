#pragma once
#include <string>

#include "host/core/result.h"

namespace zsw {

// Answer of a command whose body this build does not have yet.
inline CommandResult not_available(const std::string& command) {
  return fail("command " + command + " is not available yet");
}

}  // namespace zsw
