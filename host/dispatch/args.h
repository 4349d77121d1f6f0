#pragma once
// The argument reader every command uses: reads one member of the call's
// argument object by key and converts it to the argument's type. A failure is
// the invalid-arguments error of the dispatcher, worded like the JSON reader
// the front end was written against ("invalid type: null, expected a string").
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/json.h"
#include "host/core/result.h"

namespace zsw {

// Raised by the reader; the dispatcher turns it into the command's answer.
struct ArgError {
  std::string text;
};

// "invalid args `{key}` for command `{command}`: {reason}"
std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason);

// How a mismatched value is named in reasons: null, boolean `true`, integer `5`,
// floating point `2.5`, string "x", sequence, map.
std::string describe_json_value(const Json& value);
std::string invalid_type(const Json& value, std::string_view expected);

class Args {
 public:
  Args(std::string_view command, const Json& object);

  std::string text(std::string_view key) const;
  std::optional<bool> opt_bool(std::string_view key) const;
  std::optional<uint32_t> opt_u32(std::string_view key) const;
  uint64_t u64(std::string_view key) const;
  std::vector<uint8_t> bytes(std::string_view key) const;
  std::optional<std::vector<std::string>> opt_texts(std::string_view key) const;

  // A required argument read by a record reader of its own; the reader answers
  // the reason text on a mismatch.
  template <class T>
  T record(std::string_view key, const std::function<Result<T>(const Json&)>& reader) const {
    const Json& v = required(key);
    Result<T> r = reader(v);
    if (!r.ok()) fail(key, r.error());
    return std::move(r).value();
  }

  std::string_view command() const { return command_; }

 private:
  const Json& required(std::string_view key) const;
  const Json* optional(std::string_view key) const;  // null when absent or JSON null
  [[noreturn]] void fail(std::string_view key, std::string_view reason) const;

  std::string_view command_;
  const Json& object_;
};

// Conversions shared with record readers (they answer a reason, not the full error).
Result<std::string> json_to_text(const Json& v);
Result<uint64_t> json_to_u64(const Json& v);
Result<uint32_t> json_to_u32(const Json& v);
Result<uint8_t> json_to_u8(const Json& v);

}  // namespace zsw
