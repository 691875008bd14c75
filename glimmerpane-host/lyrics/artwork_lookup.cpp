/*
 * Tries a few fixed image names in the folder of a local track and returns the first usable one as
 * base64 text.
 */
#include "lyrics/artwork_lookup.h"

#include <glib.h>

#include "small_file.h"

namespace gp::host {

std::string findArtwork(const std::string& localFile) {
  if (localFile.empty()) return {};
  gchar* dir = g_path_get_dirname(localFile.c_str());
  std::string folder = dir;
  g_free(dir);
  for (const char* name : {"cover.jpg", "folder.jpg", "cover.png"}) {
    auto bytes = readSmallFile(folder + "/" + name, kMaxArtworkBytes);
    // A name that gives no bytes, or an empty file, leaves the next name its turn.
    if (!bytes || bytes->empty()) continue;
    gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes->data()), bytes->size());
    std::string result = encoded;
    g_free(encoded);
    return result;
  }
  return {};
}

}  // namespace gp::host
