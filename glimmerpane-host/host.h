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
#include "lyrics/offset_store.h"
#include "lyrics/online/online_lyrics.h"
#include "pane/pane_events.h"
#include "pane/pane_process.h"
#include "playing/follower.h"
#include "playing/player_signals.h"
#include "playing/snapshot_poller.h"

namespace gp::host {

struct HostOptions {
  bool print = false;  // write the state lines to stdout instead of running glimmerpane
  std::string paneProgram;
  std::string preload;  // LD_PRELOAD of a snapshot
  std::string configPath;
  std::string home;
  bool onlineLyrics = false;  // ask the lyrics server this once, whatever the configuration says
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
  // Shifts the current track's lyrics by `deltaMs` (positive: earlier) and remembers it for their
  // source; what was done, for the one who asked, or why nothing was.
  std::string nudge(int deltaMs);
  // Ends glimmerpane and any snapshot child, then calls onFinished.
  void shutdown();

 private:
  void onSnapshot(std::optional<std::vector<PlayerRecord>> players, double startedAtMs);
  void onPlayerSignal();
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
  // Looks again when a place looked at for the current track changed (lyrics that arrived late).
  void reloadIfLyricsChanged();
  // Online lyrics: asks about the current track while it has no lyrics (when the schedule lets
  // it), and looks again when an answer about it has come.
  void askOnline();
  void onOnlineAnswer(const OnlineQuery& query);

  HostOptions options_;
  std::function<void()> onFinished_;
  ConfigFile config_;
  Follower follower_;
  SnapshotPoller poller_;
  PlayerSignals signals_;
  double lastSignalAtMs_ = 0;  // a snapshot asked for before this may tell of the time before it
  double lastAcceptedAtMs_ = 0;
  std::unique_ptr<PaneProcess> pane_;
  std::unique_ptr<OnlineLyrics> online_;  // none unless online lyrics are on; its sources are in lyrics_
  LyricsLookup lyrics_;
  LookupResult lookup_;       // the current track's
  std::string watchedState_;  // of lookup_.watched when it was made
  std::optional<Track> reportedTrack_;
  OffsetStore offsets_{offsetStorePath()};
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
// A snapshot older than the player's last signal is passed over, but never for longer than this.
inline constexpr double kMaxSnapshotGapMs = 2000;

}  // namespace gp::host
