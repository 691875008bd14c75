#pragma once
#include <chrono>
#include <optional>
#include <set>
#include <string>

namespace gp {

// Decides which lock and unlock announcements are notifications of their own. A desktop often
// announces one lock on several sources at once (a screensaver on two interfaces, logind's
// LockedHint, xscreensaver's property): those that say the same within a short window of the
// first are that one change. A source that says it again, or says it after the window, sends a
// new notification, which the host hears again (locked twice gives a second {"locked":true}).
class LockAnnouncements {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kSameChangeWindow = std::chrono::seconds(2);

  // Counts one announcement of `source` at `now`; answers true when it is a new notification.
  bool isNew(const std::string& source, bool locked, Clock::time_point now) {
    bool sameChange =
        last_ && last_->locked == locked && now - last_->since < kSameChangeWindow && !last_->sources.contains(source);
    if (sameChange) {
      last_->sources.insert(source);
      return false;
    }
    last_ = Change{locked, now, {source}};
    return true;
  }

 private:
  struct Change {
    bool locked;
    Clock::time_point since;        // the first announcement of this change
    std::set<std::string> sources;  // the sources that announced it, a handful at most
  };
  std::optional<Change> last_;
};

}  // namespace gp
