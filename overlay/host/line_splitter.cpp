/*
 * Cuts fed bytes at each LF and passes lines within the limit to the handler; an unfinished line
 * waits in `line_` between `feed` calls until an LF or `finish` ends it.
 */
#include "host/line_splitter.h"

#include <cstring>

namespace gp {

LineSplitter::LineSplitter(std::size_t maxBytes, LineHandler onLine, std::size_t spareCapacity)
    : maxBytes_(maxBytes), onLine_(std::move(onLine)) {
  // One more byte than the limit: a CR before the LF is removed with it.
  line_.reserve(maxBytes_ + 1 + spareCapacity);
}

void LineSplitter::feed(std::string_view bytes) {
  while (!bytes.empty()) {
    lineStarted_ = true;
    const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
    std::size_t take = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data()) : bytes.size();
    if (!skipping_) {
      // With a limit of 10, 11 bytes may wait here, as the last can be a CR; a twelfth starts
      // skipping.
      if (line_.size() + take > maxBytes_ + 1) {
        skipping_ = true;
        line_.clear();
      } else {
        line_.append(bytes.data(), take);
      }
    }
    if (!lf) return;
    bytes.remove_prefix(take + 1);
    if (!skipping_ && !line_.empty() && line_.back() == '\r') line_.pop_back();
    endLine();
  }
}

void LineSplitter::finish() {
  if (lineStarted_) endLine();
}

void LineSplitter::endLine() {
  // Eleven bytes without a CR to remove are dropped here.
  if (!skipping_ && line_.size() <= maxBytes_) onLine_(line_);
  line_.clear();
  skipping_ = false;
  lineStarted_ = false;
}

}  // namespace gp
