#pragma once
#include <string>

namespace gp::host {

// `glimmerpane-host --explain`: takes one now-playing snapshot, and prints for the track the host
// would follow (else a paused one) every place its lyrics were looked for, why each was not used,
// and which was. With online lyrics on (`onlineLyrics`, or the configuration) the server is asked
// as the host would ask it, and its answer waited for. The exit status: 0 when lyrics were found, 1 when not, 2 when
// there is no player or the snapshot failed.
int explain(const std::string& preload, const std::string& configPath, const std::string& home, bool onlineLyrics);

}  // namespace gp::host
