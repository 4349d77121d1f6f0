/*
 * Converts the JSON argument object of a command call into typed values and words every mismatch
 * the way the dispatcher reports it. The free json_to_* functions answer a Result holding just the
 * reason. Args methods look the key up, call those functions and, on failure, throw ArgError with
 * the reason wrapped in the key and command. A command body can therefore read its arguments in a
 * straight line while the dispatcher catches one exception.
 */
#include "host/dispatch/args.h"

#include <limits>

namespace zsw {

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason) {
  std::string s = "invalid args `";
  s.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return s;
}

std::string describe_json_value(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    // Reasons quote the value, e.g. true gives "boolean `true`".
    case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(v.get<int64_t>()) + "`";
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(v.get<uint64_t>()) + "`";
    case Json::value_t::number_float: return "floating point `" + v.dump() + "`";
    // dump_compact keeps the quotes, so a string x shows as "x", and invalid UTF-8 becomes U+FFFD
    // instead of throwing.
    case Json::value_t::string: return "string " + dump_compact(v);
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "unknown value";
  }
}

std::string invalid_type(const Json& v, std::string_view expected) {
  return "invalid type: " + describe_json_value(v) + ", expected " + std::string(expected);
}

Result<std::string> json_to_text(const Json& v) {
  if (!v.is_string()) return Error{invalid_type(v, "a string")};
  return v.get<std::string>();
}

Result<uint64_t> json_to_u64(const Json& v) {
  // Unsigned values are handled first, so the signed path sees only stored signed numbers: -1
  // answers "invalid value: integer `-1`, expected u64", and 2.5 falls through to an invalid type.
  if (v.is_number_unsigned()) return v.get<uint64_t>();
  if (v.is_number_integer()) {
    int64_t n = v.get<int64_t>();
    if (n >= 0) return static_cast<uint64_t>(n);
    return Error{"invalid value: integer `" + std::to_string(n) + "`, expected u64"};
  }
  return Error{invalid_type(v, "u64")};
}

namespace {
template <class T>
Result<T> json_to_bounded(const Json& v, const char* name) {
  if (!v.is_number_integer() && !v.is_number_unsigned()) return Error{invalid_type(v, name)};
  if (v.is_number_integer() && v.get<int64_t>() < 0)
    return Error{"invalid value: integer `" + std::to_string(v.get<int64_t>()) + "`, expected " + name};
  uint64_t n = v.get<uint64_t>();
  // The range check runs on the 64-bit value before narrowing: 256 for u8 answers an error instead
  // of wrapping to 0.
  if (n > std::numeric_limits<T>::max())
    return Error{"invalid value: integer `" + std::to_string(n) + "`, expected " + name};
  return static_cast<T>(n);
}
}  // namespace

Result<uint32_t> json_to_u32(const Json& v) { return json_to_bounded<uint32_t>(v, "u32"); }
Result<uint8_t> json_to_u8(const Json& v) { return json_to_bounded<uint8_t>(v, "u8"); }

Args::Args(std::string_view command, const Json& object) : command_(command), object_(object) {}

// Callers rely on this never returning, so code after a failed check never sees the bad value.
void Args::fail(std::string_view key, std::string_view reason) const {
  throw ArgError{invalid_args_text(key, command_, reason)};
}

const Json& Args::required(std::string_view key) const {
  if (object_.is_object()) {
    auto it = object_.find(key);
    if (it != object_.end()) return *it;
  }
  std::string reason = "command ";
  reason.append(command_).append(" missing required key ").append(key);
  // A non-object argument reads as every key missing; the text becomes e.g. "invalid args `k` for
  // command `c`: command c missing required key k".
  fail(key, reason);
}

const Json* Args::optional(std::string_view key) const {
  if (!object_.is_object()) return nullptr;
  auto it = object_.find(key);
  // A JSON null counts as absent, so optional readers answer nullopt for {"k": null}, while
  // required readers report "invalid type: null".
  if (it == object_.end() || it->is_null()) return nullptr;
  return &*it;
}

std::string Args::text(std::string_view key) const {
  auto r = json_to_text(required(key));
  if (!r) fail(key, r.error());
  return std::move(r).value();
}

std::optional<bool> Args::opt_bool(std::string_view key) const {
  const Json* v = optional(key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) fail(key, invalid_type(*v, "a boolean"));
  return v->get<bool>();
}

std::optional<uint32_t> Args::opt_u32(std::string_view key) const {
  const Json* v = optional(key);
  if (!v) return std::nullopt;
  auto r = json_to_u32(*v);
  if (!r) fail(key, r.error());
  return *r;
}

uint64_t Args::u64(std::string_view key) const {
  auto r = json_to_u64(required(key));
  if (!r) fail(key, r.error());
  return *r;
}

std::vector<uint8_t> Args::bytes(std::string_view key) const {
  const Json& v = required(key);
  if (!v.is_array()) fail(key, invalid_type(v, "a sequence"));
  std::vector<uint8_t> out;
  out.reserve(v.size());
  for (const Json& e : v) {
    auto b = json_to_u8(e);
    // The first bad element fails the whole read, e.g. [1, 300] reports 300.
    if (!b) fail(key, b.error());
    out.push_back(*b);
  }
  return out;
}

std::optional<std::vector<std::string>> Args::opt_texts(std::string_view key) const {
  const Json* v = optional(key);
  if (!v) return std::nullopt;
  if (!v->is_array()) fail(key, invalid_type(*v, "a sequence"));
  std::vector<std::string> out;
  out.reserve(v->size());
  for (const Json& e : *v) {
    auto t = json_to_text(e);
    if (!t) fail(key, t.error());
    out.push_back(std::move(t).value());
  }
  return out;
}

}  // namespace zsw
