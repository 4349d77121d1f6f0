#pragma once
#include <string>
#include <vector>

namespace zsw {

// Called on the main thread of the running instance when the program is
// started again: `args` are the new start's arguments, program path first.
void on_second_instance(const std::vector<std::string>& args, const std::string& cwd);

}  // namespace zsw
