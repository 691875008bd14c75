/*
 * Finds .lrc files by name in a folder without reading the folder each time. Both lookups go
 * through listing(), which keeps the sorted names per folder and reads them again when the
 * folder's modification time differs. find() matches through fileNameKey, while findStem() wants
 * the stem byte for byte and is lenient only about the extension's case.
 */
#include "lyrics/folder_index.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>

#include "lyrics/lyrics_names.h"

namespace gp::host {

namespace {

bool hasLrcExtension(const std::string& name) {
  return name.size() > 4 && g_ascii_strcasecmp(name.c_str() + name.size() - 4, ".lrc") == 0;
}

}  // namespace

const FolderIndex::Listing* FolderIndex::listing(const std::string& folder) {
  GStatBuf info{};
  if (folder.empty() || g_stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    // A folder that is gone loses its listing, so it is read afresh if it comes back.
    folders_.erase(folder);
    return nullptr;
  }
  long long modifiedUs = static_cast<long long>(info.st_mtim.tv_sec) * 1000000 + info.st_mtim.tv_nsec / 1000;
  auto it = folders_.find(folder);
  if (it != folders_.end() && it->second.modifiedUs == modifiedUs) return &it->second;
  // A new folder at the limit empties the whole index, which ends pointers returned earlier;
  // callers must finish with a listing before asking for another.
  if (it == folders_.end() && folders_.size() >= kMaxIndexedFolders) folders_.clear();

  Listing fresh;
  fresh.modifiedUs = modifiedUs;
  if (GDir* dir = g_dir_open(folder.c_str(), 0, nullptr)) {
    std::size_t seen = 0;
    while (const gchar* entry = g_dir_read_name(dir)) {
      // Entries of every kind count towards the limit, not just .lrc files.
      if (++seen > kMaxFolderEntries) break;
      std::string name = entry;
      if (hasLrcExtension(name)) fresh.names.push_back(std::move(name));
    }
    g_dir_close(dir);
  }
  std::sort(fresh.names.begin(), fresh.names.end());
  for (const auto& name : fresh.names) fresh.byKey.emplace(fileNameKey(name), name);
  return &(folders_[folder] = std::move(fresh));
}

FolderIndex::Status FolderIndex::find(const std::string& folder, const std::string& name, std::string& path) {
  const Listing* files = listing(folder);
  if (!files) return Status::NoFolder;
  auto [begin, end] = files->byKey.equal_range(fileNameKey(name));
  if (begin == end) return Status::NoFile;
  auto chosen = begin;
  for (auto it = begin; it != end; ++it) {
    // Several names can share a key; the one spelled exactly as asked wins.
    if (it->second == name) chosen = it;
  }
  path = folder + "/" + chosen->second;
  return Status::Found;
}

FolderIndex::Status FolderIndex::findStem(const std::string& folder, const std::string& stem, std::string& path) {
  const Listing* files = listing(folder);
  if (!files) return Status::NoFolder;
  const std::string* chosen = nullptr;
  for (const auto& name : files->names) {
    if (name.size() != stem.size() + 4 || name.compare(0, stem.size(), stem) != 0) continue;
    // The first name in sorted order stands unless one ends in lowercase .lrc: of Song.LRC and
    // Song.lrc, the second is chosen.
    if (!chosen || name.compare(stem.size(), 4, ".lrc") == 0) chosen = &name;
  }
  if (!chosen) return Status::NoFile;
  path = folder + "/" + *chosen;
  return Status::Found;
}

}  // namespace gp::host
