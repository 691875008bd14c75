#pragma once
#include <string>
#include <string_view>

namespace gp {

// The absolute path of `fileName` in the folder that holds the running executable, as the
// kernel names it through `selfLink`; empty when that cannot be read. There is no fallback: a
// library is only ever loaded from beside the executable, never from the current folder.
std::string pathBesideExecutable(std::string_view fileName, const char* selfLink = "/proc/self/exe");

}  // namespace gp
