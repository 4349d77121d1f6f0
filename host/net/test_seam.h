#pragma once
// The test build's seam into the HTTP layer. Tests never leave 127.0.0.1, yet
// the commands only talk to compiled-in host names and public addresses; the
// test build (and only it) reads two environment variables:
//   ZSW_TEST_CONNECT_TO  comma-separated libcurl CONNECT_TO entries,
//                        "HOST:PORT:127.0.0.1:PORT2": connections for HOST:PORT
//                        go to the loopback port instead;
//   ZSW_TEST_CA_FILE     a PEM file of certificate authorities to trust.
// In the release build both functions answer nothing, whatever the environment.
#include <optional>
#include <string>
#include <vector>

#include "host/net/url.h"

namespace zsw::net {

// CONNECT_TO entries for libcurl.
std::vector<std::string> test_connect_to();

// The CA file to trust instead of the system store.
std::optional<std::string> test_ca_file();

// True when a CONNECT_TO entry redirects connections for this URL's host and port.
bool test_seam_redirects(const Url& url);

}  // namespace zsw::net
