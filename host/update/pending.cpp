/*
 * Writes and reads the JSON marker that names a downloaded installer and its version. Reading
 * checks the marker step by step and deletes a marker that fails to parse or fails a check,
 * deleting the installer it names only when that path is exactly the one the update directory
 * would hold for the marker's version.
 */
#include "host/update/pending.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "host/core/json.h"
#include "host/text/unicode.h"
#include "host/update/update_dir.h"
#include "host/update/version.h"
#include "platform/os/files.h"

namespace zsw::update {
namespace {

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool trusted_installer(const std::string& dir, const std::string& installer, const std::string& version) {
  // Plain string equality: the same file reached by a differently spelled path, with a doubled
  // slash or through a symlink, is not trusted.
  return installer == dir + "/" + installer_file_name(version);
}

std::string string_member(const Json& j, const char* key, bool* present) {
  *present = false;
  if (!j.is_object()) return {};
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return {};
  *present = true;
  return it->get<std::string>();
}

}  // namespace

std::string marker_content(const PendingUpdate& u) {
  Json j = Json::object();
  j["installer"] = u.installer;
  j["version"] = u.version;
  return dump_compact(j);
}

std::optional<PendingUpdate> read_pending_update_in(const std::string& dir) {
  const std::string marker = dir + "/" + kMarkerName;
  auto text = platform::read_whole_file(marker);
  // An unreadable or non-UTF-8 marker yields nothing and is left in place.
  if (!text || !text::is_valid_utf8(*text)) return std::nullopt;

  Json j;
  bool parsed = text->rfind("\xEF\xBB\xBF", 0) != 0;  // a byte-order mark makes it invalid JSON
  if (parsed) {
    j = Json::parse(*text, nullptr, false);
    parsed = !j.is_discarded();
  }
  if (!parsed) {
    ::unlink(marker.c_str());
    return std::nullopt;
  }

  bool has_version = false, has_installer = false;
  std::string version = string_member(j, "version", &has_version);
  std::string installer = string_member(j, "installer", &has_installer);
  if (!has_installer) {
    ::unlink(marker.c_str());
    return std::nullopt;
  }
  bool trusted = trusted_installer(dir, installer, version);
  if (trusted && !version.empty() && !installer.empty() && is_newer_than_running(version) && exists(installer))
    return PendingUpdate{installer, version};

  // Once the marker is refused here, the installer is deleted only if trusted; the marker always
  // is.
  if (trusted && !installer.empty()) ::unlink(installer.c_str());
  ::unlink(marker.c_str());
  return std::nullopt;
}

std::optional<PendingUpdate> read_pending_update() {
  auto dir = existing_update_dir();
  if (!dir) return std::nullopt;  // missing, or not private: the marker is not trusted
  return read_pending_update_in(*dir);
}

void delete_marker() {
  if (auto dir = update_dir_path()) ::unlink((*dir + "/" + kMarkerName).c_str());
}

}  // namespace zsw::update
