// One record per player. A player may talk to the service over several
// connections (VLC owns org.mpris.MediaPlayer2.vlc and ...vlc.instanceN from
// two connections of one process); each connection is a client of its own
// and answers with its own record of the same track.
#pragma once

#include <cstddef>
#include <vector>

#include "record.h"

namespace tunewhisk {

// A record and the client it came from.
struct AnsweredRecord {
  PlayerRecord record;
  std::size_t clientIndex = 0;  // place of the client in the client list
  double processId = 0;         // of the client's process; 0 when unknown
};

// The records in answer order, less those that repeat another one: a record
// whose client shares its process with a client listed earlier that
// describes the same track (title, artist, album, url and duration) is left
// out. Records from clients of unknown process are all kept. The records
// that stay are passed on unchanged.
std::vector<PlayerRecord> onePerPlayer(std::vector<AnsweredRecord> answered);

}  // namespace tunewhisk
