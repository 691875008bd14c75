/*
 * Joins the cache, the ask schedule and the HTTP fetcher into two lookup steps and one chain of
 * requests. findCached() returns kept lyrics or notes why there are none; askStep() may start a
 * request but brings no lyrics itself. A request runs from want() through onExactAnswer(), and
 * onSearchAnswer() when a search is needed, to finish(), which stores the answer and calls
 * onAnswer_. asking_ and plainSeen_ carry the state of the running request between these
 * callbacks.
 */
#include "lyrics/online/online_lyrics.h"

#include <cstdio>

#include <glib.h>

#include "gp/version.h"
#include "lyrics/lyrics_file.h"

namespace gp::host {

namespace {

// Wall clock rather than monotonic time, because the times kept in notes must still make sense in
// later runs.
double wallS() { return static_cast<double>(g_get_real_time()) / 1e6; }

class CacheSource : public LyricsSource {
 public:
  explicit CacheSource(OnlineLyrics& online) : online_(online) {}
  std::optional<FoundLyrics> find(const Track& track, LookupResult& result) override {
    return online_.findCached(track, result);
  }

 private:
  OnlineLyrics& online_;
};

// Yields no lyrics itself: the answer comes later on the main loop, and synced lyrics are kept
// where CacheSource can find them.
class ServerSource : public LyricsSource {
 public:
  explicit ServerSource(OnlineLyrics& online) : online_(online) {}
  std::optional<FoundLyrics> find(const Track& track, LookupResult& result) override {
    online_.askStep(track, result);
    return std::nullopt;
  }

 private:
  OnlineLyrics& online_;
};

}  // namespace

std::string onlineUserAgent() { return "glimmerpane-host/" GP_VERSION " (+" GP_HOMEPAGE ")"; }

OnlineLyrics::OnlineLyrics(std::string server, OnlineCache cache, Answered onAnswer)
    : server_(std::move(server)),
      cache_(std::move(cache)),
      onAnswer_(std::move(onAnswer)),
      fetcher_(onlineUserAgent()) {}

std::unique_ptr<LyricsSource> OnlineLyrics::cacheSource() { return std::make_unique<CacheSource>(*this); }

std::unique_ptr<LyricsSource> OnlineLyrics::serverSource() { return std::make_unique<ServerSource>(*this); }

std::optional<FoundLyrics> OnlineLyrics::findCached(const Track& track, LookupResult& result) {
  auto query = onlineQueryFor(track);
  if (!query) return std::nullopt;  // the server's step says why
  std::string path = cache_.lyricsPath(*query);
  // Lyrics kept by another run while this one plays are picked up like a late local file.
  result.watched.push_back(path);
  std::string origin = schedule_.answered(onlineKey(*query)) ? "asked " + server_ + " just now" : "cached";
  if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
    auto lyrics = readLyricsFile(path, result.steps);
    // Relies on readLyricsFile having added a step even when it could not read the file, since
    // back() on an empty list is undefined.
    result.steps.back().outcome = origin + ": " + result.steps.back().outcome;
    if (!lyrics) return std::nullopt;
    return FoundLyrics{std::move(*lyrics), path};
  }
  // Without a lyrics file, a remembered answer explains why, and its step then names the note's
  // path instead of the .lrc path.
  auto status = schedule_.status(onlineKey(*query), cache_.remembered(*query), wallS());
  if (status.kind == OnlineStatus::Kind::Remembered) {
    std::string said = describeOnlineStatus(status, server_);
    result.steps.push_back({cache_.notePath(*query), origin == "cached" ? said : origin + ": " + said, false});
  } else {
    result.steps.push_back({path, "not cached", false});
  }
  return std::nullopt;
}

void OnlineLyrics::askStep(const Track& track, LookupResult& result) {
  auto query = onlineQueryFor(track);
  if (!query) {
    result.steps.push_back({server_, "not asked: the player gives no artist or no length for the track", false});
    return;
  }
  std::string key = onlineKey(*query);
  auto status = schedule_.status(key, cache_.remembered(*query), wallS());
  if (status.kind == OnlineStatus::Kind::Remembered) return;  // the cache's step said so
  if (status.kind == OnlineStatus::Kind::Ask) {
    want(track);
    // want() may have started a request, or returned because another one is running, so the status
    // is read again to describe what holds now.
    status = schedule_.status(key, cache_.remembered(*query), wallS());
  }
  result.steps.push_back({server_, describeOnlineStatus(status, server_), false});
}

// Repeats the checks of askStep() because it is public and can be called on its own.
void OnlineLyrics::want(const Track& track) {
  auto query = onlineQueryFor(track);
  if (!query || fetcher_.busy()) return;
  std::string key = onlineKey(*query);
  double now = wallS();
  if (schedule_.status(key, cache_.remembered(*query), now).kind != OnlineStatus::Kind::Ask) return;
  // Recorded before fetch(), so the schedule already knows of the request when its callback or
  // another lookup comes.
  schedule_.asked(key, now);
  asking_ = *query;
  plainSeen_ = false;
  g_debug("asking %s for lyrics of \"%s\" by \"%s\"", server_.c_str(), query->title.c_str(), query->artist.c_str());
  fetcher_.fetch(exactLookupUrl(server_, *query), [this](const HttpOutcome& outcome) { onExactAnswer(outcome); });
}

void OnlineLyrics::onExactAnswer(const HttpOutcome& outcome) {
  OnlineAnswer answer = readExactAnswer(outcome);
  using Kind = OnlineAnswer::Kind;
  // Synced and Instrumental settle the matter, and after Failed no search is tried; NotFound and
  // PlainOnly go on to the search.
  if (answer.kind != Kind::NotFound && answer.kind != Kind::PlainOnly) return finish(answer);
  // Another release of the song, with a slightly different length, may have synced lyrics.
  plainSeen_ = answer.kind == Kind::PlainOnly;
  fetcher_.fetch(searchUrl(server_, asking_), [this](const HttpOutcome& next) { onSearchAnswer(next); });
}

void OnlineLyrics::onSearchAnswer(const HttpOutcome& outcome) {
  OnlineAnswer answer = readSearchAnswer(outcome, asking_.durationS);
  // Plain lyrics seen by the exact lookup still count when the search finds nothing. A failed
  // search stays Failed, so no note is written.
  if (answer.kind == OnlineAnswer::Kind::NotFound && plainSeen_) answer.kind = OnlineAnswer::Kind::PlainOnly;
  finish(answer);
}

void OnlineLyrics::finish(const OnlineAnswer& answer) {
  if (answer.kind == OnlineAnswer::Kind::Failed) {
    g_debug("no lyrics from %s for now: %s", server_.c_str(), answer.reason.c_str());
  } else {
    g_debug("%s answered about \"%s\": %s", server_.c_str(), asking_.title.c_str(),
            answer.kind == OnlineAnswer::Kind::Synced ? "synced lyrics" : "no synced lyrics");
    std::string error;
    // A folder that cannot be written would fail again for the next track, so the problem is
    // printed once and then kept quiet.
    if (!cache_.keep(asking_, answer, static_cast<std::int64_t>(wallS()), error) && !cacheProblemReported_) {
      std::fprintf(stderr, "glimmerpane-host: online lyrics are not kept in %s: %s\n", cache_.folder().c_str(),
                   error.c_str());
      cacheProblemReported_ = true;
    }
  }
  schedule_.finished(onlineKey(asking_), answer);
  // Called last, so a lookup started from the callback meets the updated cache and schedule, and
  // an idle request state in neither depends on it.
  onAnswer_(asking_);
}

std::unique_ptr<OnlineLyrics> makeOnlineLyrics(const Config& config, bool forced, const std::string& configPath,
                                               OnlineLyrics::Answered onAnswer) {
  if (!forced && !config.onlineLyrics) return nullptr;
  auto server = normalizedServer(config.lyricsServer);
  if (!server) {
    std::fprintf(stderr,
                 "glimmerpane-host: %s: \"lyricsServer\" should be an http:// or https:// address; "
                 "online lyrics are off\n",
                 configPath.c_str());
    return nullptr;
  }
  // Passes on the normalized address, not the configured text, because the URL builders append
  // paths that start with a slash.
  return std::make_unique<OnlineLyrics>(*server, OnlineCache(onlineCacheFolder()), std::move(onAnswer));
}

}  // namespace gp::host
