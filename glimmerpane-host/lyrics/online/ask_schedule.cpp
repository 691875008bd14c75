/*
 * Decides whether a track may be asked about online, and words that decision for the user. A
 * request is framed by asked(), which marks the key as running, and finished(), which clears the
 * mark and counts failures in a row. status() reads those attempts together with the remembered
 * answer: a running request comes first, then a note that still holds, then the wait since the
 * last try.
 */
#include "lyrics/online/ask_schedule.h"

#include <algorithm>
#include <cmath>

#include <glib.h>

namespace gp::host {

namespace {

// A note dated this far ahead of the clock is not believed (the clock was wrong when it was written).
constexpr double kFutureSlackS = 24 * 3600;

std::string localTime(double atS) {
  // Rounded up, so that a part of a second does not name a moment before the wait is over. GLib
  // gives null for a time it cannot represent.
  GDateTime* time = g_date_time_new_from_unix_local(static_cast<gint64>(std::ceil(atS)));
  if (!time) return "later";
  gchar* text = g_date_time_format(time, "%Y-%m-%d %H:%M");
  std::string result = text ? text : "later";
  g_free(text);
  g_date_time_unref(time);
  return result;
}

}  // namespace

OnlineStatus AskSchedule::status(const std::string& key, const std::optional<RememberedAnswer>& remembered,
                                 double nowS) const {
  OnlineStatus status;
  auto it = attempts_.find(key);
  if (it != attempts_.end() && it->second.running) {
    status.kind = OnlineStatus::Kind::Asking;
    return status;
  }
  if (remembered) {
    auto at = static_cast<double>(remembered->atS);
    if (at <= nowS + kFutureSlackS && nowS < at + kRememberS) {
      status.kind = OnlineStatus::Kind::Remembered;
      status.untilS = at + kRememberS;
      status.answer = remembered->kind;
      return status;
    }
  }
  if (it != attempts_.end()) {
    const Attempt& attempt = it->second;
    double wait = kMinAskIntervalS;
    // One failure waits 60 s, six wait 60 * 32 = 1920 s, and the seventh would give 3840 s and is
    // cut to 3600. The exponent is capped as well, so a long run of failures cannot overflow.
    if (attempt.failures > 0)
      wait = std::min(kMinAskIntervalS * std::ldexp(1.0, std::min(attempt.failures - 1, 16)), kMaxBackOffS);
    // A clock set back counts from now, so the wait is never longer than it should be.
    double askedAt = std::min(attempt.askedAtS, nowS);
    if (nowS < askedAt + wait) {
      status.kind = OnlineStatus::Kind::Waiting;
      status.untilS = askedAt + wait;
      status.lastError = attempt.lastError;
    }
  }
  return status;
}

void AskSchedule::asked(const std::string& key, double nowS) {
  if (attempts_.size() >= kMaxAttempts && !attempts_.count(key)) {
    auto oldest = attempts_.end();
    for (auto it = attempts_.begin(); it != attempts_.end(); ++it) {
      // Running attempts are not dropped, because finished() must still find them; if all are
      // running, the map grows past the bound.
      if (!it->second.running && (oldest == attempts_.end() || it->second.askedAtS < oldest->second.askedAtS)) {
        oldest = it;
      }
    }
    if (oldest != attempts_.end()) attempts_.erase(oldest);
  }
  // An existing entry keeps its failure count, which is what lets the back-off grow from one try
  // to the next.
  Attempt& attempt = attempts_[key];
  attempt.askedAtS = nowS;
  attempt.running = true;
}

void AskSchedule::finished(const std::string& key, const OnlineAnswer& answer) {
  auto it = attempts_.find(key);
  if (it == attempts_.end()) return;
  Attempt& attempt = it->second;
  attempt.running = false;
  if (answer.kind == OnlineAnswer::Kind::Failed) {
    ++attempt.failures;
    attempt.lastError = answer.reason;
  } else {
    attempt.failures = 0;
    attempt.lastError.clear();
  }
}

bool AskSchedule::answered(const std::string& key) const {
  auto it = attempts_.find(key);
  // Entries are made by asked() alone, so one that is not running has finished, and no failures
  // means the last try was answered.
  return it != attempts_.end() && !it->second.running && it->second.failures == 0;
}

std::string describeOnlineStatus(const OnlineStatus& status, const std::string& server) {
  using Kind = OnlineStatus::Kind;
  switch (status.kind) {
    case Kind::Ask: return "not asked yet; " + server + " is asked when the track plays";
    case Kind::Asking: return "asked " + server + ", waiting for the answer";
    case Kind::Remembered: {
      std::string what = status.answer == OnlineAnswer::Kind::Instrumental ? "instrumental, says "
                         : status.answer == OnlineAnswer::Kind::PlainOnly  ? "only plain lyrics (without times) on "
                                                                           : "not found on ";
      return what + server + "; asked again after " + localTime(status.untilS);
    }
    case Kind::Waiting:
      // finished() clears the error after an answer, so an empty one means the server did reply.
      if (status.lastError.empty()) return "asked " + server + " lately; asked again after " + localTime(status.untilS);
      return "offline: " + server + " gave no answer (" + status.lastError + "); tried again after " +
             localTime(status.untilS);
  }
  return {};
}

}  // namespace gp::host
