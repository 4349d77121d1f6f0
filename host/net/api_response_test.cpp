/*
 * Table tests of how collect_response_headers filters values and keeps the last one per name, and
 * of the member order to_json writes.
 */
#include "host/net/api_response.h"

#include <gtest/gtest.h>

namespace zsw::net {
namespace {

// In the second case the later value is dropped because it has bytes above 0x7E, so the earlier
// kept value a=1 survives under the lower-case name.
TEST(CollectResponseHeaders, KeepsTheLastVisibleAsciiValuePerLowerCaseName) {
  struct Case {
    HeaderFields fields;
    std::map<std::string, std::string> map;
  } cases[] = {
      {{{"Set-Cookie", "a=1"}, {"Set-Cookie", "b=2"}}, {{"set-cookie", "b=2"}}},
      {{{"Set-Cookie", "a=1"}, {"set-cookie", "b=\xC3\xA9"}}, {{"set-cookie", "a=1"}}},
      {{{"X-Name", "caf\xC3\xA9"}}, {}},
      {{{"X-Empty", ""}}, {{"x-empty", ""}}},
      {{{"X-Tab", "a\tb  "}, {"X-Ctl", "a\x01"}, {"X-Del", "a\x7F"}}, {{"x-tab", "a\tb  "}}},
      {{{"Content-Type", "text/plain"}, {"X-Zumi-Saved", "12"}},
       {{"content-type", "text/plain"}, {"x-zumi-saved", "12"}}},
  };
  // The maps are compared whole, so an extra or a missing name fails the case.
  for (const auto& c : cases) EXPECT_EQ(collect_response_headers(c.fields), c.map);
}

TEST(ApiResponseJson, WritesStatusBodyHeadersInOrder) {
  ApiResponse r{404, "not here", {{"content-type", "text/html"}}};
  EXPECT_EQ(dump_compact(to_json(r)), R"({"status":404,"body":"not here","headers":{"content-type":"text/html"}})");
}

}  // namespace
}  // namespace zsw::net
