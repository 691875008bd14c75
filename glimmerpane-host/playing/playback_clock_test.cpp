#include "playing/playback_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace gp::host {
namespace {

// A player over 30 s of one track: its true position, and what a snapshot taken at `t` reads.
struct Player {
  const char* name;
  std::function<double(double)> truth;            // position at monotonic t
  std::function<double(double)> rate;             // rate at t
  std::function<double(double, double)> reading;  // (t, true position) -> the position read
  double seekAtMs = -1;                           // when the player seeks (signalled), if it does
  double maxLagMs;                                // how far behind the clock may be, once settled
  double maxAheadMs = 20;                         // how far ahead, once settled
  // When the player changes other than by a seek (a new rate), and how long after it signals the
  // change: a snapshot is taken then.
  std::vector<double> changesAtMs = {};
  double signalDelayMs = 0;
};

double coarse(double position, double step) { return std::floor(position / step) * step; }

TEST(PlaybackClock, NeverBackwardsWithoutASeekOrPause) {
  auto steady = [](double t) { return t; };
  auto one = [](double) { return 1.0; };
  auto mpvRate = [](double t) { return t >= 10000 && t < 20000 ? 1.25 : 1.0; };
  auto mpvTruth = [](double t) {
    if (t < 10000) return t;
    return t < 20000 ? 10000 + (t - 10000) * 1.25 - 80 : 22500 + (t - 20000);
  };
  auto mpvSteps = [](double, double p) { return coarse(p, 48); };
  auto mpdStale = [](double t, double p) { return coarse(p - std::fmod(t / 3, 2000), 1000); };
  const Player players[] = {
      {"accurate, with the snapshot's own delay", steady, one,
       [](double t, double p) { return p - std::fmod(t * 7.3, 90); }, -1, 90},
      {"positions in 280 ms steps (VLC)", steady, one, [](double, double p) { return coarse(p, 280); }, -1, 280},
      {"whole seconds up to 2 s stale (MPD)", steady, one, mpdStale, -1, 3000},
      {"rate 1 then 1.5 from 10 s, in 280 ms steps", [](double t) { return t < 10000 ? t : 10000 + (t - 10000) * 1.5; },
       [](double t) { return t < 10000 ? 1.0 : 1.5; }, [](double, double p) { return coarse(p, 280); }, -1, 420},
      {"seek back from 15 s to 3 s, accurate", [](double t) { return t < 15000 ? t : t - 12000; }, one,
       [](double, double p) { return p; }, 15000, 1},
      // mpv puts its position back by its tempo filter's delay at 1.25, and on again at 1.
      {"1.25 for 10 s, 80 ms back, 48 ms steps (mpv)", mpvTruth, mpvRate, mpvSteps, -1, 50, 20, {10000, 20000}},
      {"the same, the new rate signalled 150 ms late", mpvTruth, mpvRate, mpvSteps, -1, 50, 20, {10000, 20000}, 150},
      // Its step back cannot be told from a stale reading: the clock stays ahead by it, no more.
      {"the same in whole seconds up to 2 s stale (MPD)", mpvTruth, mpvRate, mpdStale, -1, 3000, 80, {10000, 20000}},
  };
  for (const auto& player : players) {
    PlaybackClock clock;
    double last = -1;
    double nextSnapshot = 0;
    double lastChange = -1e9;
    for (double t = 0; t <= 30000; t += 5) {
      if (t == player.seekAtMs) clock.seek(player.truth(t), t);
      bool signalled = false;
      for (double change : player.changesAtMs) {
        if (t == change) lastChange = t;
        if (t == change + player.signalDelayMs) signalled = true;
      }
      // Snapshots about a second apart, never exactly so, and one at once on a signal.
      if (t >= nextSnapshot || signalled) {
        clock.update(player.reading(t, player.truth(t)), player.rate(t), t, true);
        nextSnapshot = t + 1000 + std::fmod(t * 0.37, 50);
      }
      double position = clock.positionAt(t);
      if (t != player.seekAtMs) {
        ASSERT_GE(position, last) << player.name << " went back at " << t;
      }
      last = position;
      if (t > 6000 && std::fabs(t - player.seekAtMs) > 1500 && t - lastChange > 1500) {
        EXPECT_LE(player.truth(t) - position, player.maxLagMs) << player.name << " too late at " << t;
        EXPECT_LE(position - player.truth(t), player.maxAheadMs) << player.name << " ahead at " << t;
      }
    }
  }
}

TEST(PlaybackClock, ReadingsAheadAreCaughtUpGraduallyAndLargeStepsAreSeeks) {
  struct Case {
    const char* name;
    double reading;  // at 1000, after a first reading of 0 at 0
    double rate;
    double at1000;  // position right after the reading
    double at1400;  // 400 ms later
  };
  const Case cases[] = {
      {"100 ms ahead: gained over 200 ms", 1100, 1, 1000, 1500},
      {"600 ms ahead: gained at half again the rate", 1600, 1, 1000, 1600},
      {"5 s ahead: a seek forward", 6000, 1, 6000, 6400},
      {"200 ms behind: a stale reading, nothing changes", 800, 1, 1000, 1400},
      {"5 s behind: a seek back", 5000 - 9000, 1, -4000, -3600},
      {"paused: stops where the player says", 950, 0, 950, 950},
      {"a new rate goes on from the clock's position", 1000, 2, 1000, 1800},
      {"a new rate 80 ms behind: given up over 128 ms, slower", 920, 1.25, 1000, 1420},
      {"a new rate 100 ms ahead: gained as any reading ahead", 1100, 1.25, 1000, 1600},
      {"a new rate 2 s behind: a stale reading, only the rate changes", -1000, 1.25, 1000, 1500},
  };
  for (const auto& c : cases) {
    PlaybackClock clock;
    clock.update(0, 1, 0, true);
    clock.update(c.reading, c.rate, 1000, true);
    EXPECT_DOUBLE_EQ(clock.positionAt(1000), c.at1000) << c.name;
    EXPECT_DOUBLE_EQ(clock.positionAt(1400), c.at1400) << c.name;
  }
}

TEST(PlaybackClock, TimeOfPositionMatchesTheCatchUp) {
  PlaybackClock clock;
  clock.update(0, 1, 0, true);
  clock.update(1600, 1, 1000, true);  // 600 ms to gain: done at 2200, position 2800 then
  for (double target : {1200.0, 1900.0, 2800.0, 3500.0}) {
    auto at = clock.timeOfPosition(target, 1000);
    ASSERT_TRUE(at) << target;
    EXPECT_NEAR(clock.positionAt(*at), target, 1e-6) << target;
  }
  EXPECT_FALSE(clock.timeOfPosition(900, 1000)) << "already passed";
  clock.update(1000, 0, 1000, true);
  EXPECT_FALSE(clock.timeOfPosition(5000, 1000)) << "paused";
  // Playing again jumps to the reading, and a new track too.
  clock.update(1000, 1, 5000, true);
  EXPECT_DOUBLE_EQ(clock.positionAt(5500), 1500);
  clock.update(9000, 1, 6000, false);
  clock.update(100, 1, 6000, false);
  EXPECT_DOUBLE_EQ(clock.positionAt(6000), 100);
}

}  // namespace
}  // namespace gp::host
