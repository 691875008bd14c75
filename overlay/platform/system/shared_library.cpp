#include "platform/system/shared_library.h"

#include <dlfcn.h>

namespace gp {

std::unique_ptr<SharedLibrary> SharedLibrary::open(const std::string& absolutePath) {
  // A name without a slash would be looked up on the search path.
  if (absolutePath.empty() || absolutePath.front() != '/') return nullptr;
  void* handle = dlopen(absolutePath.c_str(), RTLD_NOW);
  if (!handle) return nullptr;
  return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle));
}

bool SharedLibrary::isLoaded(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

SharedLibrary::~SharedLibrary() { dlclose(handle_); }

void* SharedLibrary::symbol(const char* name) const { return dlsym(handle_, name); }

}  // namespace gp
