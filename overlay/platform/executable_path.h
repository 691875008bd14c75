#pragma once
#include <string>

namespace gp {

// The folder that holds the running executable, for the libraries that lie next to it.
std::string executableDirectory();

}  // namespace gp
