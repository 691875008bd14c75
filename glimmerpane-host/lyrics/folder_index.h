#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gp::host {

// The .lrc files of the folders looked in, by the key of their names (see fileNameKey). A folder
// is listed again only when its modification time changes, so a large lyrics folder costs one
// listing, not one per track.
class FolderIndex {
 public:
  enum class Status { Found, NoFolder, NoFile };

  // The path of the .lrc file in `folder` whose name matches `name` (see fileNameKey); a file
  // named exactly so comes first.
  Status find(const std::string& folder, const std::string& name, std::string& path);

  // The path of "STEM.lrc" in `folder`, with the extension in any case (".lrc" itself first).
  Status findStem(const std::string& folder, const std::string& stem, std::string& path);

 private:
  struct Listing {
    long long modifiedUs = -1;
    std::vector<std::string> names;                 // .lrc files, sorted
    std::multimap<std::string, std::string> byKey;  // key -> name
  };
  const Listing* listing(const std::string& folder);

  std::map<std::string, Listing> folders_;
};

// A folder with more entries than this is read up to this many.
inline constexpr std::size_t kMaxFolderEntries = 100000;
// Folders remembered at once; past that the index starts afresh.
inline constexpr std::size_t kMaxIndexedFolders = 64;

}  // namespace gp::host
