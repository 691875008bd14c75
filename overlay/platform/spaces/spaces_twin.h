#pragma once
// Control functions of the spaces library's fault-injecting twin, found by the tests with dlsym.
#include <cstdint>

extern "C" {
// Forgets every result set and every call made.
using SpacesTwinResetFn = void (*)();
// From now on `function` returns `result` (a connection id, a space id or a status).
using SpacesTwinSetResultFn = void (*)(const char* function, std::int32_t result);
// Every call made since the last reset, in order, as "Name(arg,arg,[array])" separated by spaces.
using SpacesTwinJournalFn = const char* (*)();
}

// Defaults: connection 41, new space 5, every status 0.
inline constexpr std::int32_t kTwinConnection = 41;
inline constexpr std::int32_t kTwinSpace = 5;
