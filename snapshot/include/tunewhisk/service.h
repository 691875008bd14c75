// The boundary between tunewhisk and a now-playing service library.
//
// A service library is a shared library loaded by absolute path with global
// symbols; the run finds its functions by name with dlsym(RTLD_DEFAULT, ...).
// Everything that crosses the boundary is one of the small value types below,
// compiled inline into both sides from this one header.
#pragma once

#include <glib.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tunewhisk {

struct Value;

// An ordered list of values.
using List = std::vector<Value>;
// A string-keyed dictionary of values.
using Dictionary = std::map<std::string, Value, std::less<>>;

// A point in time: seconds since 1970-01-01 00:00 UTC.
struct Date {
  double secondsSince1970 = 0;
};

// A loosely typed value: none, text (UTF-8), number, date, list or dictionary.
// Service objects (clients, players, player paths) are dictionaries whose
// entries are their properties.
struct Value {
  std::variant<std::monostate, std::string, double, Date, List, Dictionary> data;

  Value() = default;
  Value(std::string text) : data(std::move(text)) {}
  Value(const char* text) : data(std::string(text)) {}
  Value(double number) : data(number) {}
  Value(Date date) : data(date) {}
  Value(List list) : data(std::move(list)) {}
  Value(Dictionary dictionary) : data(std::move(dictionary)) {}

  bool isNone() const { return std::holds_alternative<std::monostate>(data); }
  const std::string* text() const { return std::get_if<std::string>(&data); }
  const double* number() const { return std::get_if<double>(&data); }
  const Date* date() const { return std::get_if<Date>(&data); }
  const List* list() const { return std::get_if<List>(&data); }
  const Dictionary* dictionary() const { return std::get_if<Dictionary>(&data); }

  // The entry under key when this is a dictionary that has it, else none.
  const Value& operator[](std::string_view key) const {
    static const Value none;
    const Dictionary* entries = dictionary();
    if (entries == nullptr) return none;
    auto found = entries->find(key);
    return found == entries->end() ? none : found->second;
  }
};

// The keys of a player's now-playing information.
namespace infoKey {
inline constexpr const char* title = "kMRMediaRemoteNowPlayingInfoTitle";
inline constexpr const char* artist = "kMRMediaRemoteNowPlayingInfoArtist";
inline constexpr const char* album = "kMRMediaRemoteNowPlayingInfoAlbum";
inline constexpr const char* contentItemIdentifier = "kMRMediaRemoteNowPlayingInfoContentItemIdentifier";
inline constexpr const char* duration = "kMRMediaRemoteNowPlayingInfoDuration";
inline constexpr const char* elapsedTime = "kMRMediaRemoteNowPlayingInfoElapsedTime";
inline constexpr const char* playbackRate = "kMRMediaRemoteNowPlayingInfoPlaybackRate";
inline constexpr const char* timestamp = "kMRMediaRemoteNowPlayingInfoTimestamp";
}  // namespace infoKey

}  // namespace tunewhisk

namespace tunewhisk {

// The snapshot asks the first 32 clients of the list and no others; a
// service need not list more.
inline constexpr std::size_t clientLimit = 32;

}  // namespace tunewhisk

namespace tunewhisk::budget {

// The time budget of one snapshot, counted from the client-list request (the
// run arms its deadline just before making it). The run writes what has come
// in by answersDueMs, leaving the rest of totalMs to write and end the
// process. A service delivers its client list by clientsDueMs, so that the
// run still has time to ask the listed clients for their info.
inline constexpr guint clientsDueMs = 1800;
inline constexpr guint answersDueMs = 1900;
inline constexpr guint totalMs = 2000;

}  // namespace tunewhisk::budget

// Marks a service library's entry points, built with hidden visibility.
#define TW_EXPORT __attribute__((visibility("default")))

extern "C" {

// Receives one answer of the service. The value lives only for the call;
// the handler copies what it keeps. It is never null (none is a Value).
typedef void (*TwHandler)(const tunewhisk::Value* value, void* userData);

// Every request names the main context ("queue") on which its handler runs,
// exactly once, and never inside the request call itself.

// Answers with the list of clients (or with something else when there is no
// service to ask).
typedef void (*TwGetClients)(GMainContext* queue, TwHandler handler, void* userData);
#define TW_GET_CLIENTS "MRMediaRemoteGetNowPlayingClients"

// Answers with the client's player, or none. `reserved` is always null.
typedef void (*TwGetPlayerForClient)(const tunewhisk::Value* client, const void* reserved, GMainContext* queue,
                                     TwHandler handler, void* userData);
#define TW_GET_PLAYER_FOR_CLIENT "MRMediaRemoteGetNowPlayingPlayerForClient"

// Answers with the now-playing information of the player at `playerPath`: a
// dictionary under the kMRMediaRemoteNowPlayingInfo* keys, or anything else
// when there is none. `reserved` is always null.
typedef void (*TwGetInfoForPlayer)(const tunewhisk::Value* playerPath, const void* reserved, GMainContext* queue,
                                   TwHandler handler, void* userData);
#define TW_GET_INFO_FOR_PLAYER "MRMediaRemoteGetNowPlayingInfoForPlayer"

// The player-path factory, looked up under the name of the player-path class
// ("MRPlayerPath") plus "Create". Writes the path for (origin, client, player)
// into *path, or none when no path can be made. Synchronous.
typedef void (*TwMakePlayerPath)(const tunewhisk::Value* origin, const tunewhisk::Value* client,
                                 const tunewhisk::Value* player, tunewhisk::Value* path);
#define TW_MAKE_PLAYER_PATH "MRPlayerPathCreate"

}  // extern "C"
