#pragma once
#include <functional>
#include <string>

#include <glib.h>

namespace gp::host {

// The running host's name on the session bus, through which `glimmerpane-host --preview` asks it
// to show the preview.
inline constexpr const char* kBusName = "org.glimmerpane.Host";
inline constexpr const char* kObjectPath = "/org/glimmerpane/Host";
inline constexpr const char* kInterface = "org.glimmerpane.Host";

// Owns the name and answers ShowPreview() and Nudge(i delta_ms) -> (s what_was_done) while it lives. Without a session
// bus the host runs on without it; `onTaken` runs when another host already owns the name.
class PreviewService {
 public:
  PreviewService(std::function<void()> onShowPreview, std::function<std::string(int)> onNudge,
                 std::function<void()> onTaken);
  ~PreviewService();
  PreviewService(const PreviewService&) = delete;
  PreviewService& operator=(const PreviewService&) = delete;

 private:
  std::function<void()> onShowPreview_;
  std::function<std::string(int)> onNudge_;
  std::function<void()> onTaken_;
  guint owner_ = 0;
  guint registration_ = 0;
  bool acquired_ = false;
};

// Whether this session has a bus to reach: without one GLib would launch a bus of its own.
bool sessionBusKnown();

// Calls ShowPreview() on the running host; the exit status for `--preview`, with a message on
// stderr when no host answered. Every step is bounded by kCallTimeoutMs.
int requestPreview();

// `glimmerpane-host --offset +200`: asks the running host to shift the playing track's lyrics and
// prints what it did. `value` is a whole number of milliseconds with an optional sign.
int requestNudge(const char* value);

inline constexpr int kCallTimeoutMs = 5000;

}  // namespace gp::host
