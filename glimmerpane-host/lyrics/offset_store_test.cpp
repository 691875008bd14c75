/*
 * Checks that offsets survive from one OffsetStore to the next through the file, and that unusable
 * contents count as no offsets.
 */
#include "lyrics/offset_store.h"

#include <gtest/gtest.h>

#include "temp_dir_fixture.h"

namespace gp::host {
namespace {

TEST(OffsetStore, RemembersEachSourceAcrossRuns) {
  TempDir dir;
  std::string path = dir.path("state/glimmerpane/offsets.json");
  std::string error;
  {
    // The scope ends this store before the next one opens, so the values can come only from the
    // file.
    OffsetStore store(path);
    EXPECT_EQ(store.get("/music/a.lrc"), 0);
    ASSERT_TRUE(store.set("/music/a.lrc", 200, error)) << error;
    ASSERT_TRUE(store.set("tags:/music/b.flac", -150, error)) << error;
    ASSERT_TRUE(store.set("/music/far.lrc", 1e9, error)) << error;
  }
  OffsetStore again(path);
  EXPECT_EQ(again.get("/music/a.lrc"), 200);
  EXPECT_EQ(again.get("tags:/music/b.flac"), -150);
  EXPECT_EQ(again.get("/music/far.lrc"), kMaxOffsetMs) << "clamped";
  // Back to zero: forgotten.
  ASSERT_TRUE(again.set("/music/a.lrc", 0, error));
  EXPECT_EQ(dir.read("state/glimmerpane/offsets.json").find("a.lrc"), std::string::npos);
}

TEST(OffsetStore, ABrokenFileStartsAfresh) {
  TempDir dir;
  // The good text comes last, because each write replaces the file and the check after the loop
  // reads what is left.
  for (const char* text : {"{", "[1,2]", R"({"/a.lrc":"x","/b.lrc":1e400})", R"({"/c.lrc":250})"}) {
    std::string path = dir.write("offsets.json", text);
    OffsetStore store(path);
    EXPECT_EQ(store.get("/a.lrc"), 0) << text;
    EXPECT_EQ(store.get("/b.lrc"), 0) << text;
  }
  EXPECT_EQ(OffsetStore(dir.path("offsets.json")).get("/c.lrc"), 250);
}

}  // namespace
}  // namespace gp::host
