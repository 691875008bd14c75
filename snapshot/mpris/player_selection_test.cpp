/*
 * Runs PlayerSelection against a simulated bus and checks which names are asked for, which owners
 * are reported new and who is chosen. choose() drives it as a real caller would: it collects the
 * names to ask, answers one question per turn from a map of owners, and repeats until the
 * selection settles. Answering oldest or newest first shows that the choice does not depend on the
 * order of replies.
 */
#include "player_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace tunewhisk::mpris {
namespace {

struct Chosen {
  std::vector<std::string> asked;    // names whose owners were asked for
  std::vector<std::string> called;   // owners reported new, in that order
  std::vector<std::string> players;  // "owner@first name", in name order
};

// Plays the bus: answers every question out, newest first when `reverse`,
// until the selection settles.
Chosen choose(const std::vector<std::string>& names, const std::map<std::string, std::string>& ownerOf,
              std::size_t limit, bool reverse = false) {
  PlayerSelection selection(names, limit);
  Chosen chosen;
  std::vector<std::size_t> out;
  // The turn limit keeps a selection that never settles from hanging the test; the check after the
  // loop then reports it.
  for (int turn = 0; turn < 1000 && !selection.settled(); ++turn) {
    for (std::size_t index : selection.namesToAsk()) {
      chosen.asked.push_back(names[index]);
      out.push_back(index);
    }
    // With no question out, no answer can change the state any more.
    if (out.empty()) break;
    std::size_t index = reverse ? out.back() : out.front();
    out.erase(reverse ? out.end() - 1 : out.begin());
    auto owner = ownerOf.find(names[index]);
    // A name missing from the map stands for one whose owner has gone.
    std::string found = owner == ownerOf.end() ? "" : owner->second;
    if (selection.ownerFound(index, found)) chosen.called.push_back(found);
  }
  EXPECT_TRUE(selection.settled());
  for (const auto& player : selection.players()) {
    chosen.players.push_back(player.owner + "@" + names[player.firstName]);
  }
  return chosen;
}

TEST(PlayerSelection, AsksNoFurtherThanTheLimitNeeds) {
  std::vector<std::string> names = {"a", "b", "c", "d", "e"};
  std::map<std::string, std::string> owners = {{"a", ":1"}, {"b", ":2"}, {"c", ":3"}, {"d", ":4"}, {"e", ":5"}};
  // The first turn asks for three names. Each answer turns one open question into one player, so
  // the sum stays at 3 and "d" is never asked for.
  Chosen chosen = choose(names, owners, 3);
  EXPECT_EQ(chosen.asked, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(chosen.players, (std::vector<std::string>{":1@a", ":2@b", ":3@c"}));
}

TEST(PlayerSelection, APlayerWithTwoNamesCountsOnceUnderItsFirstName) {
  // ":2" owns "b" and "c"; with c's owner answering first, "b" still names it.
  std::vector<std::string> names = {"a", "b", "c", "d", "e"};
  std::map<std::string, std::string> owners = {{"a", ":1"}, {"b", ":2"}, {"c", ":2"}, {"d", ":4"}, {"e", ":5"}};
  // Once "b" and "c" are both answered they have given one player for two questions, which leaves
  // room for "d". In reverse, "c" is recorded first as index 2, and the answer for "b" then lowers
  // it to 1.
  for (bool reverse : {false, true}) {
    Chosen chosen = choose(names, owners, 3, reverse);
    EXPECT_EQ(chosen.asked, (std::vector<std::string>{"a", "b", "c", "d"})) << reverse;
    EXPECT_EQ(chosen.players, (std::vector<std::string>{":1@a", ":2@b", ":4@d"})) << reverse;
    // Only the number is compared, as the order follows the replies: ":1", ":2", ":4" forwards,
    // but ":2", ":4", ":1" in reverse.
    EXPECT_EQ(chosen.called.size(), 3u) << "each chosen player is called once";
  }
}

TEST(PlayerSelection, NamesThatHaveGoneMakeRoomForTheNext) {
  std::vector<std::string> names = {"a", "b", "c", "d"};
  std::map<std::string, std::string> owners = {{"b", ":2"}, {"d", ":4"}};
  // "a" has no owner, so "c" is asked for; "c" has none either, so "d" follows.
  Chosen chosen = choose(names, owners, 2);
  EXPECT_EQ(chosen.asked, names);
  EXPECT_EQ(chosen.players, (std::vector<std::string>{":2@b", ":4@d"}));
}

TEST(PlayerSelection, FewerPlayersThanTheLimitAreAllChosen) {
  const struct {
    std::vector<std::string> names;
    std::size_t players;
  } cases[] = {{{}, 0}, {{"a"}, 1}, {{"a", "b", "c"}, 3}};
  for (const auto& c : cases) {
    std::map<std::string, std::string> owners;
    for (const auto& name : c.names) owners[name] = ":" + name;
    EXPECT_EQ(choose(c.names, owners, 32).players.size(), c.players);
  }
}

TEST(PlayerSelection, ChoosesTheFirstThirtyTwoOfForty) {
  std::vector<std::string> names;
  std::map<std::string, std::string> owners;
  for (int i = 0; i < 40; ++i) {
    // Starting at 100 keeps every number three digits long, so the names are in sorted order and
    // the 32nd is "p131".
    std::string name = "p" + std::to_string(100 + i);
    names.push_back(name);
    owners[name] = ":" + name;
  }
  Chosen chosen = choose(names, owners, 32, true);
  EXPECT_EQ(chosen.asked, std::vector<std::string>(names.begin(), names.begin() + 32));
  ASSERT_EQ(chosen.players.size(), 32u);
  EXPECT_EQ(chosen.players.back(), ":p131@p131");
}

}  // namespace
}  // namespace tunewhisk::mpris
