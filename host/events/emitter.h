#pragma once
// Events from the native side to the pages. The web-view layer installs a sink
// that delivers them through each web view's ordered channel; zsw-invoke
// installs one that prints them.
#include <string>

#include "host/core/json.h"

namespace zsw::events {

class Sink {
 public:
  virtual ~Sink() = default;
  // target_label empty: every window.
  virtual void emit(const std::string& target_label, const std::string& event, const Json& payload) = 0;
};

// Not owned; lives for the rest of the process. Without a sink events are dropped.
void set_sink(Sink* sink);

void emit_all(const std::string& event, const Json& payload);
void emit_to(const std::string& label, const std::string& event, const Json& payload);

}  // namespace zsw::events
