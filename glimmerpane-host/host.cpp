#include "host.h"

#include <algorithm>
#include <cmath>

#include <glib/gstdio.h>
#include <cstdio>

#include "lyrics/artwork_lookup.h"
#include "lyrics/lyrics_lookup.h"
#include "pane/pane_state.h"

namespace gp::host {

namespace {

double monotonicMs() { return static_cast<double>(g_get_monotonic_time()) / 1000.0; }
double wallMs() { return static_cast<double>(g_get_real_time()) / 1000.0; }

// What changes when a file is created in a folder or a file is rewritten: each path's
// modification time and size.
std::string stateOf(const std::vector<std::string>& paths) {
  std::string state;
  for (const auto& path : paths) {
    GStatBuf info{};
    if (g_stat(path.c_str(), &info) != 0) {
      state += "-;";
      continue;
    }
    state += std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + "/" +
             std::to_string(info.st_size) + ";";
  }
  return state;
}

// After a shutdown request, how long a snapshot child that was just killed may take to be reaped.
constexpr double kSnapshotReapLimitMs = 2000;

}  // namespace

Host::Host(HostOptions options, std::function<void()> onFinished)
    : options_(std::move(options)),
      onFinished_(std::move(onFinished)),
      config_(loadConfig(options_.configPath)),
      follower_([this](const Track& track) { return loadMedia(track); }),
      poller_(options_.preload,
              [this](auto players, double startedAtMs) { onSnapshot(std::move(players), startedAtMs); }),
      signals_({[this] { onPlayerSignal(); },
                [this] {
                  follower_.pause(monotonicMs());
                  refresh();
                },
                [this](double positionMs) {
                  follower_.seek(positionMs, monotonicMs());
                  refresh();
                }}) {
  follower_.setOwnerCheck([this](const std::string& player) { return signals_.owned(player); });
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
  online_ = makeOnlineLyrics(config_.config, options_.onlineLyrics, options_.configPath,
                             [this](const OnlineQuery& query) { onOnlineAnswer(query); });
  if (online_) {
    // After the local sources: the answers kept earlier, then the server.
    lyrics_.add(online_->cacheSource());
    lyrics_.add(online_->serverSource());
  }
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
  watchedState_ = stateOf(lookup_.watched);
  TrackMedia media;
  media.artworkBase64 = findArtwork(localPath(track.url));
  if (lookup_.found) {
    media.lyrics = std::move(lookup_.found->lyrics);
    media.lyricsSource = lookup_.found->sourceKey;
    media.offsetMs = offsets_.get(media.lyricsSource);
  } else if (reportedTrack_ != track) {
    // Once per track: where the lyrics were looked for, and why each place gave none.
    reportedTrack_ = track;
    g_debug("no lyrics for \"%s\" by \"%s\"", track.title.c_str(), track.artist.c_str());
    for (const auto& step : lookup_.steps) g_debug("  %s: %s", step.place.c_str(), step.outcome.c_str());
  }
  return media;
}

void Host::reloadIfLyricsChanged() {
  if (!follower_.track() || lookup_.watched.empty()) return;
  std::string state = stateOf(lookup_.watched);
  if (state == watchedState_) return;
  follower_.reload();
}

void Host::askOnline() {
  if (!online_ || shuttingDown_) return;
  const auto& track = follower_.track();
  if (track && !follower_.media().lyrics) online_->want(*track);
}

void Host::onOnlineAnswer(const OnlineQuery& query) {
  if (shuttingDown_) return;
  const auto& track = follower_.track();
  if (track && onlineQueryFor(*track) == query && !follower_.media().lyrics) {
    follower_.reload();
    refresh();
  }
  // The track may have changed while the request ran.
  askOnline();
}

std::string Host::nudge(int deltaMs) {
  if (!follower_.track()) return "nothing is playing";
  TrackMedia& media = follower_.media();
  if (!media.lyrics) return "the playing track has no lyrics";
  std::string error;
  double total = std::clamp(media.offsetMs + deltaMs, -kMaxOffsetMs, kMaxOffsetMs);
  media.offsetMs = total;
  refresh();
  char text[64];
  std::snprintf(text, sizeof text, "%+.0f ms", total);
  if (!offsets_.set(media.lyricsSource, total, error)) {
    return std::string("offset ") + text + " (not remembered: " + error + ")";
  }
  return std::string("offset ") + text + " for " + media.lyricsSource;
}

void Host::onPlayerSignal() {
  lastSignalAtMs_ = monotonicMs();
  poller_.pollNow();
}

void Host::onSnapshot(std::optional<std::vector<PlayerRecord>> players, double startedAtMs) {
  // Asked for before the player's last change: the one asked for since tells the truth (unless a
  // player that never stops signalling would keep every snapshot out).
  double now = monotonicMs();
  if (startedAtMs < lastSignalAtMs_ && now - lastAcceptedAtMs_ < kMaxSnapshotGapMs) return;
  lastAcceptedAtMs_ = now;
  if (!players) {
    // The last known state stays; say so once until a snapshot succeeds again.
    if (!snapshotFailing_) std::fprintf(stderr, "glimmerpane-host: the now-playing snapshot failed\n");
    snapshotFailing_ = true;
    return;
  }
  snapshotFailing_ = false;
  follower_.onSnapshot(*players, monotonicMs(), wallMs());
  reloadIfLyricsChanged();
  const auto& track = follower_.track();
  signals_.follow(track ? track->player : "");
  bool playing = follower_.playing();
  poller_.setInterval(playing ? kSnapshotIntervalMs : kIdleSnapshotIntervalMs);
  refresh();
  askOnline();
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
      // Each one under G_MESSAGES_DEBUG; on stderr each message once.
      g_debug("glimmerpane error event: %s", event.message.c_str());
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
  if (online_) online_->cancel();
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
  bool idle = poller_.idle() && (!online_ || online_->idle());
  if (!idle && monotonicMs() < finishDeadlineMs_) return false;
  finishTimer_ = 0;
  onFinished_();
  return true;
}

}  // namespace gp::host
