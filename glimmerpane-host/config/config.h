#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace gp::host {

// The user's settings, each with its default.
struct Config {
  nlohmann::json appearance = nlohmann::json::object();  // passed to glimmerpane as it is
  std::string style = "standard";                        // "standard", "vinyl" or "wide"
  bool showTrack = true;
  bool lockPosition = true;
  bool soundOnUnlock = false;
  double positionX = 0.5;
  double positionY = 0.15;
  std::string lyricsDirectory;    // looked in for "ARTIST - TITLE.lrc"; empty: none
  bool showWithoutLyrics = true;  // a track without lyrics still shows, without a line
  // Online lyrics: ask a lyrics server speaking LRCLIB's API about tracks without local lyrics.
  bool onlineLyrics = false;
  std::string lyricsServer = "https://lrclib.net";
};

// A configuration file as read: the settings, the document they came from (kept whole so that
// saving keeps keys this program does not know), and what was wrong with it.
struct ConfigFile {
  Config config;
  nlohmann::json document = nlohmann::json::object();
  std::vector<std::string> problems;
  bool writable = true;  // false when the file is malformed: it is never overwritten then
};

ConfigFile parseConfig(std::string_view text);

// $XDG_CONFIG_HOME/glimmerpane/config.json, or ~/.config/glimmerpane/config.json.
std::string configPath();

// Reads the file at `path`; a missing file gives the defaults without a problem.
ConfigFile loadConfig(const std::string& path);

// Stores the panel's position in the document and writes it atomically; false on failure, with
// the reason in `error`.
bool savePosition(ConfigFile& file, const std::string& path, double x, double y, std::string& error);

inline constexpr std::size_t kMaxConfigBytes = 1 << 20;

}  // namespace gp::host
