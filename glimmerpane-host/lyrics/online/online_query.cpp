/*
 * Turns a track into a query, and a query into the cache key and the two request URLs.
 * onlineQueryFor() decides whether a track can be asked about at all, and the key and URL builders
 * take its result without checking again. normalizedServer() vets the configured address
 * beforehand, so paths and parameters can simply be appended to it.
 */
#include "lyrics/online/online_query.h"

#include <cmath>

#include <glib.h>
#include <nlohmann/json.hpp>

namespace gp::host {

namespace {

// Everything but the unreserved characters is escaped, so a value cannot end the parameter early.
std::string escaped(const std::string& value) {
  gchar* text = g_uri_escape_string(value.c_str(), nullptr, FALSE);
  std::string result = text;
  g_free(text);
  return result;
}

void addParameter(std::string& url, const char* name, const std::string& value) {
  // Searching for '?' works because values are escaped and normalizedServer() refuses an address
  // with a query.
  url += url.find('?') == std::string::npos ? '?' : '&';
  url += name;
  url += '=';
  url += escaped(value);
}

}  // namespace

std::optional<OnlineQuery> onlineQueryFor(const Track& track) {
  // Rounds to whole seconds: 499 ms gives 0 and is refused, 500 ms gives 1. The negated comparison
  // below also refuses NaN.
  double seconds = std::round(track.durationMs / 1000.0);
  if (track.title.empty() || track.artist.empty() || !(seconds >= 1) || seconds > 24 * 3600) return std::nullopt;
  return OnlineQuery{track.title, track.artist, track.album, static_cast<std::int64_t>(seconds)};
}

// The duration is left out, so small differences in length share one key. Invalid UTF-8 is
// replaced, as dump() would otherwise throw.
std::string onlineKey(const OnlineQuery& query) {
  // A JSON array joins the three unambiguously.
  return nlohmann::json::array({query.title, query.artist, query.album})
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string exactLookupUrl(const std::string& server, const OnlineQuery& query) {
  std::string url = server + "/api/get";
  addParameter(url, "track_name", query.title);
  addParameter(url, "artist_name", query.artist);
  if (!query.album.empty()) addParameter(url, "album_name", query.album);
  addParameter(url, "duration", std::to_string(query.durationS));
  return url;
}

// Album and duration are not sent, so other releases can match; readSearchAnswer() then chooses by
// duration.
std::string searchUrl(const std::string& server, const OnlineQuery& query) {
  std::string url = server + "/api/search";
  addParameter(url, "track_name", query.title);
  addParameter(url, "artist_name", query.artist);
  return url;
}

std::optional<std::string> normalizedServer(const std::string& configured) {
  std::string server = configured;
  while (!server.empty() && server.back() == '/') server.pop_back();
  GUri* uri = g_uri_parse(server.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  std::string scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  bool usable = (scheme == "http" || scheme == "https") && host && *host && !g_uri_get_query(uri) &&
                !g_uri_get_fragment(uri) && !g_uri_get_userinfo(uri);
  // host points into uri, so everything read from it has to be settled before this.
  g_uri_unref(uri);
  if (!usable) return std::nullopt;
  return server;
}

}  // namespace gp::host
