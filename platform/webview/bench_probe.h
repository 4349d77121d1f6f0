#pragma once
// Start-up measurement hook of the test build: with ZSW_BENCH_READY set in
// the environment, "zsw-bench: ready" is printed on standard output when the
// page raises its "front end ready" mark (web/platform/ready.ts). Does
// nothing otherwise, and nothing at all in the release build.
#include <string>

#include <webkit2/webkit2.h>

namespace zsw::platform {

void install_bench_probe(WebKitUserContentManager* manager);

}  // namespace zsw::platform
