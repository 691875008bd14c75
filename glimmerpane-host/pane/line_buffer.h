#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace gp::host {

// Cuts a byte stream into lines. A line longer than the limit is dropped whole, so a peer that
// never sends a line break cannot make the buffer grow.
class LineBuffer {
 public:
  LineBuffer(std::size_t maxLineBytes, std::function<void(std::string_view)> onLine)
      : maxLineBytes_(maxLineBytes), onLine_(std::move(onLine)) {}

  void feed(std::string_view bytes);

 private:
  std::size_t maxLineBytes_;
  std::function<void(std::string_view)> onLine_;
  std::string partial_;
  bool overlong_ = false;  // dropping the rest of a line that passed the limit
};

}  // namespace gp::host
