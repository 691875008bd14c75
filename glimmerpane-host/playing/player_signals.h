#pragma once
#include <functional>
#include <string>

#include <gio/gio.h>

namespace gp::host {

// Listens to the followed player on the session bus (MPRIS), so that a seek, a pause, a new rate
// or a new track is known at once rather than at the next snapshot: its PropertiesChanged and
// Seeked signals, and whether its bus name still has an owner.
class PlayerSignals {
 public:
  struct Handlers {
    std::function<void()> changed;                  // any property of the player changed
    std::function<void()> paused;                   // it says it paused or stopped
    std::function<void(double positionMs)> seeked;  // it says it moved to this position
  };
  explicit PlayerSignals(Handlers handlers);
  ~PlayerSignals();
  PlayerSignals(const PlayerSignals&) = delete;
  PlayerSignals& operator=(const PlayerSignals&) = delete;

  // Follows the player with this identifier (a snapshot's bundle identifier: the MPRIS bus name
  // after "org.mpris.MediaPlayer2." up to an instance suffix, else the name whose DesktopEntry it
  // is); empty: none.
  void follow(const std::string& player);
  // Whether `player` is the followed one and its bus name has an owner.
  bool owned(const std::string& player) const { return !player.empty() && player == player_ && owned_; }

 private:
  void unsubscribe();
  void subscribe(const std::string& busName);
  static void onNames(GObject* source, GAsyncResult* result, gpointer self);

  Handlers handlers_;
  GDBusConnection* bus_ = nullptr;
  GCancellable* connecting_ = nullptr;
  GCancellable* cancellable_ = nullptr;
  std::string player_;
  guint propertiesSignal_ = 0;
  guint seekedSignal_ = 0;
  guint watch_ = 0;
  bool owned_ = false;
};

}  // namespace gp::host
