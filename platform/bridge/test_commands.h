#pragma once
// Commands only the test build answers, for the end-to-end tests of the
// bridge itself (names start with "zsw-test:", which no other command does).
#include "host/dispatch/call.h"

namespace zsw::platform {

// True when the call was one of them (it has then been answered or handed to
// a task). Always false outside the test build.
bool route_test_command(Call& call);

}  // namespace zsw::platform
