#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace gp {

// Cuts a byte stream into lines without ever holding more than one line of at most `maxBytes`
// (after the terminator is removed). A longer line is skipped as it streams past: its bytes are
// dropped as they arrive, so memory stays bounded whatever the writer sends.
class LineSplitter {
 public:
  using LineHandler = std::function<void(std::string& line)>;

  // `spareCapacity` extra bytes stay allocated after the longest line, for in-place parsing.
  LineSplitter(std::size_t maxBytes, LineHandler onLine, std::size_t spareCapacity = 0);

  // Feeds the next bytes; complete lines (LF or CR LF removed) go to the handler.
  void feed(std::string_view bytes);
  // End of input: the bytes after the last LF, if any, form the last line, used unchanged.
  void finish();

 private:
  void endLine();

  std::size_t maxBytes_;
  LineHandler onLine_;
  std::string line_;
  bool skipping_ = false;  // the current line is already too long
  bool lineStarted_ = false;
};

}  // namespace gp
