// Outside input the host reads besides lyrics: snapshot output, the configuration file and
// glimmerpane's events. The first byte picks the reader; any state line built stays in bounds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/config.h"
#include "pane/line_buffer.h"
#include "pane/pane_events.h"
#include "pane/pane_state.h"
#include "playing/player_choice.h"

using namespace gp::host;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      auto players = parseSnapshot(text);
      if (!players) break;
      const PlayerRecord* chosen = choosePlayer(*players, std::nullopt);
      TrackMedia media{parseLrc("[00:01.00]a b"), "", {}, 0};
      Frame frame{chosen ? &chosen->track : nullptr, &media, {}, {}};
      if (buildStateLine(frame, Config{}, true, false).size() > kMaxStateLineBytes) std::abort();
      break;
    }
    case 1: {
      ConfigFile file = parseConfig(text);
      Frame frame;
      if (buildStateLine(frame, file.config, true, true).size() > kMaxStateLineBytes) std::abort();
      break;
    }
    case 2: {
      LineBuffer lines(4096, [](std::string_view line) { parsePaneEvent(line); });
      lines.feed(text);
      break;
    }
  }
  return 0;
}
