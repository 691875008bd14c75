/*
 * Calls the desktop notification handlers directly on the fixture's overlay and checks the flags,
 * timers, sounds and emitted events they leave behind. `events()` hands over what was emitted
 * since its last call, so each check covers only the steps just before it. Several tests also send
 * state lines between notifications, to see how lock state, preview and rendering affect each
 * other.
 */
#include "host/lock_handlers.h"

#include "core/hide.h"
#include "host/host_fixture.h"
#include "render/render_pass.h"

namespace gp {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

using LockHandlers = HostTest;

const json kError = {{"error", "Native lock-screen space is unavailable on this macOS version."}};
const json kShownState = {{"visible", true}, {"line", "la la"}, {"soundOnUnlock", true}};

// The steps share one overlay and build on each other, so their order matters. Repeated locks and
// unlocks are announced again rather than filtered out.
TEST_F(LockHandlers, FollowTheLockTable) {
  struct Step {
    const char* name;
    void (*handler)(Overlay&);
    std::vector<json> events;
    bool lockedAfter;
  };
  // From unlocked: lock, lock again, unlock, unlock again, wake unlocked, lock, sleep, wake locked.
  const Step steps[] = {
      {"lock", onScreenLocked, {{{"locked", true}}}, true},
      {"second lock", onScreenLocked, {{{"locked", true}}}, true},
      {"unlock", onScreenUnlocked, {{{"locked", false}}}, false},
      {"second unlock", onScreenUnlocked, {{{"locked", false}}}, false},
      {"wake while unlocked", onScreensWoke, {}, false},
      {"lock again", onScreenLocked, {{{"locked", true}}}, true},
      {"sleep", onScreensSlept, {}, true},
      {"wake while locked", onScreensWoke, {{{"locked", true}}}, true},
  };
  for (const auto& step : steps) {
    step.handler(*overlay);
    EXPECT_EQ(events(), step.events) << step.name;
    EXPECT_EQ(overlay->locked, step.lockedAfter) << step.name;
  }
}

TEST_F(LockHandlers, LockEndsPreviewHidesAndClearsVisibility) {
  send({{"preview", true}, {"visible", true}});
  ASSERT_TRUE(shown());
  // Set by hand so that the lock can be seen to clear it.
  overlay->spaceFailed = true;
  onScreenLocked(*overlay);
  EXPECT_FALSE(shown());
  EXPECT_EQ(overlay->previewUntil, distantPast);
  // A lock cancels the preview timer, whereas an unlock leaves it running.
  EXPECT_EQ(platform.activeTimers(), 0u);
  EXPECT_FALSE(overlay->spaceFailed);
  // The lock writes this into the stored state, and that is what keeps the next render pass from
  // showing the old content.
  EXPECT_EQ(overlay->state["visible"], false);
  // A render pass before the host's next line keeps the overlay hidden.
  render(*overlay);
  EXPECT_FALSE(shown());
}

TEST_F(LockHandlers, UnlockSoundOnlyAfterALockAndWhenAsked) {
  struct Case {
    const char* name;
    bool lockedBefore;
    json sound;  // null: absent
    bool plays;
  };
  // The last case is an unlock without a lock before it: no sound, though the event is still sent.
  // A sound value of 1 is not a boolean and falls back to false.
  const Case cases[] = {
      {"locked, true", true, true, true},       {"locked, false", true, false, false},
      {"locked, absent", true, nullptr, false}, {"locked, not a boolean", true, 1, false},
      {"unlocked, true", false, true, false},
  };
  for (const auto& c : cases) {
    platform.sounds.clear();
    overlay->locked = c.lockedBefore;
    overlay->state = json::object();
    // Null leaves the key out altogether, so the absent case is tested and not a stored null.
    if (!c.sound.is_null()) overlay->state["soundOnUnlock"] = c.sound;
    onScreenUnlocked(*overlay);
    EXPECT_EQ(platform.sounds, c.plays ? std::vector<std::string>{"Tink"} : std::vector<std::string>{}) << c.name;
    EXPECT_EQ(events(), (std::vector<json>{{{"locked", false}}})) << c.name;
  }
}

TEST_F(LockHandlers, StartedLockedPlaysAtTheFirstUnlock) {
  // No lock notification comes here; the flag set at start-up is enough for the sound.
  start(true);
  overlay->state = {{"soundOnUnlock", true}};
  onScreenUnlocked(*overlay);
  EXPECT_EQ(platform.sounds, std::vector<std::string>{"Tink"});
}

TEST_F(LockHandlers, UnlockLeavesThePreviewTimerWhichThenRendersHidden) {
  send({{"preview", true}, {"visible", true}});
  onScreenUnlocked(*overlay);
  EXPECT_EQ(overlay->previewUntil, distantPast);
  // Only the deadline was cleared. The timer still fires after its 5 s and renders, which must not
  // bring the overlay back although `visible` is still true.
  EXPECT_EQ(platform.activeTimers(), 1u);
  advance(5s);
  EXPECT_FALSE(shown());
  EXPECT_EQ(platform.activeTimers(), 0u);
}

TEST_F(LockHandlers, SleepTakesTheOverlayAndItsSpaceDown) {
  start(true);
  send(kShownState);
  ASSERT_TRUE(shown());
  ASSERT_TRUE(overlay->space);
  onScreensSlept(*overlay);
  EXPECT_FALSE(shown());
  // Sleep gives up the space but leaves `locked` alone and tells the host nothing.
  EXPECT_FALSE(overlay->space);
  EXPECT_TRUE(overlay->locked);
  EXPECT_EQ(events(), (std::vector<json>{}));
}

TEST_F(LockHandlers, HideIsSafeAnyTimeAndAnyNumberOfTimes) {
  hide(*overlay);
  hide(*overlay);
  EXPECT_FALSE(shown());
  EXPECT_EQ(events(), (std::vector<json>{}));
}

TEST_F(LockHandlers, SpaceFailureIsReportedOncePerLock) {
  start(true, kMissingSpaces);
  const json state = {{"visible", true}, {"line", "first"}};
  send(state);
  EXPECT_FALSE(shown());
  EXPECT_TRUE(overlay->spaceFailed);
  EXPECT_FALSE(overlay->placing);
  EXPECT_EQ(events(), (std::vector<json>{kError}));

  // Later lines while locked change nothing, not even the texts.
  send({{"visible", true}, {"line", "second"}});
  // The failing pass had already set the first text; while `spaceFailed` stays set, later passes
  // leave it as it is.
  EXPECT_EQ(overlay->lyric.stringValue(), "first");
  EXPECT_EQ(events(), (std::vector<json>{}));

  // Preview passes are not affected by it.
  onScreenUnlocked(*overlay);
  // The unlock handler does not reset `spaceFailed`, so this shows that a preview gets by without
  // the space.
  send({{"visible", true}, {"line", "preview"}, {"preview", true}});
  EXPECT_TRUE(shown());
  EXPECT_EQ(events(), (std::vector<json>{{{"locked", false}}}));

  // The next lock tries again, and reports again.
  onScreenLocked(*overlay);
  // Discards the lock event, so that the next check sees the error alone.
  events();
  send(state);
  EXPECT_EQ(events(), (std::vector<json>{kError}));
}

}  // namespace
}  // namespace gp
