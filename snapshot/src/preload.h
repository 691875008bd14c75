// Keeps the library out of the processes that its host spawns: the loader
// hands LD_PRELOAD down to every child.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tunewhisk {

// The LD_PRELOAD list (entries split by ':' or ' ') without the entries for
// which `isSelf` holds, joined by ':'.
std::string preloadWithout(std::string_view preload, const std::function<bool(std::string_view entry)>& isSelf);

// Removes the library at `selfPath` from this process's LD_PRELOAD.
void forgetPreload(const std::string& selfPath);

}  // namespace tunewhisk
