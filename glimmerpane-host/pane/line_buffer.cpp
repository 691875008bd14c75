#include "pane/line_buffer.h"

namespace gp::host {

void LineBuffer::feed(std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t end = bytes.find('\n');
    std::string_view piece = bytes.substr(0, end);
    if (!overlong_ && partial_.size() + piece.size() <= maxLineBytes_) {
      partial_.append(piece);
    } else {
      overlong_ = true;
      partial_.clear();
    }
    if (end == std::string_view::npos) return;
    if (!overlong_) onLine_(partial_);
    partial_.clear();
    overlong_ = false;
    bytes.remove_prefix(end + 1);
  }
}

}  // namespace gp::host
