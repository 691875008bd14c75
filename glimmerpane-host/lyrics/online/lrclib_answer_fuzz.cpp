// Any bytes as a lyrics server's answer, to the exact lookup and to the search: the readers never
// fail, and synced lyrics they accept are within the LRC reader's limits and hold a timed line.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lyrics/lrc.h"
#include "lyrics/lyrics_file.h"
#include "lyrics/online/lrclib_answer.h"

using namespace gp::host;

namespace {

void check(const OnlineAnswer& answer) {
  bool synced = answer.kind == OnlineAnswer::Kind::Synced;
  if (synced != !answer.lrc.empty()) std::abort();
  if (synced && (answer.lrc.size() > kMaxLrcBytes || parseLrc(answer.lrc).lines.empty())) std::abort();
  if ((answer.kind == OnlineAnswer::Kind::Failed) == answer.reason.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  HttpOutcome outcome{200, std::string(reinterpret_cast<const char*>(data), size), {}};
  check(readExactAnswer(outcome));
  check(readSearchAnswer(outcome, 200));
  return 0;
}
