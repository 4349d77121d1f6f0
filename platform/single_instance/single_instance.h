#pragma once
// One running instance per user: the first start holds a lock and listens on
// a Unix socket in the user's runtime directory; a later start hands its
// arguments (program path first) and working directory over the socket and
// ends. Only peers of the same user are heard.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/core/result.h"

namespace zsw::platform {

using SecondInstanceHandler = std::function<void(std::vector<std::string> args, std::string cwd)>;

class SingleInstance {
 public:
  virtual ~SingleInstance() = default;
  // Starts hearing later starts on the GLib main loop; the handler runs there.
  virtual void listen(SecondInstanceHandler handler) = 0;
};

struct InstanceOutcome {
  std::unique_ptr<SingleInstance> primary;  // set when this process is the first
  bool handed_over = false;                 // set when a running instance took the arguments
};

// dir: the directory for the lock and the socket ("" = the user's runtime directory).
Result<InstanceOutcome> acquire_single_instance(const std::string& name, const std::vector<std::string>& args,
                                                const std::string& dir = "");

// The private directory used: $XDG_RUNTIME_DIR when it is ours with mode 0700,
// else /tmp/<name>-<uid> created 0700.
Result<std::string> instance_dir(const std::string& name);

}  // namespace zsw::platform
