#include "platform/system/prompt_termination.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace gp {

namespace {

// The self-pipe the signal handler and the reader write to; one per process.
int wakeRead = -1;
int wakeWrite = -1;

constexpr char kSignalled = 'T';
constexpr char kInputEnded = 'E';

void sendWake(char why) {
  const int saved = errno;  // the handler must leave errno as it found it
  ssize_t ignored = ::write(wakeWrite, &why, 1);
  (void)ignored;
  errno = saved;
}

void onSigterm(int) { sendWake(kSignalled); }

}  // namespace

PromptTermination::PromptTermination(std::function<void()> requestOnMain, std::chrono::milliseconds grace)
    : requestOnMain_(std::move(requestOnMain)), grace_(grace) {}

void PromptTermination::start() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) std::abort();
  wakeRead = fds[0];
  wakeWrite = fds[1];
  struct sigaction action {};
  action.sa_handler = onSigterm;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  watcher_ = std::thread([this] { watch(); });
  watcher_.detach();  // it ends the process, or ends with it
}

void PromptTermination::endOfInput() { sendWake(kInputEnded); }

void PromptTermination::watch() {
  pollfd wake{wakeRead, POLLIN, 0};
  char why = 0;
  while (true) {
    if (::poll(&wake, 1, -1) < 0 && errno != EINTR) return;
    if (::read(wakeRead, &why, 1) == 1) break;
  }
  if (why == kSignalled) requestOnMain_();
  std::this_thread::sleep_for(grace_);
  // The main thread is still busy (a line being drawn): end here. The X server and the buses
  // drop what the process held when its connections close.
  ::_exit(0);
}

}  // namespace gp
