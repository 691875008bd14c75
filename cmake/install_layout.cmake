# Where things go when installed, and what the programs compiled here know about it.
#
# Libraries that only our own programs load, always by absolute path, live in a private folder
# outside the loader's search path: the spaces library, libtunewhisk.so and its now-playing
# service. Nothing links against them, so no program carries an RPATH.
set(GP_PRIVATE_LIBDIR "${CMAKE_INSTALL_LIBDIR}/glimmerpane" CACHE STRING
  "Folder of the private libraries, relative to the prefix")
# The programs find that folder from their own: from bin/ that is ../lib/<multiarch>/glimmerpane.
file(RELATIVE_PATH GP_PRIVATE_LIBDIR_FROM_BINDIR "${CMAKE_INSTALL_FULL_BINDIR}"
  "${CMAKE_INSTALL_PREFIX}/${GP_PRIVATE_LIBDIR}")

# systemd user units go where systemd says, relative to the prefix when its answer lies under it
# (so that `cmake --install --prefix` and DESTDIR move them along); lib/systemd/user without one.
set(systemd_user_units "")
if(PKG_CONFIG_EXECUTABLE)
  execute_process(
    COMMAND ${PKG_CONFIG_EXECUTABLE} --define-variable=prefix=${CMAKE_INSTALL_PREFIX}
            --variable=systemduserunitdir systemd
    OUTPUT_VARIABLE systemd_user_units OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(systemd_user_units MATCHES "^${CMAKE_INSTALL_PREFIX}/(.+)$")
  set(systemd_user_units "${CMAKE_MATCH_1}")
elseif(NOT systemd_user_units)
  set(systemd_user_units lib/systemd/user)
endif()
set(GP_SYSTEMD_USER_UNIT_DIR "${systemd_user_units}" CACHE STRING
  "Folder of systemd user units (relative to the prefix, or absolute)")

# One version for everything: the programs' --version, the Debian changelog, the extension.
set(GP_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/generated/version.h.in ${GP_GENERATED_DIR}/gp/version.h @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/generated/install_layout.h.in ${GP_GENERATED_DIR}/gp/install_layout.h @ONLY)
add_library(gp_generated INTERFACE)
target_include_directories(gp_generated INTERFACE ${GP_GENERATED_DIR})
