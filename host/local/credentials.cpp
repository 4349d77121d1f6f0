#include "host/local/credentials.h"

#include <functional>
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
constexpr size_t kValueUtf16Limit = 2560;

std::string limit_text(std::string_view attribute, size_t limit) {
  return "Attribute '" + std::string(attribute) + "' is longer than platform limit of " + std::to_string(limit) +
         " chars";
}

struct Entry {
  secrets::ItemKey item;
  std::string label;  // "KEY.zumi-switchyard"
};

// The other names of an entry (the label, at most 32,767 bytes) stay within
// their limits whenever the key does.
Result<Entry> open_entry(const std::string& key) {
  if (key.size() > kUserLimit) return Error{limit_text("user", kUserLimit)};
  std::string service(deployment::kCredentialService);
  return Entry{{service, key}, key + "." + service};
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

// Opens the key's entry and runs the operation on the store's queue; the
// operation answers with the command's failure prefix on its errors.
void on_entry(const std::string& key, const Reply& reply, std::string prefix,
              std::function<CommandResult(const Entry&, const std::string& prefix)> op) {
  auto entry = open_entry(key);
  if (!entry) return reply(fail("Failed to open keyring entry: " + entry.error()));
  auto job = [reply, prefix, op = std::move(op), entry = std::move(*entry)] {
    try {
      reply(op(entry, prefix));
    } catch (const std::exception& e) {
      reply(fail(prefix + "Platform secure storage failure: " + e.what()));
    }
  };
  if (!store_queue().post(std::move(job))) {
    reply(fail(prefix + "Platform secure storage failure: no worker thread could be started"));
  }
}

}  // namespace

void store_credential(const std::string& key, const std::string& value, Reply reply) {
  auto secret = std::make_shared<secrets::SecretBytes>(value);
  on_entry(key, reply, "Failed to store credential: ", [secret](const Entry& entry, const std::string& prefix) {
    if (utf16_bytes(secret->view()) > kValueUtf16Limit) {
      return fail(prefix + limit_text("password encoded as UTF-16", kValueUtf16Limit));
    }
    Status stored = secrets::store(entry.item, entry.label, secret->view());
    if (!stored) return fail(prefix + stored.error());
    return CommandResult(Json(nullptr));
  });
}

void get_credential(const std::string& key, Reply reply) {
  on_entry(key, reply, "Failed to read credential: ", [](const Entry& entry, const std::string& prefix) {
    auto found = secrets::lookup(entry.item);
    if (!found) return fail(prefix + found.error());
    if (!*found) return CommandResult(Json(nullptr));
    std::string_view bytes = (*found)->view();
    if (!text::is_valid_utf8(bytes)) return fail(prefix + "Data is not UTF-8 encoded");
    return CommandResult(Json(std::string(bytes)));
  });
}

void delete_credential(const std::string& key, Reply reply) {
  on_entry(key, reply, "Failed to delete credential: ", [](const Entry& entry, const std::string& prefix) {
    Status cleared = secrets::clear(entry.item);
    if (!cleared) return fail(prefix + cleared.error());
    return CommandResult(Json(nullptr));
  });
}

}  // namespace zsw::local
