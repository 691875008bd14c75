#pragma once
#include <string>
#include <string_view>

namespace gp {

// The absolute path of `relativePath` from the folder that holds the running executable, as the
// kernel names it through `selfLink`; empty when that cannot be read. There is no fallback: a
// library is only ever loaded from where the installation put it, never from the current folder.
std::string pathBesideExecutable(std::string_view relativePath, const char* selfLink = "/proc/self/exe");

// The absolute path of `fileName` in the installation's private library folder, found from the
// executable's folder the way the installation laid them out; empty as above.
std::string privateLibraryPath(std::string_view fileName, const char* selfLink = "/proc/self/exe");

}  // namespace gp
