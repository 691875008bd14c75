/*
 * Drives a PendingGroup on a private main context and counts completions. Posted work runs only
 * when the context is drained, which lets the tests tell posting from running inline.
 */
#include "pending_group.h"

#include <gtest/gtest.h>

namespace tunewhisk {
namespace {

// Runs the context until nothing is ready any more.
void drain(GMainContext* context) {
  // FALSE keeps an iteration from blocking, so the loop ends at the first pass that dispatches
  // nothing.
  while (g_main_context_iteration(context, FALSE)) {
  }
}

class PendingGroupTest : public testing::Test {
 protected:
  ~PendingGroupTest() override {
    drain(context);
    g_main_context_unref(context);
  }
  GMainContext* context = g_main_context_new();
  int completions = 0;
};

TEST_F(PendingGroupTest, CompletesOnTheNextTurnWhenNothingWasEntered) {
  PendingGroup group(context);
  group.notify([this] { ++completions; });
  EXPECT_EQ(completions, 0) << "ran inline";
  drain(context);
  EXPECT_EQ(completions, 1);
}

TEST_F(PendingGroupTest, CompletesOnceAfterTheLastLeave) {
  PendingGroup group(context);
  group.enter();
  group.enter();
  group.notify([this] { ++completions; });
  group.leave();
  drain(context);
  EXPECT_EQ(completions, 0) << "one unit still pending";
  group.leave();
  group.leave();  // one leave too many
  drain(context);
  EXPECT_EQ(completions, 1);
}

TEST_F(PendingGroupTest, LeavingBeforeTheCompletionIsAttachedStillCompletes) {
  PendingGroup group(context);
  group.enter();
  group.leave();
  // This drain finds nothing to run, because no completion is attached yet; notify then sees the
  // count back at 0 and posts.
  drain(context);
  group.notify([this] { ++completions; });
  drain(context);
  EXPECT_EQ(completions, 1);
}

}  // namespace
}  // namespace tunewhisk
