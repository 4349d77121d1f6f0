#pragma once
// The desktop's Secret Service (through libsecret): one item per
// (service, account) pair, written to the default collection. Every call
// blocks until the service has answered, and an answer may wait for the user
// to unlock the collection: call these off the UI thread.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/core/result.h"

namespace zsw::platform::secrets {

// Bytes of a secret in memory this program owns. Zeroed before release;
// movable, not copyable.
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::string_view bytes);
  SecretBytes(SecretBytes&& other) noexcept;
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  ~SecretBytes();

  std::string_view view() const { return {data_.get(), size_}; }

 private:
  void wipe() noexcept;
  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
};

struct ItemKey {
  std::string service;
  std::string account;
};

// Failures are described as "Couldn't access platform secure storage: {}"
// when the service cannot be reached (no session bus, nobody providing the
// service) and "Platform secure storage failure: {}" otherwise; the
// placeholder is the service's or the bus's own message.

// The item's secret, or nothing when no item matches.
Result<std::optional<SecretBytes>> lookup(const ItemKey& key);

// Creates the item, or replaces the one with the same service and account.
Status store(const ItemKey& key, std::string_view label, std::string_view secret);

// Removes every item with that service and account; none is no failure.
Status clear(const ItemKey& key);

}  // namespace zsw::platform::secrets
