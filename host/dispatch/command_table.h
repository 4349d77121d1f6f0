#pragma once
// The fixed table of the program's 36 commands.
#include <cstddef>
#include <span>
#include <string_view>

#include "host/dispatch/args.h"
#include "host/dispatch/call.h"

namespace zsw {

enum class Mode { InPlace, Task };

struct CommandEntry {
  std::string_view name;
  Mode mode;
  bool needs_display;  // reads the screen: a display must be open
  // Reads the arguments (throwing ArgError) and runs the body; the body
  // answers through the reply, in place or later.
  void (*run)(const Args& args, Reply reply);
};

std::span<const CommandEntry> command_table();

// Exact lookup: by length (7..25 bytes), then byte for byte. No allocation.
const CommandEntry* find_command(std::string_view name);

}  // namespace zsw
