/*
 * Checks the compact error payloads: members in name order, the body kept verbatim with quotes and
 * newlines escaped, non-ASCII bytes passed through, and the stream_io form.
 */
#include "host/net/chat_stream_events.h"

#include <gtest/gtest.h>

namespace zsw::net {
namespace {

TEST(ChatStreamErrorPayloads, CompactWithMembersInNameOrder) {
  EXPECT_EQ(chat_stream_http_error(429, "{\"error\": \"slow down\"}\n"),
            R"({"body":"{\"error\": \"slow down\"}\n","status":429})");
  EXPECT_EQ(chat_stream_http_error(500, ""), R"({"body":"","status":500})");
  EXPECT_EQ(chat_stream_http_error(402, "bl\xC3\xA5"), "{\"body\":\"bl\xC3\xA5\",\"status\":402}");
  EXPECT_EQ(chat_stream_io_error("Failure when receiving data from the peer"),
            R"({"detail":"Failure when receiving data from the peer","kind":"stream_io"})");
}

}  // namespace
}  // namespace zsw::net
