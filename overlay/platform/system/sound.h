#pragma once
#include <string>

struct ca_context;

namespace gp {

// Plays the desktop's event sounds where a sound server answers; otherwise stays silent.
class SoundPlayer {
 public:
  SoundPlayer() = default;
  ~SoundPlayer();
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  // Plays the system sound of that name; unknown names and missing servers play nothing.
  void play(const std::string& name);

 private:
  ::ca_context* context_ = nullptr;
  bool opened_ = false;
};

}  // namespace gp
