/*
 * Turns the text of the settings file into a ConfigFile and writes a moved panel position back
 * into it. loadConfig reads the text and parseConfig fills config key by key, while document keeps
 * the whole JSON so that savePosition can write it out again with its other keys. A bad value
 * costs only its own key, but a text that is not a JSON object clears writable, and savePosition
 * then leaves the file alone. Callers hand the same ConfigFile from loading to saving.
 */
#include "config/config.h"

#include <glib.h>

#include <algorithm>
#include <iterator>

#include "small_file.h"

namespace gp::host {

namespace {

using nlohmann::json;

// Reads one key when `accepts` takes its value; a value of another type is a problem and the
// default stays.
template <typename T, typename Accepts>
void readKey(ConfigFile& file, const char* key, T& target, Accepts accepts, const char* expected) {
  // A key that is absent returns silently, whereas one set to null is found, fails its test and is
  // reported.
  auto it = file.document.find(key);
  if (it == file.document.end()) return;
  if (!accepts(*it)) {
    file.problems.push_back(std::string("\"") + key + "\" should be " + expected + "; using the default");
    return;
  }
  // The test has passed by now, so get<T> meets a type it can convert and does not throw.
  target = it->template get<T>();
}

bool isBool(const json& v) { return v.is_boolean(); }
bool isString(const json& v) { return v.is_string(); }
bool isObject(const json& v) { return v.is_object(); }
bool isStyle(const json& v) { return v.is_string() && (v == "standard" || v == "vinyl" || v == "wide"); }
// Both ends count and integers pass too: 0, 0.2 and 1 are taken, 1.5 and -0.1 are not.
bool isFraction(const json& v) { return v.is_number() && v.get<double>() >= 0 && v.get<double>() <= 1; }

}  // namespace

ConfigFile parseConfig(std::string_view text) {
  ConfigFile file;
  // An empty file is a fresh one: the defaults, and the position may be written into it.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return file;
  try {
    file.document = json::parse(text);
  } catch (const json::exception& e) {  // a syntax error, or a number out of range
    std::string what = e.what();
    // nlohmann's messages start with an internal id in brackets; the rest says where and what.
    if (auto end = what.find("] "); what.front() == '[' && end != std::string::npos) what.erase(0, end + 2);
    file.document = json::object();
    file.problems.push_back("is not valid JSON (" + what + ")");
    file.writable = false;
    return file;
  }
  if (!file.document.is_object()) {
    // The text parsed, but to an array, string or number; an empty object takes its place because
    // the rest of the code expects document to be an object.
    file.document = json::object();
    file.problems.push_back("does not hold a JSON object");
    file.writable = false;
    return file;
  }
  Config& c = file.config;
  readKey(file, "appearance", c.appearance, isObject, "an object");
  readKey(file, "style", c.style, isStyle, "\"standard\", \"vinyl\" or \"wide\"");
  readKey(file, "showTrack", c.showTrack, isBool, "true or false");
  readKey(file, "lockPosition", c.lockPosition, isBool, "true or false");
  readKey(file, "soundOnUnlock", c.soundOnUnlock, isBool, "true or false");
  readKey(file, "positionX", c.positionX, isFraction, "a number from 0 to 1");
  readKey(file, "positionY", c.positionY, isFraction, "a number from 0 to 1");
  readKey(file, "lyricsDirectory", c.lyricsDirectory, isString, "a string");
  readKey(file, "showWithoutLyrics", c.showWithoutLyrics, isBool, "true or false");
  readKey(file, "onlineLyrics", c.onlineLyrics, isBool, "true or false");
  readKey(file, "lyricsServer", c.lyricsServer, isString, "a string");
  // Has to list the same keys as the readKey calls above: a key missing here would take effect and
  // still be reported as ignored.
  static constexpr std::string_view kKeys[] = {"appearance",        "style",        "showTrack",   "lockPosition",
                                               "soundOnUnlock",     "positionX",    "positionY",   "lyricsDirectory",
                                               "showWithoutLyrics", "onlineLyrics", "lyricsServer"};
  for (const auto& [key, value] : file.document.items()) {
    if (std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys)) continue;
    std::string known;
    for (auto k : kKeys) known += (known.empty() ? "" : ", ") + std::string(k);
    // Only a remark: writable stays true and the key stays in document, so the next save writes it
    // back.
    file.problems.push_back("unknown key \"" + key + "\" is ignored (the keys are " + known + ")");
  }
  return file;
}

std::string configPath() { return std::string(g_get_user_config_dir()) + "/glimmerpane/config.json"; }

ConfigFile loadConfig(const std::string& path) {
  // The result is writable with an empty document, so the first savePosition can create the file.
  if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) return {};
  auto text = readSmallFile(path, kMaxConfigBytes);
  if (!text) {
    ConfigFile file;
    file.problems.push_back("cannot be read (it must be a regular file of at most 1 MB)");
    file.writable = false;
    return file;
  }
  return parseConfig(*text);
}

bool savePosition(ConfigFile& file, const std::string& path, double x, double y, std::string& error) {
  // Set before anything can fail, so the new position holds in memory even when it is not saved.
  file.config.positionX = x;
  file.config.positionY = y;
  if (!file.writable) {
    error = "the file is not valid, so it is left as it is";
    return false;
  }
  file.document["positionX"] = x;
  file.document["positionY"] = y;
  // Non-ASCII text stays as it is, and the replace handler substitutes invalid UTF-8 where dump
  // would otherwise throw. The user's own layout is lost: keys come out sorted and indented by
  // two.
  std::string text = file.document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";

  gchar* dir = g_path_get_dirname(path.c_str());
  int made = g_mkdir_with_parents(dir, 0700);
  g_free(dir);
  // Stays null when making the folder failed, because the write is then skipped; that is how the
  // error text below tells the two failures apart.
  GError* failure = nullptr;
  // Written to a new file that then replaces the old one, so a reader never sees half of it.
  if (made != 0 || !g_file_set_contents(path.c_str(), text.c_str(), static_cast<gssize>(text.size()), &failure)) {
    error = failure ? failure->message : "cannot make its folder";
    g_clear_error(&failure);
    return false;
  }
  return true;
}

}  // namespace gp::host
