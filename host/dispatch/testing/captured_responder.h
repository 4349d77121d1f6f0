#pragma once
// Tests: a responder that keeps the answer it got.
#include <optional>
#include <string>

#include "host/dispatch/call.h"

namespace zsw::testing {

struct CapturedResponder : Responder {
  std::optional<Json> value;
  std::optional<std::string> error;
  int answers = 0;
  void resolve(Json v) override {
    value = std::move(v);
    ++answers;
  }
  void reject(std::string e) override {
    error = std::move(e);
    ++answers;
  }
};

}  // namespace zsw::testing
