#pragma once
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/vinyl_view.h"
#include "platform/drawing/panel.h"
#include "platform/drawing/shell_lock_screen.h"
#include "platform/drawing/shell_routed_presenter.h"
#include "platform/drawing/view.h"
#include "platform/system/background_work.h"
#include "platform/system/lock_screen_space.h"
#include "platform/system/platform.h"

namespace gp {

class LockTheme;

// The program-wide state of the overlay: every object made at start-up and every control value,
// touched only on the main thread. Handlers are free functions over it. The theme is held by
// pointer because its type belongs to a level above this one, which makes it.
struct Overlay {
  // Builds the panel and its views, hidden and empty, as start-up does. `shell` is the desktop
  // shell's own lock screen, if the desktop has one that a shell extension may show the panel on.
  Overlay(Platform& platform, Presenter& presenter, bool lockedAtStart, std::string spacesLibraryPath,
          ShellLockScreen* shell = nullptr);
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;

  Platform& platform;                // clock, timers, event output, sound and termination
  NoShellLockScreen noShell;         // the shell lock screen of a desktop without one
  ShellRoutedPresenter route;        // the panel's frames go to its window, or to the shell's lock screen
  Panel panel;                       // the overlay's window; its content view is `glass`
  GlassView glass;                   // the rounded glass holding every view below
  std::shared_ptr<LockTheme> theme;  // paints the glass, picks the text colours; made by the first pass that shows
  ImageView art;                     // the artwork, or the round label of the disc
  VinylView vinyl;                   // the disc of the vinyl style, beneath the artwork
  View spindle;                      // the disc's centre dot
  TextField title;                   // the track's title
  TextField artist;                  // the track's artist
  TextField lyric;                   // the lyric line, with its highlighted words
  Button closeButton;                // ends the preview; shown only while previewing unlocked

  bool locked;                                      // the screen is locked now
  TimePoint previewUntil = distantPast;             // end of the preview window
  std::unique_ptr<Timer> previewTimer;              // ends the preview window and renders
  std::unique_ptr<LockScreenSpace> space;           // holds the panel above the lock screen while shown locked
  bool spaceFailed = false;                         // the space could not be made during this lock
  std::unique_ptr<Timer> shellGrace;                // waits for the shell's extension to come back
  bool lockErrorSent = false;                       // the error event went out during this lock
  nlohmann::json state = nlohmann::json::object();  // the host's last state object
  std::string artwork;                              // the artwork text last taken from the state
  std::optional<double> artworkBlurRadius;          // the art background's blur radius last taken from the state
  std::string artworkShown;                         // the artwork text `art`'s picture was decoded from
  std::optional<Color> artworkAverage;              // the average colour of that artwork, sampled on the worker
  Image artworkBlurred;                             // its picture blurred for the art background, on the worker
  unsigned long artworkLooks = 0;                   // counts the looks the worker made, so the theme sees each
  std::unique_ptr<BackgroundWork> background =
      std::make_unique<InlineWork>();  // decodes and samples artwork off the main thread
  bool placing = false;                // a render pass is moving the panel, not the user
  TimePoint dragUntil = distantPast;   // end of the protection of a dragged position
  std::unique_ptr<Timer> moveTimer;    // reports the position once the drags stop
  std::string spacesLibraryPath;       // the spaces library, next to the executable
};

}  // namespace gp
