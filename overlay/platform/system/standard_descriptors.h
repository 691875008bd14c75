#pragma once

namespace gp {

// Opens /dev/null on each of fds 0, 1 and 2 that is closed, so that no file the program opens
// later (an eventfd, a socket) takes the place of stdin, stdout or stderr and receives what is
// meant for them. Call first, before anything opens a file.
void openClosedStandardDescriptors();

}  // namespace gp
