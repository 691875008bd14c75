#include "platform/spaces/raise_budget.h"

#include <gtest/gtest.h>

namespace gp::spaces {
namespace {

using namespace std::chrono_literals;
using Clock = RaiseBudget::Clock;

TEST(RaiseBudget, AllowsRaisesSpreadOverTimeAndRefusesABurst) {
  RaiseBudget budget(3, 1s);
  Clock::time_point t0{};

  // A window mapped now and then is raised over every time.
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(budget.spend(t0 + i * 400ms)) << i;

  // A window that re-raises itself at once spends the budget within the stretch.
  Clock::time_point t1 = t0 + 60s;
  EXPECT_TRUE(budget.spend(t1));
  EXPECT_TRUE(budget.spend(t1 + 1ms));
  EXPECT_TRUE(budget.spend(t1 + 2ms));
  EXPECT_FALSE(budget.spend(t1 + 3ms));
  EXPECT_FALSE(budget.spend(t1 + 999ms)) << "a refused raise does not count, the stretch still holds three";
  EXPECT_TRUE(budget.spend(t1 + 1s)) << "the first raise of the burst has left the stretch";

  budget.reset();
  EXPECT_TRUE(budget.spend(t1 + 1s + 1ms));
  EXPECT_TRUE(budget.spend(t1 + 1s + 2ms));
}

}  // namespace
}  // namespace gp::spaces
