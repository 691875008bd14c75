#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "playing/track.h"

namespace gp::host {

// A file name as it is compared when looking for lyrics by name: NFC, Unicode case folding,
// without the characters that Windows tools replace or drop (\ / : * ? " < > |) nor what they
// put in their place ('_'), and without the separators players join several artists with
// (',' ';' '&' and white space). "AC/DC - Hey.LRC" and "ac_dc - hey.lrc" compare equal, and so do
// "B, C", "B,C", "B;C" and "B C" before " - TITLE.lrc".
std::string fileNameKey(std::string_view name);

// The artists of an artist text that names several: split at ',', ';', '&', '/' and
// " feat. " / " ft. " / " featuring ". One artist alone gives itself.
std::vector<std::string> splitArtists(std::string_view artist);

// The file names looked for in a lyrics folder, in order: "ARTIST - TITLE.lrc", then
// "FIRST ARTIST - TITLE.lrc" when the artist text names several, then "TITLE.lrc".
std::vector<std::string> lyricsFileNames(const Track& track);

}  // namespace gp::host
