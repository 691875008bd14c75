// render_overlay: reads one state line on stdin and writes the overlay as it would appear, as a
// PNG, for people who design themes and for tests.
//
//   render_overlay OUT.png [--locked] [--scale N]
//   render_overlay --explain < state-line
//   render_overlay --version
//
// N is the number of pixels per point, a plain decimal number above 0 and at most 8 (default 2).
// By default the overlay is drawn as in preview mode on the desktop (with its close button);
// --locked draws it as on the lock screen. The state line must make the overlay visible.
// --explain says what glimmerpane makes of the line instead: applied or dropped and why, what the
// artwork gives, whether the overlay shows.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "core/overlay.h"
#include "gp/version.h"
#include "host/intake.h"
#include "host/state_line.h"
#include "platform/images/png_writer.h"
#include "platform/system/executable_path.h"
#include "platform/system/headless_presenter.h"
#include "platform/system/system_platform.h"
#include "tools/explain.h"

namespace {

constexpr double kDefaultScale = 2;
constexpr double kMaxScale = 8;

int usage() {
  std::cerr << "usage: render_overlay OUT.png [--locked] [--scale N] < state-line\n"
               "       render_overlay --explain < state-line\n"
               "       render_overlay --version\n"
               "  N: pixels per point, above 0 and at most 8 (default 2)\n";
  return 2;
}

// The whole argument as a number in (0, kMaxScale]; nothing for "2x", "nan", "inf" or "".
std::optional<double> scaleFrom(const char* text) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || errno != 0 || !(value > 0 && value <= kMaxScale)) return std::nullopt;
  return value;
}

// The first line of stdin without its LF or CR LF, read no further than one byte past the longest
// line glimmerpane takes; `cut` says the line went on beyond that.
std::string firstLine(bool& cut) {
  std::string line;
  cut = false;
  for (int c; (c = std::cin.get()) != EOF && c != '\n';) {
    if (line.size() > gp::kMaxLineBytes + 1) {
      cut = true;
      break;
    }
    line.push_back(static_cast<char>(c));
  }
  if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::cout << "render_overlay " GP_VERSION "\n";
    return 0;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--explain") {
    bool cut = false;
    const std::string line = firstLine(cut);
    return gp::explainStateLine(line, cut, std::cout) ? 0 : 1;
  }
  if (argc < 2 || argv[1][0] == '-') return usage();
  std::string out = argv[1];
  bool locked = false;
  double scale = kDefaultScale;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--locked") {
      locked = true;
    } else if (arg == "--scale" && i + 1 < argc) {
      const auto value = scaleFrom(argv[++i]);
      if (!value) return usage();
      scale = *value;
    } else {
      return usage();
    }
  }

  std::string line;
  std::getline(std::cin, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  auto state = gp::parseStateLine(line);
  if (!state) {
    std::cerr << "render_overlay: the input is not one JSON object of at most 300000 bytes\n";
    return 1;
  }
  if (!locked) (*state)["preview"] = true;

  // The picture is made in memory: the spaces library must not reach for a display either.
  ::unsetenv("DISPLAY");
  gp::SystemPlatform platform;
  gp::HeadlessPresenter presenter(scale);
  gp::Overlay overlay(platform, presenter, locked, gp::privateLibraryPath(kSpacesLibraryName));
  gp::applyState(overlay, std::move(*state));
  if (!presenter.isShown()) {
    std::cerr << "render_overlay: this state shows no overlay (is \"visible\" true?)\n";
    return 1;
  }
  if (!gp::writePng(presenter.lastFrame(), out)) {
    std::cerr << "render_overlay: cannot write " << out << "\n";
    return 1;
  }
  return 0;
}
