#pragma once
#include <string>

namespace zsw::platform::sql {

inline constexpr const char* kPreloadedDatabase = "sqlite:zsw.db";

// At start-up: makes sure the preloaded database's directory and file exist.
void start_plugin();
// A window went away: its connections close after their queued statements.
void window_closed(const std::string& label);

}  // namespace zsw::platform::sql
