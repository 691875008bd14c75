#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "config/config.h"
#include "lyrics/lyrics_source.h"
#include "lyrics/online/ask_schedule.h"
#include "lyrics/online/http_fetch.h"
#include "lyrics/online/online_cache.h"
#include "lyrics/online/online_query.h"
#include "playing/track.h"

namespace gp::host {

// The last sources of lyrics: what a lyrics server speaking LRCLIB's API answered earlier (the
// cache), then the server itself, asked about tracks that have no lyrics on this machine.
// `/api/get` first, then `/api/search`; answers are kept in the cache, so each track is asked
// once (a week later again when nothing was found). Everything runs on the main loop, one request
// at a time; failures never reach the user, they only delay the next try.
class OnlineLyrics {
 public:
  // `onAnswer` is called, from the main loop, once a request about `query` has ended.
  using Answered = std::function<void(const OnlineQuery& query)>;

  OnlineLyrics(std::string server, OnlineCache cache, Answered onAnswer);

  // The two sources for a LyricsLookup, in this order; this object must outlive them.
  std::unique_ptr<LyricsSource> cacheSource();
  std::unique_ptr<LyricsSource> serverSource();

  // Asks the server about a track without lyrics, unless it was asked lately, an answer without
  // lyrics is remembered, or a request (about any track) runs.
  void want(const Track& track);

  // Ends a running request; idle() turns true once it has ended.
  void cancel() { fetcher_.cancel(); }
  bool idle() const { return !fetcher_.busy(); }

  // The cache's step: the kept lyrics, read like any lyrics file, or the kept answer without them.
  std::optional<FoundLyrics> findCached(const Track& track, LookupResult& result);
  // The server's step: where asking about the track stands; asks when it may.
  void askStep(const Track& track, LookupResult& result);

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

// Online lyrics when the configuration or `forced` (the command line) turns them on and the
// configured server is usable; otherwise none (an unusable server is said on stderr).
std::unique_ptr<OnlineLyrics> makeOnlineLyrics(const Config& config, bool forced, const std::string& configPath,
                                               OnlineLyrics::Answered onAnswer);

// "glimmerpane-host/VERSION (+ADDRESS)", as LRCLIB asks of its clients.
std::string onlineUserAgent();

}  // namespace gp::host
