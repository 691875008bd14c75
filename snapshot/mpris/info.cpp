/*
 * Turns the property dictionaries a player returns into the service's values. lookUp takes a
 * reference out of a dictionary, an Owned releases it when the function ends, and textOf, namesOf
 * or numberOf convert it to an optional that is empty for a missing or wrongly typed property. put
 * then leaves that key out, so one bad property does not spoil the rest. Both public functions
 * only borrow the dictionary they are given.
 */
#include "info.h"

#include <optional>
#include <string>

namespace tunewhisk::mpris {

namespace {

constexpr double microsecondsPerSecond = 1e6;

// Owns a GVariant for the length of a scope.
struct Owned {
  GVariant* variant;
  explicit Owned(GVariant* owned) : variant(owned) {}
  // A copy would release the same reference twice.
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() {
    if (variant != nullptr) g_variant_unref(variant);
  }
};

std::optional<std::string> textOf(GVariant* value) {
  if (value == nullptr) return std::nullopt;
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) || g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)) {
    return std::string(g_variant_get_string(value, nullptr));
  }
  return std::nullopt;
}

// A string, or a list of strings joined with ", " (xesam:artist is a list).
std::optional<std::string> namesOf(GVariant* value) {
  if (value == nullptr || !g_variant_is_of_type(value, G_VARIANT_TYPE_STRING_ARRAY)) {
    return textOf(value);
  }
  // Only the pointer array is allocated here and the strings still belong to value, hence g_free
  // and not g_strfreev. An empty list joins to an empty string, which counts as a text.
  const gchar** names = g_variant_get_strv(value, nullptr);
  gchar* joined = g_strjoinv(", ", const_cast<gchar**>(names));
  std::string result = joined;
  g_free(joined);
  g_free(names);
  return result;
}

// Players disagree on the integer type of lengths and positions.
std::optional<double> numberOf(GVariant* value) {
  if (value == nullptr) return std::nullopt;
  switch (g_variant_classify(value)) {
    // A double holds whole numbers exactly up to 2^53, which in microseconds is about 285 years.
    case G_VARIANT_CLASS_INT64: return static_cast<double>(g_variant_get_int64(value));
    case G_VARIANT_CLASS_UINT64: return static_cast<double>(g_variant_get_uint64(value));
    case G_VARIANT_CLASS_INT32: return g_variant_get_int32(value);
    case G_VARIANT_CLASS_UINT32: return g_variant_get_uint32(value);
    case G_VARIANT_CLASS_DOUBLE: return g_variant_get_double(value);
    default: return std::nullopt;
  }
}

// Returns a new reference without the variant wrapped around it, or null when the key is absent. A
// null or wrongly typed dictionary also gives null, so lookups inside a missing Metadata need no
// check.
GVariant* lookUp(GVariant* dictionary, const char* key) {
  if (dictionary == nullptr || !g_variant_is_of_type(dictionary, G_VARIANT_TYPE_VARDICT)) {
    return nullptr;
  }
  return g_variant_lookup_value(dictionary, key, nullptr);
}

void put(Dictionary& info, const char* key, std::optional<std::string> text) {
  if (text) info[key] = Value(std::move(*text));
}

void put(Dictionary& info, const char* key, std::optional<double> number) {
  if (number) info[key] = Value(*number);
}

// Players keep their Rate while paused; only a playing player moves. A
// playing player without a Rate plays at normal speed; one whose Rate is not
// a number gives no speed to go by.
double playbackRate(const std::optional<std::string>& status, GVariant* rate) {
  // A missing status compares unequal too, so it counts as not playing.
  if (status != "Playing") return 0;
  if (rate == nullptr) return 1;
  return numberOf(rate).value_or(0);
}

std::optional<double> seconds(std::optional<double> microseconds) {
  if (!microseconds) return std::nullopt;
  return *microseconds / microsecondsPerSecond;
}

}  // namespace

Value clientFromProperties(std::string_view busName, std::string_view owner, GVariant* properties,
                           std::uint32_t processId) {
  Owned desktopEntry(lookUp(properties, "DesktopEntry"));
  Owned identity(lookUp(properties, "Identity"));
  std::optional<std::string> bundle = textOf(desktopEntry.variant);
  // An empty DesktopEntry is treated like a missing one: org.mpris.MediaPlayer2.mpv.instance9 then
  // gives mpv.instance9, and a name without the prefix is kept whole.
  if (!bundle || bundle->empty()) {
    std::string_view suffix = busName;
    if (suffix.starts_with(mprisPrefix)) suffix.remove_prefix(mprisPrefix.size());
    bundle = std::string(suffix);
  }
  Dictionary client{{"bundleIdentifier", Value(std::move(*bundle))},
                    {"busName", Value(std::string(busName))},
                    {"owner", Value(std::string(owner))}};
  put(client, "displayName", textOf(identity.variant));
  if (processId != 0) client["processIdentifier"] = Value(static_cast<double>(processId));
  return Value(std::move(client));
}

Value infoFromProperties(GVariant* properties, double nowSeconds) {
  Owned metadata(lookUp(properties, "Metadata"));
  Owned title(lookUp(metadata.variant, "xesam:title"));
  Owned artist(lookUp(metadata.variant, "xesam:artist"));
  Owned album(lookUp(metadata.variant, "xesam:album"));
  Owned url(lookUp(metadata.variant, "xesam:url"));
  Owned trackId(lookUp(metadata.variant, "mpris:trackid"));
  Owned length(lookUp(metadata.variant, "mpris:length"));
  Owned position(lookUp(properties, "Position"));
  Owned rate(lookUp(properties, "Rate"));
  Owned status(lookUp(properties, "PlaybackStatus"));

  Dictionary info;
  put(info, infoKey::title, textOf(title.variant));
  put(info, infoKey::artist, namesOf(artist.variant));
  put(info, infoKey::album, textOf(album.variant));
  std::optional<std::string> location = textOf(url.variant);
  // An empty URL falls back to the track id, usually an object path, which textOf accepts as well.
  // With neither, the key is left out.
  put(info, infoKey::contentItemIdentifier, location && !location->empty() ? location : textOf(trackId.variant));
  put(info, infoKey::duration, seconds(numberOf(length.variant)));
  put(info, infoKey::elapsedTime, seconds(numberOf(position.variant)));
  // The rate and the timestamp are set even when every property is missing. The position holds
  // only for the moment it was read: 2.5 s at rate 1.5 means 17.5 s ten seconds later.
  info[infoKey::playbackRate] = Value(playbackRate(textOf(status.variant), rate.variant));
  info[infoKey::timestamp] = Value(Date{nowSeconds});
  return Value(std::move(info));
}

}  // namespace tunewhisk::mpris
