// The run's only output: one JSON array on standard output, and the exit
// status that says whether it arrived.
#pragma once

#include <vector>

#include "record.h"

namespace tunewhisk {

// Writes the records as one JSON array to standard output and ends the
// process: status 0 once every byte is written and flushed, 1 when the array
// cannot be serialised or standard output does not take all of it.
[[noreturn]] void writeAndExit(const std::vector<PlayerRecord>& records);

// Whether standard output is open. Without it nothing can be delivered, and
// its descriptor would be handed to the next socket opened, which the output
// would then go to.
bool standardOutputIsOpen();

}  // namespace tunewhisk
