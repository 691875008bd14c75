#include "platform/system/lock_screen_space.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/spaces/spaces_twin.h"
#include "platform/system/shared_library.h"

namespace gp {
namespace {

constexpr std::int64_t kWindow = 0x2a00007;

std::string twinPath(const std::string& variant) {
  return std::string(GP_SPACES_TWIN_DIR) + "/libwindowspaces_twin_" + variant + ".so";
}

// The test's own handle on a twin keeps it loaded, so its journal outlives the object's handle.
// Dropping the test's handle then tells whether the object closed its own: the twin unloads
// only if every handle opened on it was closed.
class Twin {
 public:
  explicit Twin(const std::string& variant) : path(twinPath(variant)), library_(SharedLibrary::open(path)) {
    if (!library_) throw std::runtime_error("cannot load " + path);
    library_->function<SpacesTwinResetFn>("spacesTwinReset")();
  }

  void failWith(const char* function, std::int32_t result) {
    library_->function<SpacesTwinSetResultFn>("spacesTwinSetResult")(function, result);
  }
  std::string journal() const { return library_->function<SpacesTwinJournalFn>("spacesTwinJournal")(); }
  // Closes the test's handle and answers whether the twin is still loaded.
  bool releaseAndCheckLoaded() {
    library_.reset();
    return SharedLibrary::isLoaded(path);
  }

  const std::string path;

 private:
  std::unique_ptr<SharedLibrary> library_;
};

const std::string kCreated = "SLSMainConnectionID() SLSSpaceCreate(41,1,0)";
const std::string kLevelSet = kCreated + " SLSSpaceSetAbsoluteLevel(41,5,400)";
const std::string kWindowAdded = kLevelSet + " SLSSpaceAddWindowsAndRemoveFromSpaces(41,5,[44040199],7)";
const std::string kShown = kWindowAdded + " SLSShowSpaces(41,[5])";
const std::string kTornDown = " SLSHideSpaces(41,[5]) SLSSpaceDestroy(41,5)";

TEST(LockScreenSpaceTest, MissingLibraryGivesNone) {
  EXPECT_EQ(LockScreenSpace::create("/nonexistent/libwindowspaces.so", kWindow), nullptr);
  EXPECT_EQ(LockScreenSpace::create("", kWindow), nullptr);
}

TEST(LockScreenSpaceTest, MissingNameGivesNoneCallsNothingAndClosesTheLibrary) {
  for (const char* name : {"SLSMainConnectionID", "SLSSpaceCreate", "SLSSpaceSetAbsoluteLevel", "SLSShowSpaces",
                           "SLSHideSpaces", "SLSSpaceAddWindowsAndRemoveFromSpaces", "SLSSpaceDestroy"}) {
    SCOPED_TRACE(name);
    Twin twin(name);
    EXPECT_EQ(LockScreenSpace::create(twin.path, kWindow), nullptr);
    EXPECT_EQ(twin.journal(), "");
    EXPECT_FALSE(twin.releaseAndCheckLoaded());
  }
}

TEST(LockScreenSpaceTest, FailedStepUnwindsWhatWasAcquired) {
  struct Case {
    const char* failing;
    std::int32_t result;
    std::string journal;
  };
  const Case cases[] = {
      // No space was made: nothing to hide or destroy.
      {"SLSSpaceCreate", 0, kCreated},
      {"SLSSpaceCreate", -1, kCreated},
      // A space was made: it is hidden, then destroyed; the window is never moved after a level failure.
      {"SLSSpaceSetAbsoluteLevel", 1, kLevelSet + kTornDown},
      {"SLSSpaceAddWindowsAndRemoveFromSpaces", -3, kWindowAdded + kTornDown},
      {"SLSShowSpaces", 2, kShown + kTornDown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.failing) + " -> " + std::to_string(c.result));
    Twin twin("full");
    twin.failWith(c.failing, c.result);
    EXPECT_EQ(LockScreenSpace::create(twin.path, kWindow), nullptr);
    EXPECT_EQ(twin.journal(), c.journal);
    EXPECT_FALSE(twin.releaseAndCheckLoaded());
  }
}

TEST(LockScreenSpaceTest, FailingHideOrDestroyIsIgnored) {
  Twin twin("full");
  twin.failWith("SLSHideSpaces", 9);
  twin.failWith("SLSSpaceDestroy", 9);
  auto space = LockScreenSpace::create(twin.path, kWindow);
  ASSERT_NE(space, nullptr);
  space->close();
  EXPECT_EQ(twin.journal(), kShown + kTornDown);
  EXPECT_FALSE(twin.releaseAndCheckLoaded());
}

TEST(LockScreenSpaceTest, CreatesShowsAndTearsDownOnce) {
  Twin twin("full");
  Twin extraHandle("full");  // a second reference: a double dlclose would unload the twin too early
  auto space = LockScreenSpace::create(twin.path, kWindow);
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(twin.journal(), kShown);

  space->close();
  EXPECT_EQ(twin.journal(), kShown + kTornDown);
  space->close();
  space.reset();
  EXPECT_EQ(twin.journal(), kShown + kTornDown);

  EXPECT_TRUE(extraHandle.releaseAndCheckLoaded());
  EXPECT_FALSE(twin.releaseAndCheckLoaded());
}

TEST(LockScreenSpaceTest, DroppedWithoutCloseTearsDown) {
  Twin twin("full");
  auto space = LockScreenSpace::create(twin.path, kWindow);
  ASSERT_NE(space, nullptr);
  EXPECT_TRUE(SharedLibrary::isLoaded(twin.path));
  space.reset();
  EXPECT_EQ(twin.journal(), kShown + kTornDown);
  EXPECT_FALSE(twin.releaseAndCheckLoaded());
}

}  // namespace
}  // namespace gp
