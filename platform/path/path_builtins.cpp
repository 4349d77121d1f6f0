// The path built-ins: lexical helpers and the named per-user directories.
#include <unistd.h>

#include <climits>

#include "platform/bridge/builtin_table.h"
#include "platform/path/path_ops.h"

namespace zsw::platform {
namespace {

// A failed path result becomes a command failure carrying its message, and a success becomes a
// JSON string.
CommandResult text_result(Result<std::string> r) {
  if (!r.ok()) return fail(r.error());
  return Json(std::move(r).value());
}

// A missing paths argument counts as an empty list, so resolve answers the working directory and
// join answers ".".
std::vector<std::string> paths_arg(const Args& a) {
  auto v = a.opt_texts("paths");
  return v ? *v : std::vector<std::string>{};
}

// Falls back to "/" when getcwd fails.
std::string working_directory() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
}

}  // namespace

BuiltinList path_builtins() {
  return {
      {"plugin:path|resolve_directory",
       [](const BuiltinCall& c, const Args& a, Reply r) {
         // An unknown or unconfigured directory name fails the call before the subpath is read.
         Result<std::string> base = path::base_directory(a.text("directory"));
         if (!base.ok()) return r(fail(base.error()));
         auto sub = opt_text_arg(a, c.args, "path");
         // An absent or empty subpath gives the base itself. Otherwise both are joined and
         // normalized lexically, so a subpath of "../x" lands beside the base.
         r(Json(sub && !sub->empty() ? path::join({*base, *sub}) : *base));
       }},
      {"plugin:path|resolve",
       [](const BuiltinCall&, const Args& a, Reply r) { r(Json(path::resolve(paths_arg(a), working_directory()))); }},
      {"plugin:path|normalize",
       [](const BuiltinCall&, const Args& a, Reply r) { r(Json(path::normalize(a.text("path")))); }},
      {"plugin:path|join", [](const BuiltinCall&, const Args& a, Reply r) { r(Json(path::join(paths_arg(a)))); }},
      {"plugin:path|dirname",
       [](const BuiltinCall&, const Args& a, Reply r) { r(text_result(path::dirname(a.text("path")))); }},
      {"plugin:path|extname",
       [](const BuiltinCall&, const Args& a, Reply r) { r(text_result(path::extname(a.text("path")))); }},
      {"plugin:path|basename",
       [](const BuiltinCall& c, const Args& a, Reply r) {
         // The optional ext is stripped only when the name is strictly longer than it.
         r(text_result(path::basename(a.text("path"), opt_text_arg(a, c.args, "ext"))));
       }},
      {"plugin:path|is_absolute",
       [](const BuiltinCall&, const Args& a, Reply r) { r(Json(path::is_absolute(a.text("path")))); }},
  };
}

}  // namespace zsw::platform
