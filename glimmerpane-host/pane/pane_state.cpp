#include "pane/pane_state.h"

namespace gp::host {

namespace {

using nlohmann::json;

constexpr std::string_view kArtworkMember = ",\"artwork\":\"";

std::string serialise(const json& state) { return state.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

std::string buildStateLine(const Frame& frame, const Config& config, bool previewing, bool startPreview) {
  const LyricLine* line = nullptr;
  bool hasLyrics = frame.track && frame.media->lyrics;
  if (hasLyrics && frame.cue.line) line = &frame.media->lyrics->lines[*frame.cue.line];

  json state = json::object();
  state["visible"] = previewing || (frame.track && (hasLyrics || config.showWithoutLyrics));
  state["preview"] = startPreview;
  std::string text = line ? line->text : "";
  if (line && !text.empty()) {
    json words = json::array();
    for (std::size_t i = 0; i < line->words.size(); ++i) {
      words.push_back({{"text", line->words[i].text}, {"active", i < frame.cue.activeWords}});
    }
    state["highlightWords"] = std::move(words);
  }
  if (frame.track) {
    state["title"] = frame.track->title;
    state["artist"] = frame.track->artist;
    // Between lines, and for a track without lyrics, the track shows so the panel is not empty.
    state["showTrack"] = config.showTrack || text.empty();
  } else if (previewing) {
    state["title"] = kPreviewTitle;
    state["artist"] = "";
    text = kPreviewLine;
    state["showTrack"] = config.showTrack;
  } else {
    state["showTrack"] = config.showTrack;
  }
  state["line"] = text;
  state["style"] = config.style;
  state["appearance"] = config.appearance;
  state["positionX"] = config.positionX;
  state["positionY"] = config.positionY;
  state["lockPosition"] = config.lockPosition;
  state["soundOnUnlock"] = config.soundOnUnlock;

  std::string serialised = serialise(state);
  const std::string* artwork = frame.track ? &frame.media->artworkBase64 : nullptr;
  if (artwork && !artwork->empty() &&
      serialised.size() + kArtworkMember.size() + artwork->size() + 1 <= kMaxStateLineBytes) {
    // Base64 needs no escaping, so the artwork, most of the line, is appended as it is rather
    // than run through the serialiser with every line.
    serialised.pop_back();
    serialised.append(kArtworkMember).append(*artwork).append("\"}");
    return serialised;
  }
  if (serialised.size() <= kMaxStateLineBytes) return serialised;
  // Only a huge appearance setting gets here; the lyrics matter more than the look.
  state["appearance"] = json::object();
  return serialise(state);
}

}  // namespace gp::host
