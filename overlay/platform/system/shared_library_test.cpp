/*
 * Opens the library at kTwin to check which paths are accepted, how symbols resolve, and that
 * dropping the last handle unloads it.
 */
#include "platform/system/shared_library.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/spaces/spaces_twin.h"

namespace gp {
namespace {

const std::string kTwin = std::string(GP_SPACES_TWIN_DIR) + "/libwindowspaces_twin_full.so";

TEST(SharedLibraryTest, OpensOnlyByAbsolutePath) {
  struct Case {
    std::string path;
    bool opens;
  };
  const Case cases[] = {
      {kTwin, true},
      {"libc.so.6", false},  // found on the search path by the loader, refused here
      {"./libwindowspaces_twin_full.so", false},
      {"", false},
      {"/nonexistent/libwindowspaces.so", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SharedLibrary::open(c.path) != nullptr, c.opens) << c.path;
}

TEST(SharedLibraryTest, FindsExportedFunctionsAndUnloadsWhenDropped) {
  auto library = SharedLibrary::open(kTwin);
  ASSERT_NE(library, nullptr);
  EXPECT_TRUE(SharedLibrary::isLoaded(kTwin));
  EXPECT_NE(library->function<SpacesTwinJournalFn>("spacesTwinJournal"), nullptr);
  EXPECT_EQ(library->function<SpacesTwinJournalFn>("noSuchFunction"), nullptr);
  // isLoaded() closes the handle its own probe gets, so this reset gives up the only reference the
  // test holds. Another handle still open on kTwin in this process would keep it loaded and fail
  // the check below.
  library.reset();
  EXPECT_FALSE(SharedLibrary::isLoaded(kTwin));
}

}  // namespace
}  // namespace gp
