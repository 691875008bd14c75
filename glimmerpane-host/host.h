#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glib.h>

#include "config/config.h"
#include "lyrics/lyrics_lookup.h"
#include "pane/pane_events.h"
#include "pane/pane_process.h"
#include "playing/follower.h"
#include "playing/snapshot_poller.h"

namespace gp::host {

struct HostOptions {
  bool print = false;  // write the state lines to stdout instead of running glimmerpane
  std::string paneProgram;
  std::string preload;  // LD_PRELOAD of a snapshot
  std::string configPath;
  std::string home;
};

// The host: follows what plays, finds its lyrics, and keeps glimmerpane's state current. It
// writes a state line when what the overlay shows changes, and wakes up when the next word or
// line is due rather than on a fixed tick.
class Host {
 public:
  Host(HostOptions options, std::function<void()> onFinished);
  ~Host();

  void start();
  void showPreview();
  // Ends glimmerpane and any snapshot child, then calls onFinished.
  void shutdown();

 private:
  void onSnapshot(std::optional<std::vector<PlayerRecord>> players);
  void onPaneEvent(const PaneEvent& event);
  void savePosition(double x, double y);
  // Writes the state line if what it shows changed (always when `resend`), and sets the timer
  // for the next change. `startPreview` sends it as a preview request.
  void refresh(bool resend = false, bool startPreview = false);
  void wakeAt(std::optional<double> atMs);
  void send(const std::string& line);
  void finishWhenSnapshotEnds();
  bool finishIfSnapshotEnded();
  TrackMedia loadMedia(const Track& track);

  HostOptions options_;
  std::function<void()> onFinished_;
  ConfigFile config_;
  Follower follower_;
  SnapshotPoller poller_;
  std::unique_ptr<PaneProcess> pane_;
  LyricsLookup lyrics_;
  LookupResult lookup_;  // the current track's
  std::string lastContent_;
  double previewUntilMs_ = 0;  // monotonic; glimmerpane shows its preview until then
  guint wakeTimer_ = 0;
  guint finishTimer_ = 0;
  double finishDeadlineMs_ = 0;
  std::set<std::string> reportedErrors_;
  bool locked_ = false;  // as glimmerpane last reported
  bool snapshotFailing_ = false;
  bool positionUnsaved_ = false;
  bool shuttingDown_ = false;
};

// glimmerpane shows a preview for this long after each line that asks for it.
inline constexpr double kPreviewMs = 5000;
inline constexpr std::size_t kMaxReportedErrors = 16;

}  // namespace gp::host
