/*
 * Reports in plain text what becomes of one state line: whether it is accepted, what its artwork
 * decodes to and whether the overlay shows. explainStateLine parses the line once and hands the
 * same state to the two later steps, so refused artwork does not keep the overlay step from
 * running. That step applies the state to an Overlay with a headless presenter and asks the
 * presenter for the outcome.
 */
#include "tools/explain.h"

#include <cstdlib>
#include <ostream>
#include <string_view>

#include "core/json_read.h"
#include "core/overlay.h"
#include "host/intake.h"
#include "host/state_line.h"
#include "platform/base/base64.h"
#include "platform/images/image_decoder.h"
#include "platform/system/executable_path.h"
#include "platform/system/headless_presenter.h"
#include "platform/system/system_platform.h"

namespace gp {

namespace {

// The limits are spelled out in these texts, so they have to change together with the ones the
// parser enforces.
const char* lineRefusalText(LineRefusal why) {
  switch (why) {
    case LineRefusal::TooLong: return "longer than 300000 bytes";
    case LineRefusal::NotJson: return "not one JSON object: not valid JSON, or more than one value";
    case LineRefusal::NotAnObject: return "not one JSON object: valid JSON, but not an object";
    case LineRefusal::NestedTooDeep: return "nested deeper than 64 levels";
    case LineRefusal::None: break;
  }
  return "accepted";
}

// Formats glimmerpane does not read, by their first bytes, to name what the user gave.
std::string_view otherFormatName(std::string_view bytes) {
  // A prefix longer than the bytes compares unequal, since substr stops at their end.
  auto starts = [bytes](std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; };
  // The length of 4 keeps the zero byte in the prefix; without it the second view would be just
  // "MM".
  if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4))) return "TIFF";
  if (starts("RIFF") && bytes.substr(8, 4) == "WEBP") return "WebP";
  // Without its length this view would be empty and match every input.
  if (starts(std::string_view("\0\0\1\0", 4))) return "ICO";
  if (starts("<svg") || starts("<?xml")) return "SVG or XML";
  return {};
}

void explainArtwork(const nlohmann::json& state, std::ostream& out) {
  const nlohmann::json* value = member(state, "artwork");
  if (value == nullptr || value->is_null()) {
    out << "artwork: none\n";
    return;
  }
  if (!value->is_string()) {
    out << "artwork: ignored: not a string\n";
    return;
  }
  const std::string_view text = stringOr(state, "artwork");
  if (text.empty()) {
    out << "artwork: none (empty)\n";
    return;
  }
  const auto bytes = decodeBase64(text);
  if (!bytes) {
    out << "artwork: refused: not strict base64\n";
    return;
  }
  ImageRefusal why;
  const Image image = decodeImage(*bytes, why);
  const std::string_view format = imageFormatName(*bytes);
  // image is dereferenced only under None; the refusals take their details from why and from the
  // bytes.
  switch (why.kind) {
    case ImageRefusal::Kind::None:
      out << "artwork: " << format << ", decoded " << image->width << " x " << image->height << " pixels\n";
      return;
    // The braces give other a scope of its own, as C++ does not let the later case labels jump
    // past its initialisation.
    case ImageRefusal::Kind::UnknownFormat: {
      out << "artwork: refused: not a PNG, JPEG, GIF or BMP file";
      const std::string_view other = otherFormatName(*bytes);
      if (!other.empty()) out << " (" << other << ")";
      out << "\n";
      return;
    }
    case ImageRefusal::Kind::TooLarge:
      out << "artwork: refused: " << format << " of " << why.width << " x " << why.height
          << " pixels, more than 4096 x 4096 pixels or 8192 on a side\n";
      return;
    case ImageRefusal::Kind::Undecodable:
      out << "artwork: refused: " << format
          << " that does not decode (data that ends early or is malformed, a JPEG with warnings or over 500 scans, "
             "a compressed BMP)\n";
      return;
  }
}

// Whether the overlay shows for this state: on the lock screen, or in preview on the desktop when
// the line asks for one. Drawn in memory, as render_overlay draws.
void explainShown(const nlohmann::json& state, std::ostream& out) {
  const bool preview = boolOr(state, "preview", false);
  ::unsetenv("DISPLAY");
  // Created after DISPLAY is removed, so nothing from here on can find an X display through it.
  // The removal lasts for the rest of the process.
  SystemPlatform platform;
  HeadlessPresenter presenter(1);
  Overlay overlay(platform, presenter, !preview, privateLibraryPath(kSpacesLibraryName));
  applyState(overlay, state);
  out << "overlay: " << (presenter.isShown() ? "shown" : "not shown (is \"visible\" true?)")
      << (preview ? " in preview on the desktop\n" : " on the lock screen\n");
}

}  // namespace

// The result tells whether the line was accepted, so it is true even when the artwork is refused
// or the overlay stays hidden. With cut set, line holds only the beginning of a longer one.
bool explainStateLine(const std::string& line, bool cut, std::ostream& out) {
  LineRefusal why = LineRefusal::None;
  // A cut line is not parsed: its missing end could make it look like bad JSON and hide the real
  // reason, its length.
  auto state = cut ? std::nullopt : parseStateLine(line, &why);
  if (cut) why = LineRefusal::TooLong;
  out << "line: " << (cut ? "more than " : "") << line.size() << " bytes\n";
  if (!state) {
    out << "line: dropped: " << lineRefusalText(why) << "\n";
    return false;
  }
  out << "line: applied\n";
  explainArtwork(*state, out);
  explainShown(*state, out);
  return true;
}

}  // namespace gp
