// Any bytes as a lyrics file or a file name: decoding gives valid UTF-8 or a reason, and a name's
// key is computed without fault.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <glib.h>

#include "lyrics/lyrics_names.h"
#include "lyrics/text_decoding.h"

using namespace gp::host;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  DecodedText decoded = decodeText(bytes);
  if (decoded.ok != decoded.problem.empty()) std::abort();
  if (decoded.ok && !g_utf8_validate(decoded.text.data(), static_cast<gssize>(decoded.text.size()), nullptr)) {
    std::abort();
  }
  if (size < 4096) {
    fileNameKey(bytes);
    splitArtists(bytes);
  }
  return 0;
}
