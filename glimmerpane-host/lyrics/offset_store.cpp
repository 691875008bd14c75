/*
 * Keeps a map of offsets in memory and mirrors it to a JSON file. The constructor loads what it
 * can, get() answers from the map, and set() changes the map and then rewrites the whole file.
 * Zero is never stored, since a missing key already reads as 0.
 */
#include "lyrics/offset_store.h"

#include <glib.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "small_file.h"

namespace gp::host {

std::string offsetStorePath() {
  const char* state = g_getenv("XDG_STATE_HOME");
  // A relative XDG_STATE_HOME is ignored, as the XDG base directory rules ask.
  std::string base = state && *state == '/' ? state : std::string(g_get_home_dir()) + "/.local/state";
  return base + "/glimmerpane/offsets.json";
}

OffsetStore::OffsetStore(std::string path) : path_(std::move(path)) {
  auto text = readSmallFile(path_, 4 << 20);
  if (!text) return;
  auto document = nlohmann::json::parse(*text, nullptr, false);
  // With exceptions off, bad JSON parses to a discarded value, which is no object either.
  if (!document.is_object()) return;
  for (const auto& [key, value] : document.items()) {
    if (offsets_.size() >= kMaxStoredOffsets) break;
    if (value.is_number() && std::isfinite(value.get<double>())) {
      offsets_[key] = std::clamp(value.get<double>(), -kMaxOffsetMs, kMaxOffsetMs);
    }
  }
}

double OffsetStore::get(const std::string& sourceKey) const {
  auto it = offsets_.find(sourceKey);
  return it == offsets_.end() ? 0 : it->second;
}

bool OffsetStore::set(const std::string& sourceKey, double offsetMs, std::string& error) {
  offsetMs = std::clamp(offsetMs, -kMaxOffsetMs, kMaxOffsetMs);
  if (offsetMs == 0) {
    offsets_.erase(sourceKey);
  } else if (offsets_.size() < kMaxStoredOffsets || offsets_.count(sourceKey)) {
    // A full store still accepts changes to keys it holds.
    offsets_[sourceKey] = offsetMs;
  } else {
    error = "too many offsets are stored already";
    return false;
  }
  nlohmann::json document = nlohmann::json::object();
  for (const auto& [key, value] : offsets_) document[key] = value;
  // File paths may hold bytes that are not UTF-8; without `replace`, dump() would throw on them.
  std::string text = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  gchar* dir = g_path_get_dirname(path_.c_str());
  int made = g_mkdir_with_parents(dir, 0700);
  g_free(dir);
  GError* failure = nullptr;
  if (made != 0 || !g_file_set_contents(path_.c_str(), text.c_str(), static_cast<gssize>(text.size()), &failure)) {
    // `failure` is null when making the folder failed, because the write was then never tried.
    error = failure ? failure->message : "cannot make its folder";
    g_clear_error(&failure);
    return false;
  }
  return true;
}

}  // namespace gp::host
