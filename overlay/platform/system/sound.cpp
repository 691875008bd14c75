#include "platform/system/sound.h"

#include <canberra.h>

namespace gp {

namespace {

// The system sounds the overlay asks for, as freedesktop sound-theme event ids.
const char* eventIdFor(const std::string& name) {
  if (name == "Tink") return "bell";
  return nullptr;
}

}  // namespace

SoundPlayer::~SoundPlayer() {
  if (context_) ca_context_destroy(context_);
}

void SoundPlayer::play(const std::string& name) {
  const char* eventId = eventIdFor(name);
  if (!eventId) return;
  if (!opened_) {
    opened_ = true;
    if (ca_context_create(&context_) != CA_SUCCESS) {
      context_ = nullptr;
      return;
    }
    if (ca_context_open(context_) != CA_SUCCESS) {
      ca_context_destroy(context_);
      context_ = nullptr;
    }
  }
  if (context_) ca_context_play(context_, 0, CA_PROP_EVENT_ID, eventId, nullptr);
}

}  // namespace gp
