#define G_LOG_DOMAIN "glimmerpane-host"
#include "lyrics/online/online_lyrics.h"

#include <cstdio>

#include <glib.h>

#include "lyrics/lyrics_lookup.h"

namespace gp::host {

namespace {

double wallS() { return static_cast<double>(g_get_real_time()) / 1e6; }

}  // namespace

std::string onlineUserAgent() {
  std::string agent = std::string("glimmerpane-host/") + GP_HOST_VERSION;
  std::string address = GP_HOST_HOMEPAGE;
  if (!address.empty()) agent += " (+" + address + ")";
  return agent;
}

OnlineLyrics::OnlineLyrics(std::string server, OnlineCache cache, Answered onAnswer)
    : server_(std::move(server)),
      cache_(std::move(cache)),
      onAnswer_(std::move(onAnswer)),
      fetcher_(onlineUserAgent()) {}

std::optional<Lyrics> OnlineLyrics::cached(const Track& track) const {
  auto query = onlineQueryFor(track);
  if (!query) return std::nullopt;
  return readLrcFile(cache_.lyricsPath(*query));
}

void OnlineLyrics::want(const Track& track) {
  auto query = onlineQueryFor(track);
  if (!query || fetcher_.busy()) return;
  std::string key = onlineKey(*query);
  double now = wallS();
  if (schedule_.status(key, cache_.remembered(*query), now).kind != OnlineStatus::Kind::Ask) return;
  schedule_.asked(key, now);
  asking_ = *query;
  plainSeen_ = false;
  g_debug("asking %s for lyrics of \"%s\" by \"%s\"", server_.c_str(), query->title.c_str(), query->artist.c_str());
  fetcher_.fetch(exactLookupUrl(server_, *query), [this](const HttpOutcome& outcome) { onExactAnswer(outcome); });
}

void OnlineLyrics::onExactAnswer(const HttpOutcome& outcome) {
  OnlineAnswer answer = readExactAnswer(outcome);
  using Kind = OnlineAnswer::Kind;
  if (answer.kind != Kind::NotFound && answer.kind != Kind::PlainOnly) return finish(answer);
  // Another release of the song, with a slightly different length, may have synced lyrics.
  plainSeen_ = answer.kind == Kind::PlainOnly;
  fetcher_.fetch(searchUrl(server_, asking_), [this](const HttpOutcome& next) { onSearchAnswer(next); });
}

void OnlineLyrics::onSearchAnswer(const HttpOutcome& outcome) {
  OnlineAnswer answer = readSearchAnswer(outcome, asking_.durationS);
  if (answer.kind == OnlineAnswer::Kind::NotFound && plainSeen_) answer.kind = OnlineAnswer::Kind::PlainOnly;
  finish(answer);
}

void OnlineLyrics::finish(const OnlineAnswer& answer) {
  if (answer.kind == OnlineAnswer::Kind::Failed) {
    g_debug("no lyrics from %s for now: %s", server_.c_str(), answer.reason.c_str());
  } else {
    std::string error;
    if (!cache_.keep(asking_, answer, static_cast<std::int64_t>(wallS()), error) && !cacheProblemReported_) {
      std::fprintf(stderr, "glimmerpane-host: online lyrics are not kept in %s: %s\n", cache_.folder().c_str(),
                   error.c_str());
      cacheProblemReported_ = true;
    }
  }
  schedule_.finished(onlineKey(asking_), answer);
  onAnswer_(asking_);
}

std::string OnlineLyrics::explain(const Track& track) const {
  auto query = onlineQueryFor(track);
  if (!query) return "online: not asked, the player gives no artist or no length for the track";
  std::string path = cache_.lyricsPath(*query);
  if (readLrcFile(path)) return "online: found earlier, kept in " + path;
  auto status = schedule_.status(onlineKey(*query), cache_.remembered(*query), wallS());
  return "online: " + describeOnlineStatus(status, server_);
}

}  // namespace gp::host
