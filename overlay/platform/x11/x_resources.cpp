/*
 * Reads the Xft.dpi resource from the root window's property, looks up GDK_SCALE in the
 * environment, and hands both to displayScale as optional texts. A missing value travels as
 * nullopt, so the choice between the two, and what happens when neither is there, is left to
 * displayScale.
 */
#include "platform/x11/x_resources.h"

#include <X11/Xatom.h>
#include <X11/Xresource.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/x11/display_scale.h"

namespace gp {

namespace {

// More than any real resource database; a larger property is read up to here.
constexpr long kMostResourceWords = 256 * 1024;

std::string resourceText(Display* display) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, 0, kMostResourceWords, False,
                         XA_STRING, &type, &format, &items, &remaining, &data) == Success &&
      data && type == XA_STRING && format == 8) {
    // With format 8 the item count is a count of bytes, so the text is copied by length.
    text.assign(reinterpret_cast<const char*>(data), items);
  }
  if (data) XFree(data);
  return text;
}

std::optional<std::string> xftDpi(Display* display) {
  std::string resources = resourceText(display);
  if (resources.empty()) return std::nullopt;
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(resources.c_str());
  if (!database) return std::nullopt;
  std::optional<std::string> dpi;
  char* type = nullptr;
  XrmValue value{};
  // The value points into the database's own memory, so it is copied before the database is
  // destroyed.
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) dpi = std::string(value.addr);
  XrmDestroyDatabase(database);
  return dpi;
}

}  // namespace

double readDisplayScale(Display* display) {
  std::optional<std::string> dpi = xftDpi(display);
  const char* gdkScale = std::getenv("GDK_SCALE");
  return displayScale(dpi ? std::optional<std::string_view>(*dpi) : std::nullopt,
                      gdkScale ? std::optional<std::string_view>(gdkScale) : std::nullopt);
}

}  // namespace gp
