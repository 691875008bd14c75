/*
 * Takes one library out of LD_PRELOAD and keeps the other entries in their order. preloadWithout
 * splits and joins plain text, while forgetPreload decides which entries match and writes the
 * result back to the environment.
 */
#include "preload.h"

#include <glib.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace tunewhisk {

namespace {

std::string canonical(const std::string& path) {
  // realpath allocates its result, hence free as the deleter. A path that does not resolve is
  // compared as it was given.
  std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
  return resolved ? std::string(resolved.get()) : path;
}

std::string baseName(std::string_view path) {
  auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::string preloadWithout(std::string_view preload, const std::function<bool(std::string_view entry)>& isSelf) {
  std::string kept;
  std::size_t start = 0;
  while (start <= preload.size()) {
    std::size_t end = preload.find_first_of(": ", start);
    if (end == std::string_view::npos) end = preload.size();
    std::string_view entry = preload.substr(start, end - start);
    if (!entry.empty() && !isSelf(entry)) {
      // The separator goes in only ahead of a later entry, so "/lib/a.so::/lib/b.so" comes out
      // with a single colon.
      if (!kept.empty()) kept += ':';
      kept += entry;
    }
    start = end + 1;
  }
  return kept;
}

void forgetPreload(const std::string& selfPath) {
  const char* preload = g_getenv("LD_PRELOAD");
  if (preload == nullptr) return;
  std::string self = canonical(selfPath);
  std::string selfName = baseName(self);
  std::string kept = preloadWithout(preload, [&](std::string_view entry) {
    // A bare name was found through the search path; a path is compared
    // after resolving links.
    if (entry.find('/') == std::string_view::npos) return entry == selfName;
    return canonical(std::string(entry)) == self;
  });
  if (kept.empty()) {
    g_unsetenv("LD_PRELOAD");
  } else {
    g_setenv("LD_PRELOAD", kept.c_str(), TRUE);
  }
}

}  // namespace tunewhisk
