#pragma once
// Runs work on the GTK main loop, in the order it was posted, from any thread.
#include <functional>

namespace zsw::platform {

void post_to_main(std::function<void()> fn);

}  // namespace zsw::platform
