#include "host.h"

#include <cmath>
#include <cstdio>

#include "lyrics/artwork_lookup.h"
#include "lyrics/lyrics_lookup.h"
#include "pane/pane_state.h"

namespace gp::host {

namespace {

double monotonicMs() { return static_cast<double>(g_get_monotonic_time()) / 1000.0; }
double wallMs() { return static_cast<double>(g_get_real_time()) / 1000.0; }

// After a shutdown request, how long a snapshot child that was just killed may take to be reaped.
constexpr double kSnapshotReapLimitMs = 2000;

}  // namespace

Host::Host(HostOptions options, std::function<void()> onFinished)
    : options_(std::move(options)),
      onFinished_(std::move(onFinished)),
      config_(loadConfig(options_.configPath)),
      follower_([this](const Track& track) { return loadMedia(track); }),
      poller_(options_.preload, [this](auto players) { onSnapshot(std::move(players)); }) {
  const char* path = options_.configPath.c_str();
  for (const auto& problem : config_.problems) {
    if (config_.writable) {
      std::fprintf(stderr, "glimmerpane-host: %s: %s\n", path, problem.c_str());
    } else {
      std::fprintf(stderr, "glimmerpane-host: %s %s; using the default settings and leaving the file as it is\n", path,
                   problem.c_str());
    }
  }
  addLocalSources(lyrics_, config_.config.lyricsDirectory, options_.home);
  if (!options_.print) {
    pane_ = std::make_unique<PaneProcess>(options_.paneProgram, [this](const PaneEvent& event) { onPaneEvent(event); });
  }
}

Host::~Host() {
  if (wakeTimer_) g_source_remove(wakeTimer_);
  if (finishTimer_) g_source_remove(finishTimer_);
}

void Host::start() {
  if (pane_) pane_->start();
  poller_.start();
}

TrackMedia Host::loadMedia(const Track& track) {
  lookup_ = lyrics_.find(track);
  TrackMedia media;
  media.artworkBase64 = findArtwork(localPath(track.url));
  if (lookup_.found) {
    media.lyrics = std::move(lookup_.found->lyrics);
    media.lyricsSource = lookup_.found->sourceKey;
  }
  return media;
}

void Host::onSnapshot(std::optional<std::vector<PlayerRecord>> players) {
  if (!players) {
    // The last known state stays; say so once until a snapshot succeeds again.
    if (!snapshotFailing_) std::fprintf(stderr, "glimmerpane-host: the now-playing snapshot failed\n");
    snapshotFailing_ = true;
    return;
  }
  snapshotFailing_ = false;
  follower_.onSnapshot(*players, monotonicMs(), wallMs());
  refresh();
}

void Host::onPaneEvent(const PaneEvent& event) {
  using Kind = PaneEvent::Kind;
  switch (event.kind) {
    case Kind::Ready:
      locked_ = event.locked;
      refresh(true);
      break;
    case Kind::Locked:
      // glimmerpane hides the overlay on a lock and shows it again with the next state line.
      locked_ = true;
      previewUntilMs_ = 0;
      refresh(true);
      break;
    case Kind::Unlocked:
      locked_ = false;
      previewUntilMs_ = 0;
      refresh();
      break;
    case Kind::Position: {
      savePosition(event.x, event.y);
      // A drag during the preview gives the user another five seconds.
      bool previewing = monotonicMs() < previewUntilMs_;
      refresh(false, previewing);
      break;
    }
    case Kind::PreviewClosed:
      previewUntilMs_ = 0;
      refresh();
      break;
    case Kind::Error:
      if (reportedErrors_.size() < kMaxReportedErrors && reportedErrors_.insert(event.message).second) {
        std::fprintf(stderr, "glimmerpane-host: glimmerpane: %s\n", event.message.c_str());
      }
      break;
    case Kind::Unknown: break;
  }
}

void Host::savePosition(double x, double y) {
  std::string error;
  if (gp::host::savePosition(config_, options_.configPath, x, y, error)) {
    positionUnsaved_ = false;
  } else if (!positionUnsaved_) {
    std::fprintf(stderr, "glimmerpane-host: the new position is not saved in %s: %s\n", options_.configPath.c_str(),
                 error.c_str());
    positionUnsaved_ = true;
  }
}

void Host::showPreview() {
  // The preview is for the desktop; while locked it would only put a sample line on the lock screen.
  if (!shuttingDown_ && !locked_) refresh(false, true);
}

void Host::refresh(bool resend, bool startPreview) {
  if (shuttingDown_) return;
  double now = monotonicMs();
  if (startPreview) previewUntilMs_ = now + kPreviewMs;
  bool previewing = now < previewUntilMs_;
  Frame frame = follower_.frameAt(now);
  std::string content = buildStateLine(frame, config_.config, previewing, false);
  if (resend || startPreview || content != lastContent_) {
    send(startPreview ? buildStateLine(frame, config_.config, previewing, true) : content);
    lastContent_ = std::move(content);
  }
  std::optional<double> wake = frame.nextChangeAtMs;
  // The end of the preview changes what a line without a track shows.
  if (previewing && (!wake || previewUntilMs_ < *wake)) wake = previewUntilMs_;
  wakeAt(wake);
}

void Host::wakeAt(std::optional<double> atMs) {
  if (wakeTimer_) g_source_remove(wakeTimer_);
  wakeTimer_ = 0;
  if (!atMs) return;
  double delay = std::ceil(*atMs - monotonicMs());
  auto delayMs = static_cast<guint>(std::fmax(delay, 1.0));
  wakeTimer_ = g_timeout_add(
      delayMs,
      [](gpointer self) -> gboolean {
        auto* host = static_cast<Host*>(self);
        host->wakeTimer_ = 0;
        host->refresh();
        return G_SOURCE_REMOVE;
      },
      this);
}

void Host::send(const std::string& line) {
  if (pane_) {
    pane_->write(line);
    return;
  }
  bool written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size() && std::fputc('\n', stdout) != EOF &&
                 std::fflush(stdout) == 0;
  // Nobody reads the lines any more.
  if (!written) shutdown();
}

void Host::shutdown() {
  if (shuttingDown_) return;
  shuttingDown_ = true;
  wakeAt(std::nullopt);
  poller_.stop();
  if (pane_) {
    pane_->stop([this] { finishWhenSnapshotEnds(); });
  } else {
    finishWhenSnapshotEnds();
  }
}

void Host::finishWhenSnapshotEnds() {
  finishDeadlineMs_ = monotonicMs() + kSnapshotReapLimitMs;
  if (finishIfSnapshotEnded()) return;
  finishTimer_ = g_timeout_add(
      10,
      [](gpointer self) -> gboolean {
        return static_cast<Host*>(self)->finishIfSnapshotEnded() ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
      },
      this);
}

bool Host::finishIfSnapshotEnded() {
  if (!poller_.idle() && monotonicMs() < finishDeadlineMs_) return false;
  finishTimer_ = 0;
  onFinished_();
  return true;
}

}  // namespace gp::host
