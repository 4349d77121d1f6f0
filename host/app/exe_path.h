#pragma once
#include <string>

#include "host/core/result.h"

namespace zsw {

// The running executable's path as the OS reports it (/proc/self/exe).
Result<std::string> current_exe();

}  // namespace zsw
