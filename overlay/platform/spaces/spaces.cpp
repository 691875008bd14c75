// The window-server spaces library: the seven functions of spaces_api.h over the spaces
// of this process. On X11 the windows of a shown space stay above every other window.
#include <cstdint>
#include <vector>

#include "platform/spaces/space_registry.h"
#include "platform/spaces/spaces_api.h"
#include "platform/spaces/window_stack_keeper.h"

#define GP_SPACES_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr std::int32_t kMainConnection = 1;
constexpr std::int32_t kSuccess = 0;
constexpr std::int32_t kFailure = 1000;  // any non-zero status means failure to the caller

gp::spaces::SpaceRegistry& registry() {
  static gp::spaces::WindowStackKeeper keeper;  // made first, so ended after the registry
  static gp::spaces::SpaceRegistry instance(
      [](std::vector<std::uint64_t> windows) { keeper.keepOnTop(std::move(windows)); });
  return instance;
}

std::int32_t status(bool ok) { return ok ? kSuccess : kFailure; }

bool valid(const SpacesNumberArray* array) { return array && (array->count == 0 || array->values); }

// Applies `step` to every space of the array; fails if the array or any space is unknown.
template <typename Step>
std::int32_t forEachSpace(std::int32_t connection, const SpacesNumberArray* spaces, Step step) {
  if (connection != kMainConnection || !valid(spaces)) return kFailure;
  for (std::size_t i = 0; i < spaces->count; ++i) {
    if (!registry().exists(static_cast<std::int32_t>(spaces->values[i]))) return kFailure;
  }
  for (std::size_t i = 0; i < spaces->count; ++i) step(static_cast<std::int32_t>(spaces->values[i]));
  return kSuccess;
}

}  // namespace

GP_SPACES_EXPORT std::int32_t SLSMainConnectionID() { return kMainConnection; }

GP_SPACES_EXPORT std::int32_t SLSSpaceCreate(std::int32_t connection, std::int32_t, std::int32_t) {
  if (connection != kMainConnection) return 0;
  return registry().create();
}

GP_SPACES_EXPORT std::int32_t SLSSpaceSetAbsoluteLevel(std::int32_t connection, std::int32_t space,
                                                       std::int32_t level) {
  return status(connection == kMainConnection && registry().setLevel(space, level));
}

GP_SPACES_EXPORT std::int32_t SLSSpaceAddWindowsAndRemoveFromSpaces(std::int32_t connection, std::int32_t space,
                                                                    const SpacesNumberArray* windows, std::int32_t) {
  if (connection != kMainConnection || !valid(windows)) return kFailure;
  std::vector<std::uint64_t> ids;
  for (std::size_t i = 0; i < windows->count; ++i) {
    // Window ids are unsigned; a negative number names no window.
    if (windows->values[i] <= 0) return kFailure;
    ids.push_back(static_cast<std::uint64_t>(windows->values[i]));
  }
  return status(registry().addWindows(space, ids));
}

GP_SPACES_EXPORT std::int32_t SLSShowSpaces(std::int32_t connection, const SpacesNumberArray* spaces) {
  return forEachSpace(connection, spaces, [](std::int32_t space) { registry().setShown(space, true); });
}

GP_SPACES_EXPORT std::int32_t SLSHideSpaces(std::int32_t connection, const SpacesNumberArray* spaces) {
  return forEachSpace(connection, spaces, [](std::int32_t space) { registry().setShown(space, false); });
}

GP_SPACES_EXPORT std::int32_t SLSSpaceDestroy(std::int32_t connection, std::int32_t space) {
  return status(connection == kMainConnection && registry().destroy(space));
}
