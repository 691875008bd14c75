#pragma once
#include <functional>
#include <optional>
#include <string>

#include "lyrics/lrc.h"
#include "lyrics/online/ask_schedule.h"
#include "lyrics/online/http_fetch.h"
#include "lyrics/online/online_cache.h"
#include "lyrics/online/online_query.h"
#include "playing/track.h"

namespace gp::host {

// The last source of lyrics: a lyrics server speaking LRCLIB's API, asked about tracks that have
// none on this machine. `/api/get` first, then `/api/search`; answers are kept in the cache, so
// each track is asked once (a week later again when nothing was found). Everything runs on the
// main loop, one request at a time; failures never reach the user, they only delay the next try.
class OnlineLyrics {
 public:
  // `onAnswer` is called, from the main loop, once an answer about `query` has been kept.
  using Answered = std::function<void(const OnlineQuery& query)>;

  OnlineLyrics(std::string server, OnlineCache cache, Answered onAnswer);

  // The track's lyrics from the cache, read like a local LRC file; the server is not asked.
  std::optional<Lyrics> cached(const Track& track) const;
  // Asks the server about a track without lyrics, unless it was asked lately, an answer without
  // lyrics is remembered, or a request (about any track) runs.
  void want(const Track& track);
  // One line on where the online step stands for the track, for `--explain`.
  std::string explain(const Track& track) const;

  // Ends a running request; idle() turns true once it has ended.
  void cancel() { fetcher_.cancel(); }
  bool idle() const { return !fetcher_.busy(); }

 private:
  void onExactAnswer(const HttpOutcome& outcome);
  void onSearchAnswer(const HttpOutcome& outcome);
  void finish(const OnlineAnswer& answer);

  std::string server_;
  OnlineCache cache_;
  Answered onAnswer_;
  AskSchedule schedule_;
  HttpFetcher fetcher_;
  OnlineQuery asking_;  // while a request runs
  bool plainSeen_ = false;
  bool cacheProblemReported_ = false;
};

// "glimmerpane-host/VERSION (+ADDRESS)", as LRCLIB asks of its clients.
std::string onlineUserAgent();

}  // namespace gp::host
