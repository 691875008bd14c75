/*
 * Makes a space through functions looked up in a library at run time, and undoes it again.
 * Creation binds every function before calling one, then makes the space, sets its level, moves
 * the window in and shows it. On success the object takes over the library, the ids and the two
 * functions that teardown needs; close and the destructor share that teardown.
 */
#include "platform/system/lock_screen_space.h"

namespace gp {

namespace {

constexpr std::int32_t kSpaceKind = 1;
constexpr std::int32_t kSpaceOptions = 0;
constexpr std::int32_t kAbsoluteLevel = 400;
constexpr std::int32_t kMoveWindowOptions = 7;

// The seven functions, bound by name.
struct SpacesFunctions {
  SLSMainConnectionIDFn mainConnectionID;
  SLSSpaceCreateFn spaceCreate;
  SLSSpaceSetAbsoluteLevelFn setAbsoluteLevel;
  SLSShowSpacesFn showSpaces;
  SLSHideSpacesFn hideSpaces;
  SLSSpaceAddWindowsAndRemoveFromSpacesFn addWindows;
  SLSSpaceDestroyFn spaceDestroy;
};

template <typename Fn>
bool bind(const SharedLibrary& library, const char* name, Fn& out) {
  out = library.function<Fn>(name);
  return out != nullptr;
}

// Looks the names up in this order and stops at the first one missing.
bool bindAll(const SharedLibrary& library, SpacesFunctions& fns) {
  return bind(library, "SLSMainConnectionID", fns.mainConnectionID) &&
         bind(library, "SLSSpaceCreate", fns.spaceCreate) &&
         bind(library, "SLSSpaceSetAbsoluteLevel", fns.setAbsoluteLevel) &&
         bind(library, "SLSShowSpaces", fns.showSpaces) && bind(library, "SLSHideSpaces", fns.hideSpaces) &&
         bind(library, "SLSSpaceAddWindowsAndRemoveFromSpaces", fns.addWindows) &&
         bind(library, "SLSSpaceDestroy", fns.spaceDestroy);
}

// An array holding one number, as the library takes window numbers and space ids.
struct OneNumber {
  std::int64_t value;
  // Points into this same object, so a copy would still refer to the original's value; that is why
  // copying is deleted.
  SpacesNumberArray array{&value, 1};
  explicit OneNumber(std::int64_t v) : value(v) {}
  OneNumber(const OneNumber&) = delete;
  OneNumber& operator=(const OneNumber&) = delete;
};

}  // namespace

std::unique_ptr<LockScreenSpace> LockScreenSpace::create(const std::string& libraryPath, std::int64_t windowNumber) {
  auto library = SharedLibrary::open(libraryPath);
  if (!library) return nullptr;

  SpacesFunctions fns{};
  // No library function has run yet, so closing the library on return is all the undoing needed.
  if (!bindAll(*library, fns)) return nullptr;

  std::int32_t connection = fns.mainConnectionID();
  std::int32_t space = fns.spaceCreate(connection, kSpaceKind, kSpaceOptions);
  // Zero or a negative id means no space was made, so there is nothing to hide or destroy.
  if (space <= 0) return nullptr;

  OneNumber spaceArray(space);
  OneNumber windowArray(windowNumber);
  // The chain stops at the first nonzero result: if setting the level fails, the window is never
  // moved.
  bool made = fns.setAbsoluteLevel(connection, space, kAbsoluteLevel) == 0 &&
              fns.addWindows(connection, space, &windowArray.array, kMoveWindowOptions) == 0 &&
              fns.showSpaces(connection, &spaceArray.array) == 0;
  if (!made) {
    // Give back in reverse order: the space, then (on return) the library.
    fns.hideSpaces(connection, &spaceArray.array);
    fns.spaceDestroy(connection, space);
    return nullptr;
  }

  // The constructor is private, which std::make_unique could not call.
  std::unique_ptr<LockScreenSpace> result(new LockScreenSpace());
  // The object must own the library for as long as it holds hide_ and destroy_, which point into
  // it.
  result->library_ = std::move(library);
  result->connection_ = connection;
  result->space_ = space;
  result->hide_ = fns.hideSpaces;
  result->destroy_ = fns.spaceDestroy;
  return result;
}

LockScreenSpace::~LockScreenSpace() { close(); }

void LockScreenSpace::close() {
  if (closed_) return;
  // Set for good on the first call, so an explicit close followed by destruction tears down once.
  closed_ = true;
  OneNumber spaceArray(space_);
  // The results of both calls are ignored: a failed hide does not keep the space from being
  // destroyed.
  hide_(connection_, &spaceArray.array);
  destroy_(connection_, space_);
  // Goes last, since unloading the library would leave both function pointers dangling.
  library_.reset();
}

}  // namespace gp
