#pragma once
// Which events each window's pages listen for, by handler id. The event sink
// asks it so that a window is sent only the events somebody there waits for.
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace zsw::platform::events {

class Listeners {
 public:
  void add(const std::string& window, const std::string& event, uint64_t id);
  void remove(const std::string& window, uint64_t id);
  void forget_window(const std::string& window);
  bool listening(const std::string& window, const std::string& event) const;

 private:
  mutable std::mutex mu_;
  std::map<std::string, std::map<uint64_t, std::string>> by_window_;  // window -> id -> event
};

Listeners& listeners();

}  // namespace zsw::platform::events
