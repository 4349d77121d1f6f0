#pragma once
// Errors as values: a command body answers either a value or one error text.
#include <string>
#include <utility>
#include <variant>

#include "host/core/json.h"

namespace zsw {

struct Error {
  std::string text;
};

template <class T>
class Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const std::string& error() const { return std::get<1>(v_).text; }

 private:
  std::variant<T, Error> v_;
};

// A body that answers nothing on success.
struct Unit {};
using Status = Result<Unit>;
inline Status ok_status() { return Status(Unit{}); }

// What every command body answers: a JSON value (null for "no result") or an error text.
using CommandResult = Result<Json>;

inline CommandResult fail(std::string text) { return CommandResult(Error{std::move(text)}); }

}  // namespace zsw
