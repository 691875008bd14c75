/*
 * Puts one window into a space of its own at a fixed absolute level, through functions looked up
 * by name in a library loaded at run time. create() loads, binds, makes the space and fills it; a
 * failing step undoes the earlier ones and gives null, so a created object starts out with an open
 * library and a space. close() gives both back, and the destructor calls it.
 */
#include "render/lock_screen_space.h"

#include <dlfcn.h>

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
bool bind(void* handle, const char* name, Fn& out) {
  out = reinterpret_cast<Fn>(dlsym(handle, name));
  return out != nullptr;
}

// Looks the names up in this order and stops at the first one missing.
bool bindAll(void* handle, SpacesFunctions& fns) {
  return bind(handle, "SLSMainConnectionID", fns.mainConnectionID) &&
         bind(handle, "SLSSpaceCreate", fns.spaceCreate) &&
         bind(handle, "SLSSpaceSetAbsoluteLevel", fns.setAbsoluteLevel) &&
         bind(handle, "SLSShowSpaces", fns.showSpaces) && bind(handle, "SLSHideSpaces", fns.hideSpaces) &&
         bind(handle, "SLSSpaceAddWindowsAndRemoveFromSpaces", fns.addWindows) &&
         bind(handle, "SLSSpaceDestroy", fns.spaceDestroy);
}

// An array holding one number, as the library takes window numbers and space ids.
struct OneNumber {
  std::int64_t value;
  // Holds the address of value in this same object, so a copy would still point into the one it
  // came from; hence no copying.
  SpacesNumberArray array{&value, 1};
  explicit OneNumber(std::int64_t v) : value(v) {}
  OneNumber(const OneNumber&) = delete;
  OneNumber& operator=(const OneNumber&) = delete;
};

}  // namespace

std::unique_ptr<LockScreenSpace> LockScreenSpace::create(const std::string& libraryPath,
                                                         std::int64_t windowNumber) {
  void* handle = dlopen(libraryPath.c_str(), RTLD_NOW);
  if (!handle) return nullptr;

  SpacesFunctions fns{};
  if (!bindAll(handle, fns)) {
    dlclose(handle);
    return nullptr;
  }

  std::int32_t connection = fns.mainConnectionID();
  std::int32_t space = fns.spaceCreate(connection, kSpaceKind, kSpaceOptions);
  // Only a positive id counts as a space. With none made, closing the library is the whole undo.
  if (space <= 0) {
    dlclose(handle);
    return nullptr;
  }

  OneNumber spaceArray(space);
  OneNumber windowArray(windowNumber);
  // Stops at the first call that does not return 0; the space is shown last, once the window is in
  // it.
  bool made = fns.setAbsoluteLevel(connection, space, kAbsoluteLevel) == 0 &&
              fns.addWindows(connection, space, &windowArray.array, kMoveWindowOptions) == 0 &&
              fns.showSpaces(connection, &spaceArray.array) == 0;
  if (!made) {
    // Give back in reverse order: the space, then the library.
    fns.hideSpaces(connection, &spaceArray.array);
    fns.spaceDestroy(connection, space);
    dlclose(handle);
    return nullptr;
  }

  std::unique_ptr<LockScreenSpace> result(new LockScreenSpace());
  result->handle_ = handle;
  result->connection_ = connection;
  result->space_ = space;
  result->hide_ = fns.hideSpaces;
  result->destroy_ = fns.spaceDestroy;
  return result;
}

LockScreenSpace::~LockScreenSpace() { close(); }

void LockScreenSpace::close() {
  if (closed_) return;
  // Set first, so an explicit close() followed by the destructor releases once. The library goes
  // last because hide_ and destroy_ point into it.
  closed_ = true;
  OneNumber spaceArray(space_);
  hide_(connection_, &spaceArray.array);
  destroy_(connection_, space_);
  dlclose(handle_);
}

}  // namespace gp
