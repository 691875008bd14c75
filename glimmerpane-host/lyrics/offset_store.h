#pragma once
#include <map>
#include <string>

namespace gp::host {

// The user's offsets for lyrics, by the key of their source (a file's path, "tags:" and the audio
// file's path), kept in a JSON object so that a nudge made once holds whenever those lyrics are
// shown again. The lyrics files themselves are never written.
class OffsetStore {
 public:
  explicit OffsetStore(std::string path);

  double get(const std::string& sourceKey) const;
  // Sets and saves; false with the reason when the file cannot be written.
  bool set(const std::string& sourceKey, double offsetMs, std::string& error);

 private:
  std::string path_;
  std::map<std::string, double> offsets_;
};

// $XDG_STATE_HOME/glimmerpane/offsets.json, or ~/.local/state/glimmerpane/offsets.json.
std::string offsetStorePath();

inline constexpr double kMaxOffsetMs = 60000;
inline constexpr std::size_t kMaxStoredOffsets = 10000;

}  // namespace gp::host
