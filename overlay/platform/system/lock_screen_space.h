#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/spaces/spaces_api.h"
#include "platform/system/shared_library.h"

namespace gp {

// A window-server space of its own at a fixed absolute level, holding the overlay's window above
// the lock screen. The spaces library is opened by absolute path and bound by name at run time;
// any failure while making the space gives none and gives back what was acquired.
class LockScreenSpace {
 public:
  static std::unique_ptr<LockScreenSpace> create(const std::string& libraryPath, std::int64_t windowNumber);
  ~LockScreenSpace();
  LockScreenSpace(const LockScreenSpace&) = delete;
  LockScreenSpace& operator=(const LockScreenSpace&) = delete;

  // Hides and destroys the space and closes the library, once; later calls do nothing.
  void close();

 private:
  LockScreenSpace() = default;

  std::unique_ptr<SharedLibrary> library_;
  std::int32_t connection_ = 0;
  std::int32_t space_ = 0;
  SLSHideSpacesFn hide_ = nullptr;
  SLSSpaceDestroyFn destroy_ = nullptr;
  bool closed_ = false;
};

}  // namespace gp
