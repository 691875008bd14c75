// Fuzzes the host link from bytes to render: the line splitter, the state-line parser and the
// intake with its render pass, on the fake platform. Lines are capped small so that the fuzzer
// reaches the over-long path too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/overlay.h"
#include "host/intake.h"
#include "host/line_splitter.h"
#include "host/state_line.h"
#include "host/user_actions.h"
#include "platform/system/fake_platform.h"

namespace {

// One overlay for the whole run on the fake platform, connected as the program connects it.
struct FuzzedProgram {
  gp::FakePlatform platform;
  gp::FakePresenter presenter;
  gp::Overlay overlay{platform, presenter, false, "/nonexistent/libwindowspaces.so"};
  FuzzedProgram() { gp::connectUserActions(overlay); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzedProgram program;
  gp::FakePlatform& platform = program.platform;
  gp::Overlay& overlay = program.overlay;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first byte picks the lock state, so both sides of the render pass are reached.
  if (!bytes.empty()) {
    overlay.locked = (bytes.front() & 1) != 0;
    overlay.spaceFailed = false;
    bytes.remove_prefix(1);
  }
  gp::LineSplitter splitter(4096, [](std::string& line) {
    if (auto object = gp::parseStateLine(line)) gp::applyState(program.overlay, std::move(*object));
  });
  // Fed in two parts, so that lines cut across reads are exercised.
  splitter.feed(bytes.substr(0, bytes.size() / 2));
  splitter.feed(bytes.substr(bytes.size() / 2));
  splitter.finish();
  platform.advance(std::chrono::seconds(6));
  platform.takeLines();
  return 0;
}
