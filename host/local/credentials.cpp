#include "host/local/credentials.h"

#include <memory>
#include <string_view>

#include "config/deployment.h"
#include "host/runtime/serial_queue.h"
#include "host/text/unicode.h"
#include "platform/secrets/secret_store.h"

namespace zsw::local {
namespace {

namespace secrets = platform::secrets;

// Limits of the credential store the front end was written against; names
// are measured in bytes of their UTF-8 text, the value in UTF-16 bytes.
constexpr size_t kUserLimit = 513;
constexpr size_t kTargetLimit = 32767;
constexpr size_t kValueUtf16Limit = 2560;

std::string limit_text(std::string_view attribute, size_t limit) {
  return "Attribute '" + std::string(attribute) + "' is longer than platform limit of " + std::to_string(limit) +
         " chars";
}

struct Entry {
  secrets::ItemKey item;
  std::string label;  // "KEY.zumi-switchyard"
};

Result<Entry> open_entry(const std::string& key) {
  std::string target = key + "." + std::string(deployment::kCredentialService);
  if (key.size() > kUserLimit) return Error{limit_text("user", kUserLimit)};
  if (target.size() > kTargetLimit) return Error{limit_text("target", kTargetLimit)};
  return Entry{{std::string(deployment::kCredentialService), key}, std::move(target)};
}

// Bytes of the value as UTF-16: two per code unit, four for a character
// outside the Basic Multilingual Plane. The text is valid UTF-8.
size_t utf16_bytes(std::string_view utf8) {
  size_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
  }
  return units * 2;
}

// The store's calls may block for as long as an unlock prompt is open, so
// they leave the calling thread, and one queue keeps them in call order.
runtime::SerialQueue& store_queue() {
  static auto* queue = new runtime::SerialQueue;  // outlives its worker thread
  return *queue;
}

void run_queued(Reply reply, const std::string& failure_prefix, std::function<CommandResult()> job) {
  bool posted = store_queue().post([reply, failure_prefix, job = std::move(job)] {
    try {
      reply(job());
    } catch (const std::exception& e) {
      reply(fail(failure_prefix + "Platform secure storage failure: " + e.what()));
    }
  });
  if (!posted) reply(fail(failure_prefix + "Platform secure storage failure: no worker thread could be started"));
}

const std::string kOpenFailed = "Failed to open keyring entry: ";

}  // namespace

void store_credential(const std::string& key, const std::string& value, Reply reply) {
  auto entry = open_entry(key);
  if (!entry) return reply(fail(kOpenFailed + entry.error()));
  const std::string prefix = "Failed to store credential: ";
  if (utf16_bytes(value) > kValueUtf16Limit) {
    return reply(fail(prefix + limit_text("password encoded as UTF-16", kValueUtf16Limit)));
  }
  auto secret = std::make_shared<secrets::SecretBytes>(value);
  run_queued(reply, prefix, [entry = std::move(*entry), secret, prefix]() -> CommandResult {
    Status stored = secrets::store(entry.item, entry.label, secret->view());
    if (!stored) return fail(prefix + stored.error());
    return Json(nullptr);
  });
}

void get_credential(const std::string& key, Reply reply) {
  auto entry = open_entry(key);
  if (!entry) return reply(fail(kOpenFailed + entry.error()));
  const std::string prefix = "Failed to read credential: ";
  run_queued(reply, prefix, [entry = std::move(*entry), prefix]() -> CommandResult {
    auto found = secrets::lookup(entry.item);
    if (!found) return fail(prefix + found.error());
    if (!*found) return Json(nullptr);
    std::string_view bytes = (*found)->view();
    if (!text::is_valid_utf8(bytes)) return fail(prefix + "Data is not UTF-8 encoded");
    return Json(std::string(bytes));
  });
}

void delete_credential(const std::string& key, Reply reply) {
  auto entry = open_entry(key);
  if (!entry) return reply(fail(kOpenFailed + entry.error()));
  const std::string prefix = "Failed to delete credential: ";
  run_queued(reply, prefix, [entry = std::move(*entry), prefix]() -> CommandResult {
    Status cleared = secrets::clear(entry.item);
    if (!cleared) return fail(prefix + cleared.error());
    return Json(nullptr);
  });
}

}  // namespace zsw::local
