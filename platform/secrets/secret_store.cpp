#include "platform/secrets/secret_store.h"

#include <gio/gio.h>
#include <libsecret/secret.h>
#include <string.h>

#include <cstring>

namespace zsw::platform::secrets {
namespace {

struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct HashUnref {
  void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
using AttributesPtr = std::unique_ptr<GHashTable, HashUnref>;

struct ValueUnref {
  void operator()(SecretValue* v) const { secret_value_unref(v); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;

struct ItemListFree {
  void operator()(GList* l) const { g_list_free_full(l, g_object_unref); }
};
using ItemListPtr = std::unique_ptr<GList, ItemListFree>;

// Items are matched by their two attributes only, whoever wrote them
// (secret-tool, another client of the same service), so the schema name is
// not part of the match.
const SecretSchema* schema() {
  static const SecretSchema s = [] {
    SecretSchema v{};
    v.name = "org.freedesktop.Secret.Generic";
    v.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    v.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    v.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return v;
  }();
  return &s;
}

// The bus carries attributes as NUL-terminated text: a key with a NUL in it
// would silently name a different item.
Status check_key(const ItemKey& key) {
  for (const std::string* s : {&key.service, &key.account}) {
    if (s->find('\0') != std::string::npos) {
      return Error{"Platform secure storage failure: attribute value contains a NUL character"};
    }
  }
  return ok_status();
}

// Borrows the key's strings; the key must outlive the table.
AttributesPtr attributes(const ItemKey& key) {
  AttributesPtr t(g_hash_table_new(g_str_hash, g_str_equal));
  g_hash_table_insert(t.get(), const_cast<char*>("service"), const_cast<char*>(key.service.c_str()));
  g_hash_table_insert(t.get(), const_cast<char*>("account"), const_cast<char*>(key.account.c_str()));
  return t;
}

// True when the failure means the service could not be reached at all.
// Without a session bus the error comes from D-Bus autolaunch (a spawn or
// I/O error); without a provider of the service it is a D-Bus error.
bool is_unreachable(const GError* e) {
  if (e->domain == G_SPAWN_ERROR) return true;
  if (e->domain == G_IO_ERROR) return e->code != G_IO_ERROR_CANCELLED;
  if (e->domain == G_DBUS_ERROR) {
    switch (e->code) {
      case G_DBUS_ERROR_SERVICE_UNKNOWN:
      case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
      case G_DBUS_ERROR_NO_SERVER:
      case G_DBUS_ERROR_DISCONNECTED:
      case G_DBUS_ERROR_BAD_ADDRESS:
      case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
      case G_DBUS_ERROR_SPAWN_FORK_FAILED:
      case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
      case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
      case G_DBUS_ERROR_SPAWN_FAILED:
      case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
      case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
      case G_DBUS_ERROR_SPAWN_PERMISSIONS_INVALID:
      case G_DBUS_ERROR_SPAWN_FILE_INVALID:
      case G_DBUS_ERROR_SPAWN_NO_MEMORY:
        return true;
      default:
        return false;
    }
  }
  return false;
}

Error describe(GError* e) {
  g_dbus_error_strip_remote_error(e);
  std::string message = e->message ? e->message : "";
  if (is_unreachable(e)) return Error{"Couldn't access platform secure storage: " + message};
  return Error{"Platform secure storage failure: " + message};
}

// Items matching the key, unlocked where the user agreed to unlock them
// (the service prompts for a locked collection). A search for the first
// match only still returns it locked when unlocking was refused.
Result<ItemListPtr> search(const ItemKey& key, SecretSearchFlags flags) {
  AttributesPtr attrs = attributes(key);
  GError* raw = nullptr;
  ItemListPtr items(secret_service_search_sync(nullptr, schema(), attrs.get(),
                                               static_cast<SecretSearchFlags>(flags | SECRET_SEARCH_UNLOCK),
                                               nullptr, &raw));
  ErrorPtr error(raw);
  if (error) return describe(error.get());
  return items;
}

const Error kLocked{"Platform secure storage failure: the item is locked and was not unlocked"};

}  // namespace

SecretBytes::SecretBytes(std::string_view bytes) : data_(new char[bytes.size() ? bytes.size() : 1]), size_(bytes.size()) {
  if (size_) std::memcpy(data_.get(), bytes.data(), size_);
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept : data_(std::move(other.data_)), size_(other.size_) {
  other.size_ = 0;
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    wipe();
    data_ = std::move(other.data_);
    size_ = other.size_;
    other.size_ = 0;
  }
  return *this;
}

SecretBytes::~SecretBytes() { wipe(); }

void SecretBytes::wipe() noexcept {
  if (data_ && size_) explicit_bzero(data_.get(), size_);
  data_.reset();
  size_ = 0;
}

Result<std::optional<SecretBytes>> lookup(const ItemKey& key) {
  if (auto ok = check_key(key); !ok) return Error{ok.error()};
  auto items = search(key, SECRET_SEARCH_LOAD_SECRETS);
  if (!items) return Error{items.error()};
  if (!*items) return std::optional<SecretBytes>();
  auto* item = static_cast<SecretItem*>((*items)->data);
  ValuePtr value(secret_item_get_secret(item));
  if (secret_item_get_locked(item) || !value) return kLocked;
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  return std::optional<SecretBytes>(SecretBytes(std::string_view(bytes, length)));
}

Status store(const ItemKey& key, std::string_view label, std::string_view secret) {
  if (auto ok = check_key(key); !ok) return ok;
  auto items = search(key, SECRET_SEARCH_ALL);
  if (!items) return Status(Error{items.error()});
  for (GList* l = items->get(); l; l = l->next) {
    if (secret_item_get_locked(static_cast<SecretItem*>(l->data))) return Status(kLocked);
  }
  // libsecret copies the secret into its own non-pageable memory and
  // clears it when the value is released.
  ValuePtr value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
  std::string label_text(label);
  GError* raw = nullptr;
  if (!*items) {
    // No schema: the new item carries exactly the two attributes, as the
    // items of other clients (secret-tool) do.
    AttributesPtr attrs = attributes(key);
    secret_service_store_sync(nullptr, nullptr, attrs.get(), SECRET_COLLECTION_DEFAULT, label_text.c_str(),
                              value.get(), nullptr, &raw);
    ErrorPtr error(raw);
    if (error) return describe(error.get());
    return ok_status();
  }
  // The item exists (maybe written by another client, with attributes of
  // its own): it takes the new secret, and any duplicate goes, so that one
  // item per key remains and a lookup cannot find a stale one.
  auto* first = static_cast<SecretItem*>((*items)->data);
  if (secret_item_set_secret_sync(first, value.get(), nullptr, &raw)) {
    secret_item_set_label_sync(first, label_text.c_str(), nullptr, &raw);
  }
  ErrorPtr error(raw);
  if (error) return describe(error.get());
  for (GList* l = (*items)->next; l; l = l->next) {
    secret_item_delete_sync(static_cast<SecretItem*>(l->data), nullptr, &raw);
    ErrorPtr e(raw);
    raw = nullptr;
    if (e) return describe(e.get());
  }
  return ok_status();
}

Status clear(const ItemKey& key) {
  if (auto ok = check_key(key); !ok) return ok;
  auto items = search(key, SECRET_SEARCH_ALL);
  if (!items) return Status(Error{items.error()});
  for (GList* l = items->get(); l; l = l->next) {
    auto* item = static_cast<SecretItem*>(l->data);
    if (secret_item_get_locked(item)) return Status(kLocked);
    GError* raw = nullptr;
    secret_item_delete_sync(item, nullptr, &raw);
    ErrorPtr error(raw);
    if (error) return describe(error.get());
  }
  return ok_status();
}

}  // namespace zsw::platform::secrets
