/*
 * Tests read_api_request on both the object and array forms. The valid cases must all give the
 * same url, method and headers, differing only in the body. The invalid cases must give exactly
 * the expected reason text.
 */
#include "host/net/api_request.h"

#include <gtest/gtest.h>

namespace zsw::net {
namespace {

// The cases show that extra members are ignored and that member order does not matter. A missing
// body and a null body both read as absent, while an empty string is kept.
TEST(ApiRequestReader, ReadsTheObjectAndArrayForms) {
  struct Case {
    const char* json;
    std::optional<std::string> body;
  } cases[] = {
      {R"({"url":"https://a/","method":"post","headers":{"X":"1"},"body":"hi","extra":[1,{}]})", "hi"},
      {R"({"body":null,"headers":{"X":"1"},"method":"post","url":"https://a/"})", std::nullopt},
      {R"({"url":"https://a/","method":"post","headers":{"X":"1"}})", std::nullopt},
      {R"({"url":"https://a/","method":"post","headers":{"X":"1"},"body":""})", ""},
      {R"(["https://a/","post",{"X":"1"},null])", std::nullopt},
      {R"(["https://a/","post",{"X":"1"},"hi"])", "hi"},
  };
  for (const auto& c : cases) {
    auto r = read_api_request(Json::parse(c.json));
    ASSERT_TRUE(r.ok()) << c.json << ": " << r.error();
    EXPECT_EQ(r->url, "https://a/");
    EXPECT_EQ(r->method, "post");
    EXPECT_EQ(r->headers, (std::map<std::string, std::string>{{"X", "1"}}));
    EXPECT_EQ(r->body, c.body) << c.json;
  }
  // An empty method and an empty header map are accepted.
  auto empty = read_api_request(Json::parse(R"({"url":"u","method":"","headers":{}})"));
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->headers.empty());
}

// Missing fields are reported in the order url, method, headers, so an empty object names url.
// Member names are case-sensitive.
TEST(ApiRequestReader, NamesWhatIsWrong) {
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"("https://a/")", R"(invalid type: string "https://a/", expected struct ApiRequest)"},
      {"null", "invalid type: null, expected struct ApiRequest"},
      {"5", "invalid type: integer `5`, expected struct ApiRequest"},
      {"true", "invalid type: boolean `true`, expected struct ApiRequest"},
      {R"({"URL":"https://a/","method":"GET","headers":{}})", "missing field `url`"},
      {R"({"url":"https://a/","headers":{}})", "missing field `method`"},
      {R"({"url":"https://a/","method":"GET"})", "missing field `headers`"},
      {R"({})", "missing field `url`"},
      {R"({"url":5,"method":"GET","headers":{}})", "invalid type: integer `5`, expected a string"},
      {R"({"url":"u","method":null,"headers":{}})", "invalid type: null, expected a string"},
      {R"({"url":"u","method":"GET","headers":[]})", "invalid type: sequence, expected a map"},
      {R"({"url":"u","method":"GET","headers":{"A":1}})", "invalid type: integer `1`, expected a string"},
      {R"({"url":"u","method":"GET","headers":{},"body":false})", "invalid type: boolean `false`, expected a string"},
      // The first wrong member wins over a later missing one.
      {R"({"method":7})", "invalid type: integer `7`, expected a string"},
      {R"(["u","GET",{}])", "invalid length 3, expected struct ApiRequest with 4 elements"},
      {R"([])", "invalid length 0, expected struct ApiRequest with 4 elements"},
      {R"(["u","GET",{},null,1])", "invalid length 5, expected fewer elements in array"},
      {R"(["u","GET","h",null])", R"(invalid type: string "h", expected a map)"},
  };
  for (const auto& c : cases) {
    auto r = read_api_request(Json::parse(c.json));
    ASSERT_FALSE(r.ok()) << c.json;
    EXPECT_EQ(r.error(), c.message) << c.json;
  }
}

}  // namespace
}  // namespace zsw::net
