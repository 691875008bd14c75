#pragma once
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/panel.h"
#include "platform/platform.h"
#include "platform/view.h"
#include "platform/lock_screen_space.h"
#include "render/vinyl_view.h"
#include "theme/lock_theme.h"

namespace gp {

struct Overlay;

// Target of the preview's close button.
struct PreviewActions {
  Overlay& overlay;
  void closePreview() const;
};

// The program-wide state of the overlay: every object made at start-up and every control value,
// touched only on the main thread. Handlers are free functions over it.
struct Overlay {
  // Builds the panel and its views, hidden and empty, as start-up does.
  Overlay(Platform& platform, Presenter& presenter, bool lockedAtStart, std::string spacesLibraryPath);
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;

  Platform& platform;
  Panel panel;
  GlassView glass;
  LockTheme theme;
  ImageView art;
  VinylView vinyl;
  View spindle;
  TextField title;
  TextField artist;
  TextField lyric;

  bool locked;
  TimePoint previewUntil = distantPast;
  std::unique_ptr<LockScreenSpace> space;
  nlohmann::json state = nlohmann::json::object();
  std::string artwork;
  bool spaceFailed = false;
  bool placing = false;
  std::unique_ptr<Timer> moveTimer;
  TimePoint dragUntil = distantPast;
  std::unique_ptr<Timer> previewTimer;
  PreviewActions previewActions{*this};
  Button closeButton;

  // Where the window-server spaces library lies: next to the executable.
  std::string spacesLibraryPath;
};

}  // namespace gp
