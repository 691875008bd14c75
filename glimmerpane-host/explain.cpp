/*
 * Follows one track through the lyrics search and prints each step. A single main loop is run up
 * to twice: first until the poller delivers its snapshot, then, if a server request is under way,
 * until its answer arrives. Each callback quits the loop, so the code between the runs reads like
 * a plain sequence.
 */
#include "explain.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <glib.h>

#include "config/config.h"
#include "lyrics/lyrics_lookup.h"
#include "lyrics/offset_store.h"
#include "lyrics/online/online_lyrics.h"
#include "playing/snapshot_poller.h"

namespace gp::host {

int explain(const std::string& preload, const std::string& configPath, const std::string& home, bool onlineLyrics) {
  ConfigFile config = loadConfig(configPath);
  for (const auto& problem : config.problems) std::fprintf(stderr, "%s: %s\n", configPath.c_str(), problem.c_str());

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  std::optional<std::vector<PlayerRecord>> players;
  // A failed snapshot arrives as an empty optional, which is different from a list without
  // players; both end with status 2, but with different messages.
  SnapshotPoller poller(preload, [&](auto result, double) {
    players = std::move(result);
    g_main_loop_quit(loop);
  });
  poller.start();
  g_main_loop_run(loop);
  poller.stop();
  // The poller's child has ended: its result came in.

  // Each return below ends the loop with this.
  std::unique_ptr<GMainLoop, decltype(&g_main_loop_unref)> ownedLoop(loop, g_main_loop_unref);
  if (!players) {
    std::fprintf(stderr, "glimmerpane-host: the now-playing snapshot failed\n");
    return 2;
  }
  // The player the host would follow; with none playing, the first paused one.
  const PlayerRecord* chosen = choosePlayer(*players, std::nullopt);
  if (!chosen && !players->empty()) chosen = &players->front();
  if (!chosen) {
    std::printf("No player is there.\n");
    return 2;
  }
  const Track& track = chosen->track;
  std::printf("%s%s%s (%s)\n", track.artist.c_str(), track.artist.empty() ? "" : " - ", track.title.c_str(),
              track.player.c_str());
  std::printf("  url: %s\n", track.url.empty() ? "(none)" : track.url.c_str());

  // The order of adding matters: local files, then cached answers, then the server.
  LyricsLookup lookup;
  addLocalSources(lookup, config.config.lyricsDirectory, home);
  // The callback keeps the bare loop pointer. ownedLoop is declared earlier, so it is destroyed
  // after online.
  auto online =
      makeOnlineLyrics(config.config, onlineLyrics, configPath, [loop](const OnlineQuery&) { g_main_loop_quit(loop); });
  if (online) {
    lookup.add(online->cacheSource());
    lookup.add(online->serverSource());
  }
  LookupResult result = lookup.find(track);
  // With no request pending nothing would quit the loop, and running it would wait forever.
  if (online && !online->idle()) {
    // The server was asked: its answer (or its time-out) gives the last word.
    g_main_loop_run(loop);
    // The search is repeated from the start, so the steps printed below include the server's
    // outcome.
    result = lookup.find(track);
  }
  for (const auto& step : result.steps) {
    std::printf("  %-8s %s: %s\n", step.used ? "used" : "not used", step.place.c_str(), step.outcome.c_str());
  }
  if (!result.found) {
    std::printf("No lyrics found.\n");
    return 1;
  }
  // Safe to read found here, as the return above took the empty case. The sign is always printed,
  // so 250 shows as +250 ms.
  double offset = OffsetStore(offsetStorePath()).get(result.found->sourceKey);
  std::printf("Lyrics from %s, offset %+.0f ms.\n", result.found->sourceKey.c_str(), offset);
  return 0;
}

}  // namespace gp::host
