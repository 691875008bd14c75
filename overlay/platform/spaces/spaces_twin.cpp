// A twin of the spaces library for the tests: every function records its call in a journal and
// returns a result the test chose. Built once in full and once without each of the seven names
// (TWIN_OMIT_<name>). Plain C data only, so that the twin unloads when its last handle closes.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/spaces/spaces_api.h"
#include "platform/spaces/spaces_twin.h"

// C linkage keeps the names unmangled for dlsym, and default visibility exports them even in a
// build that hides symbols.
#define TWIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A name's position here is its index in results. The list stays complete when a function is
// omitted from the build, so setting a result for an omitted name is harmless.
const char* const kNames[] = {"SLSMainConnectionID", "SLSSpaceCreate", "SLSSpaceSetAbsoluteLevel",
                              "SLSShowSpaces",       "SLSHideSpaces",  "SLSSpaceAddWindowsAndRemoveFromSpaces",
                              "SLSSpaceDestroy"};
constexpr int kNameCount = sizeof kNames / sizeof kNames[0];

std::int32_t results[kNameCount];
char journal[8192];
// Length without the terminating zero, thus also the place where the next entry starts.
std::size_t journalLength = 0;

int indexOf(const char* name) {
  for (int i = 0; i < kNameCount; ++i) {
    if (std::strcmp(kNames[i], name) == 0) return i;
  }
  return -1;
}

// The name must be one from kNames: indexOf answers -1 for others and nothing here checks for
// that.
std::int32_t resultOf(const char* name) { return results[indexOf(name)]; }

void record(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends one formatted call to the journal. A full journal cuts the text short instead of writing
// past the end.
void record(const char* format, ...) {
  // The space overwrites the old terminator, so it is added only if a byte remains for a new one;
  // vsnprintf then writes that terminator.
  if (journalLength > 0 && journalLength + 1 < sizeof journal) journal[journalLength++] = ' ';
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(journal + journalLength, sizeof journal - journalLength, format, args);
  va_end(args);
  // vsnprintf returns the length the text would have had. With 10 bytes left and a call of 25
  // characters it returns 25 but stores 9, so the real length is measured instead.
  if (n > 0) journalLength = std::strlen(journal);
}

// "[a,b]" of an array, "null" for none.
const char* describe(const SpacesNumberArray* array, char* out, std::size_t size) {
  if (!array) return "null";
  std::size_t used = 0;
  used += static_cast<std::size_t>(std::snprintf(out, size, "["));
  // snprintf can push used past size when the text is cut. Testing used < size ends the loop then
  // and keeps size - used from wrapping around. For 7 and 8, used goes 1, 2, 4 and the result is
  // "[7,8]".
  for (std::size_t i = 0; i < array->count && used < size; ++i) {
    used += static_cast<std::size_t>(
        std::snprintf(out + used, size - used, i ? ",%lld" : "%lld", static_cast<long long>(array->values[i])));
  }
  // Text that filled the buffer stays without its closing bracket, which shows in the journal that
  // it was cut.
  if (used < size) std::snprintf(out + used, size - used, "]");
  return out;
}

// Zeroes every status first, then puts back the two results that are ids and not statuses.
void reset() {
  for (int i = 0; i < kNameCount; ++i) results[i] = 0;
  results[indexOf("SLSMainConnectionID")] = kTwinConnection;
  results[indexOf("SLSSpaceCreate")] = kTwinSpace;
  journal[0] = '\0';
  journalLength = 0;
}

// Its initialiser runs reset while the library loads, so the defaults hold before a test calls any
// function. A twin that was unloaded and loaded again starts afresh in the same way.
[[maybe_unused]] const bool initialised = (reset(), true);

}  // namespace

TWIN_EXPORT void spacesTwinReset() { reset(); }

TWIN_EXPORT void spacesTwinSetResult(const char* function, std::int32_t result) {
  int i = indexOf(function);
  // Unknown names are ignored, so a misspelt one leaves all results as they were.
  if (i >= 0) results[i] = result;
}

// Points at the live buffer: later calls extend the text and a reset empties it. Copy it to keep
// it, above all before the twin is unloaded.
TWIN_EXPORT const char* spacesTwinJournal() { return journal; }

#ifndef TWIN_OMIT_SLSMainConnectionID
TWIN_EXPORT std::int32_t SLSMainConnectionID() {
  // Records before answering, a pattern the other six functions share, so a call appears in the
  // journal even when its chosen result means failure.
  record("SLSMainConnectionID()");
  return resultOf("SLSMainConnectionID");
}
#endif

#ifndef TWIN_OMIT_SLSSpaceCreate
TWIN_EXPORT std::int32_t SLSSpaceCreate(std::int32_t connection, std::int32_t kind, std::int32_t options) {
  record("SLSSpaceCreate(%d,%d,%d)", connection, kind, options);
  return resultOf("SLSSpaceCreate");
}
#endif

#ifndef TWIN_OMIT_SLSSpaceSetAbsoluteLevel
TWIN_EXPORT std::int32_t SLSSpaceSetAbsoluteLevel(std::int32_t connection, std::int32_t space, std::int32_t level) {
  record("SLSSpaceSetAbsoluteLevel(%d,%d,%d)", connection, space, level);
  return resultOf("SLSSpaceSetAbsoluteLevel");
}
#endif

#ifndef TWIN_OMIT_SLSShowSpaces
TWIN_EXPORT std::int32_t SLSShowSpaces(std::int32_t connection, const SpacesNumberArray* spaces) {
  char text[256];
  // The array is turned into text during the call, so the journal keeps no pointer to the caller's
  // numbers or to this local buffer.
  record("SLSShowSpaces(%d,%s)", connection, describe(spaces, text, sizeof text));
  return resultOf("SLSShowSpaces");
}
#endif

#ifndef TWIN_OMIT_SLSHideSpaces
TWIN_EXPORT std::int32_t SLSHideSpaces(std::int32_t connection, const SpacesNumberArray* spaces) {
  char text[256];
  record("SLSHideSpaces(%d,%s)", connection, describe(spaces, text, sizeof text));
  return resultOf("SLSHideSpaces");
}
#endif

#ifndef TWIN_OMIT_SLSSpaceAddWindowsAndRemoveFromSpaces
TWIN_EXPORT std::int32_t SLSSpaceAddWindowsAndRemoveFromSpaces(std::int32_t connection, std::int32_t space,
                                                               const SpacesNumberArray* windows, std::int32_t options) {
  char text[256];
  // The window list is written third, as in the signature; windows 7 and 8 give "(41,5,[7,8],0)"
  // for connection 41, space 5 and options 0.
  record("SLSSpaceAddWindowsAndRemoveFromSpaces(%d,%d,%s,%d)", connection, space, describe(windows, text, sizeof text),
         options);
  return resultOf("SLSSpaceAddWindowsAndRemoveFromSpaces");
}
#endif

#ifndef TWIN_OMIT_SLSSpaceDestroy
TWIN_EXPORT std::int32_t SLSSpaceDestroy(std::int32_t connection, std::int32_t space) {
  // Arguments are logged unchecked, so a wrong connection or space shows up in the journal rather
  // than being refused.
  record("SLSSpaceDestroy(%d,%d)", connection, space);
  return resultOf("SLSSpaceDestroy");
}
#endif
