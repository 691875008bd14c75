#pragma once
#include <memory>
#include <string>

namespace gp {

// A shared library loaded at run time by its absolute path, never looked up on the library search
// path, with all of its symbols bound at once. Dropping it closes it.
class SharedLibrary {
 public:
  // The library at `absolutePath`, or none when the path is not absolute or the library cannot
  // be loaded.
  static std::unique_ptr<SharedLibrary> open(const std::string& absolutePath);
  // Whether the library at `path` is loaded in this process now; never loads it.
  static bool isLoaded(const std::string& path);

  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // The exported function of that name as a pointer of type Fn, or null when there is none.
  template <typename Fn>
  Fn function(const char* name) const {
    return reinterpret_cast<Fn>(symbol(name));
  }

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  void* symbol(const char* name) const;

  void* handle_;
};

}  // namespace gp
