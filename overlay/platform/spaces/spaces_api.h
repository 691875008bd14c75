#pragma once
// The C interface of the window-server spaces library, shared by the library and its caller.
#include <cstddef>
#include <cstdint>

extern "C" {

// An immutable array of numbers (window numbers or space ids) handed across the library boundary.
struct SpacesNumberArray {
  const std::int64_t* values;
  std::size_t count;
};

using SLSMainConnectionIDFn = std::int32_t (*)();
using SLSSpaceCreateFn = std::int32_t (*)(std::int32_t connection, std::int32_t kind, std::int32_t options);
using SLSSpaceSetAbsoluteLevelFn = std::int32_t (*)(std::int32_t connection, std::int32_t space, std::int32_t level);
using SLSShowSpacesFn = std::int32_t (*)(std::int32_t connection, const SpacesNumberArray* spaces);
using SLSHideSpacesFn = std::int32_t (*)(std::int32_t connection, const SpacesNumberArray* spaces);
using SLSSpaceAddWindowsAndRemoveFromSpacesFn = std::int32_t (*)(std::int32_t connection, std::int32_t space,
                                                                 const SpacesNumberArray* windows,
                                                                 std::int32_t options);
using SLSSpaceDestroyFn = std::int32_t (*)(std::int32_t connection, std::int32_t space);
}

// The library's file name; it lies next to the executable.
inline constexpr const char* kSpacesLibraryName = "libwindowspaces.so";
