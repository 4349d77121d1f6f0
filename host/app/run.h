#pragma once

namespace zsw {

// The whole life of the process: the start-up steps, the application and its event loop.
int run(int argc, char** argv);

}  // namespace zsw
