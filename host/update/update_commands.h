/*
 * Declares the two update commands that the command layer exposes, with their result type.
 */
#pragma once
#include <string>

#include "host/core/result.h"

namespace zsw::update {

CommandResult download_update(const std::string& url, const std::string& expected_sha256,
                              const std::string& version);  // task
CommandResult apply_pending_update_now();                  // in place

}  // namespace zsw::update
