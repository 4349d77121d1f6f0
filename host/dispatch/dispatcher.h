#pragma once
#include "host/dispatch/call.h"

namespace zsw {

// Entry of every program command. True when the name is one of the table's
// (the call has then been answered, or handed to a task that will answer);
// false for any other name, with the call left unanswered.
bool invoke_handler(Call call);

// The framework's answer to a name nobody handles.
std::string command_not_found_text(std::string_view name);

}  // namespace zsw
