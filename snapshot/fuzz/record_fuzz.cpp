// Record building from service values: whatever the service hands over,
// makeRecord and serialise never crash, and what they write is valid JSON
// with texts cut to 8192 UTF-16 units and numbers that are not negative.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "info.h"
#include "record.h"
#include "values.h"

using namespace tunewhisk;

namespace {

// Picked about half the time by anyDictionary, since random strings would hardly ever spell out
// one of these.
const char* const keys[] = {
    infoKey::title,     infoKey::artist,      infoKey::album,        infoKey::contentItemIdentifier,
    infoKey::duration,  infoKey::elapsedTime, infoKey::playbackRate, infoKey::timestamp,
    "bundleIdentifier", "displayName",
};

Value anyValue(FuzzedDataProvider& data, int depth);

Dictionary anyDictionary(FuzzedDataProvider& data, int depth) {
  Dictionary dictionary;
  std::size_t count = data.ConsumeIntegralInRange<std::size_t>(0, 12);
  // Stops early once the input is used up. A repeated key overwrites its value, so the result may
  // hold fewer than count entries.
  for (std::size_t i = 0; i < count && data.remaining_bytes() > 0; ++i) {
    std::string key = data.ConsumeBool() ? data.PickValueInArray(keys) : data.ConsumeRandomLengthString(16);
    dictionary[key] = anyValue(data, depth + 1);
  }
  return dictionary;
}

Value anyValue(FuzzedDataProvider& data, int depth) {
  // Past depth 3 just the leaf cases 0 to 3 can be drawn, which bounds the recursion: the client's
  // entries start at depth 1, so values at depth 4 hold nothing further.
  switch (data.ConsumeIntegralInRange(0, depth > 3 ? 3 : 5)) {
    case 0: return Value();
    case 1: return Value(data.ConsumeRandomLengthString(20000));  // any bytes, not only UTF-8
    case 2: return Value(data.ConsumeFloatingPoint<double>());
    case 3: return Value(Date{data.ConsumeFloatingPoint<double>()});
    case 4: {
      List list;
      std::size_t count = data.ConsumeIntegralInRange<std::size_t>(0, 4);
      for (std::size_t i = 0; i < count; ++i) list.push_back(anyValue(data, depth + 1));
      return Value(std::move(list));
    }
    default: return Value(anyDictionary(data, depth));
  }
}

// Now-playing info as an MPRIS player could send it: any a{sv}.
Value infoFromPlayerBytes(FuzzedDataProvider& data, double now) {
  std::string bytes = data.ConsumeRemainingBytesAsString();
  // The variant points into bytes without copying them, so bytes must outlive it. FALSE makes GLib
  // check the data as it is read instead of assuming it is in normal form.
  GVariant* properties = g_variant_ref_sink(
      g_variant_new_from_data(G_VARIANT_TYPE_VARDICT, bytes.data(), bytes.size(), FALSE, nullptr, nullptr));
  Value info = mpris::infoFromProperties(properties, now);
  g_variant_unref(properties);
  return info;
}

void check(bool condition) {
  if (!condition) std::abort();
}

// A character beyond U+FFFF counts as two units. The conversion returns null for invalid UTF-8, so
// this checks the encoding as well as the length.
std::size_t utf16Length(const std::string& text) {
  glong units = 0;
  gunichar2* wide = g_utf8_to_utf16(text.c_str(), static_cast<glong>(text.size()), nullptr, &units, nullptr);
  check(wide != nullptr);
  g_free(wide);
  return static_cast<std::size_t>(units);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  double now = data.ConsumeFloatingPoint<double>();
  bool fromPlayer = data.ConsumeBool();
  // Built before info, because infoFromPlayerBytes consumes all the input that remains.
  Value client(anyDictionary(data, 0));
  Value info = fromPlayer ? infoFromPlayerBytes(data, now) : anyValue(data, 0);

  std::optional<PlayerRecord> record = makeRecord(client, info, now);
  if (!record) return 0;
  check(record->durationMs >= 0 && record->positionMs >= 0 && record->rate >= 0);
  for (const std::string* text :
       {&record->bundleIdentifier, &record->name, &record->title, &record->artist, &record->album, &record->url}) {
    check(utf16Length(*text) <= maxTextUnits);
  }
  std::optional<std::string> json = serialise({*record});
  if (json) {
    // Malformed JSON makes parse throw, and the uncaught exception ends the run as a failure.
    // Comparing the title shows that escaping loses nothing.
    auto parsed = nlohmann::json::parse(*json);
    check(parsed.size() == 1 && parsed[0]["title"] == record->title);
  }
  return 0;
}
