#include "platform/system/standard_descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace gp {
namespace {

// Whether `fd` is open on /dev/null.
bool onDevNull(int fd) {
  struct stat null {};
  struct stat st {};
  return ::stat("/dev/null", &null) == 0 && ::fstat(fd, &st) == 0 && st.st_rdev == null.st_rdev && S_ISCHR(st.st_mode);
}

// Runs the repair in a child whose descriptors in `closed` (bits 0..2) are closed; the child's
// status tells which descriptors ended on /dev/null (bit per fd) and, in bit 3, whether the open
// ones were left alone. Another file opened after the repair must not take 0..2.
int childReport(int closed) {
  pid_t pid = ::fork();
  if (pid == 0) {
    const int keep = ::open("/proc/self/exe", O_RDONLY);  // an open fd that is not /dev/null
    for (int fd = 0; fd <= 2; ++fd) {
      if (closed & (1 << fd)) {
        ::close(fd);
      } else {
        ::dup2(keep, fd);
      }
    }
    ::close(keep);
    openClosedStandardDescriptors();
    int report = 0;
    bool othersUntouched = true;
    for (int fd = 0; fd <= 2; ++fd) {
      if (onDevNull(fd)) report |= 1 << fd;
      if (!(closed & (1 << fd)) && onDevNull(fd)) othersUntouched = false;
    }
    if (othersUntouched) report |= 1 << 3;
    if (::open("/proc/self/exe", O_RDONLY) <= 2) report |= 1 << 4;  // a later file took a standard fd
    ::_exit(report);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StandardDescriptors, ClosedOnesOpenOnDevNullAndOpenOnesStay) {
  for (int closed = 0; closed < 8; ++closed) {
    SCOPED_TRACE("closed mask " + std::to_string(closed));
    EXPECT_EQ(childReport(closed), closed | (1 << 3));
  }
}

}  // namespace
}  // namespace gp
