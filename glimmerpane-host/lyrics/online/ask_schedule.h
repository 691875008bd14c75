#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "lyrics/online/lrclib_answer.h"
#include "lyrics/online/online_cache.h"

namespace gp::host {

// Where the online step stands for one track.
struct OnlineStatus {
  enum class Kind {
    Ask,         // it may be asked now
    Asking,      // a request about it runs
    Remembered,  // a kept answer without lyrics holds until `untilS`
    Waiting,     // asked lately, or the last try failed: not again before `untilS`
  };
  Kind kind = Kind::Ask;
  double untilS = 0;                                         // seconds since 1970
  OnlineAnswer::Kind answer = OnlineAnswer::Kind::NotFound;  // for Remembered
  std::string lastError;                                     // for Waiting after a failure
};

// When a track may be asked about: at most once a minute, after a failure later still (doubling
// up to an hour), and after an answer without lyrics not for a week. Only what this run tried is
// kept here; answers are kept in the cache. Times are wall-clock seconds, passed in.
class AskSchedule {
 public:
  OnlineStatus status(const std::string& key, const std::optional<RememberedAnswer>& remembered, double nowS) const;
  void asked(const std::string& key, double nowS);
  // The request about `key` ended with `answer` (a failure counts toward the back-off).
  void finished(const std::string& key, const OnlineAnswer& answer);
  // Whether the server answered about `key` in this run (a failure is no answer).
  bool answered(const std::string& key) const;

 private:
  struct Attempt {
    double askedAtS = 0;
    int failures = 0;  // in a row
    bool running = false;
    std::string lastError;
  };
  std::map<std::string, Attempt> attempts_;
};

// What `--explain` says of the online step ("not found on https://lrclib.net; asked again after
// 2026-12-23 14:02"); dates in local time.
std::string describeOnlineStatus(const OnlineStatus& status, const std::string& server);

inline constexpr double kMinAskIntervalS = 60;
inline constexpr double kMaxBackOffS = 3600;
inline constexpr double kRememberS = 7 * 24 * 3600;
// The tracks of one run whose attempts are kept; the oldest is forgotten beyond this.
inline constexpr std::size_t kMaxAttempts = 512;

}  // namespace gp::host
