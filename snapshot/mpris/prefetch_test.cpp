/*
 * Checks that prefetched info reaches requests made before or after it arrives, and that the store
 * gives each entry out once. Handlers append to a vector passed as their user data, and the
 * private context runs only when a test calls runQueue(), so an answer given inline would show up
 * before that call.
 */
#include "prefetch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tunewhisk::mpris {
namespace {

// A private main context and the answers its handlers received.
class PrefetchTest : public ::testing::Test {
 protected:
  ~PrefetchTest() override { g_main_context_unref(queue_); }

  static void record(const Value* value, void* userData) {
    // A Value without text gives null here, recorded as a marker so that an empty answer still
    // leaves a trace.
    const std::string* text = value->text();
    static_cast<std::vector<std::string>*>(userData)->push_back(text ? *text : "<none>");
  }

  void runQueue() {
    // FALSE means not to block: the loop ends as soon as nothing is ready.
    while (g_main_context_iteration(queue_, FALSE)) {
    }
  }

  GMainContext* queue_ = g_main_context_new();
  std::vector<std::string> first_;
  std::vector<std::string> second_;
};

TEST_F(PrefetchTest, RequestsMadeBeforeTheAnswerGetItWhenItArrives) {
  PrefetchedInfo info;
  info.answer(queue_, record, &first_);
  info.answer(queue_, record, &second_);
  runQueue();
  EXPECT_TRUE(first_.empty() && second_.empty()) << "answered before the info came";

  info.settle(Value("Song"));
  EXPECT_TRUE(first_.empty()) << "answered inside settle, not on the queue";
  runQueue();
  EXPECT_EQ(first_, std::vector<std::string>{"Song"});
  EXPECT_EQ(second_, std::vector<std::string>{"Song"});

  info.settle(Value("Again"));  // a second answer reaches no earlier request
  runQueue();
  EXPECT_EQ(first_.size(), 1u);
}

TEST_F(PrefetchTest, RequestsMadeAfterTheAnswerGetItOnTheNextTurn) {
  PrefetchedInfo info;
  // Settling with an empty Value must count as answered, or the request below would wait forever.
  info.settle(Value());
  info.answer(queue_, record, &first_);
  EXPECT_TRUE(first_.empty()) << "answered inside the request";
  runQueue();
  EXPECT_EQ(first_, std::vector<std::string>{"<none>"});
}

TEST(PrefetchStore, GivesEachOwnersInfoOutOnceAndForgetsOlderLists) {
  auto a = std::make_shared<PrefetchedInfo>();
  auto b = std::make_shared<PrefetchedInfo>();
  PrefetchStore store;
  store.keep({{":1.4", a}, {":1.7", b}});
  EXPECT_EQ(store.take(":1.4"), a);
  EXPECT_EQ(store.take(":1.4"), nullptr) << "a second request reads afresh";
  EXPECT_EQ(store.take(":1.9"), nullptr);

  // The new list lacks ":1.7", whose entry was never taken from the first one, so finding it would
  // mean the lists were merged.
  store.keep({{":1.4", a}});
  EXPECT_EQ(store.take(":1.7"), nullptr) << "kept from an older list";
  EXPECT_EQ(store.take(":1.4"), a);
}

}  // namespace
}  // namespace tunewhisk::mpris
