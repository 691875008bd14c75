#include "platform/system/executable_path.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "gp/install_layout.h"

#include <string>

namespace gp {
namespace {

TEST(PathBesideExecutable, NoTrustedPathNoLibraryPath) {
  char folder[] = "/tmp/gp-exe-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string link = std::string(folder) + "/self";
  const std::string relativeLink = std::string(folder) + "/relative";
  ASSERT_EQ(::symlink("/opt/app/bin/glimmerpane", link.c_str()), 0);
  ASSERT_EQ(::symlink("bin/glimmerpane", relativeLink.c_str()), 0);

  EXPECT_EQ(pathBesideExecutable("libwindowspaces.so", link.c_str()), "/opt/app/bin/libwindowspaces.so");
  // Without /proc (a sandbox), or with a link that names no absolute path, there is no folder to
  // trust; in particular not the current one.
  EXPECT_EQ(pathBesideExecutable("libwindowspaces.so", "/nonexistent/proc/self/exe"), "");
  EXPECT_EQ(pathBesideExecutable("libwindowspaces.so", relativeLink.c_str()), "");
  // The private library folder is reached from the executable's, as installed; without a
  // trusted executable path there is none either.
  EXPECT_EQ(privateLibraryPath("libwindowspaces.so", link.c_str()),
            "/opt/app/bin/" GP_PRIVATE_LIBDIR_FROM_BINDIR "/libwindowspaces.so");
  EXPECT_EQ(privateLibraryPath("libwindowspaces.so", relativeLink.c_str()), "");
  // The real one names this test binary's folder.
  EXPECT_EQ(pathBesideExecutable("x").front(), '/');

  ::unlink(link.c_str());
  ::unlink(relativeLink.c_str());
  ::rmdir(folder);
}

}  // namespace
}  // namespace gp
