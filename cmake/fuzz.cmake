# libFuzzer targets (clang only). Each one is also a test, run the same way for every suite: its
# kept inputs (regressions and seeds, in a folder of the source tree) first, then a few thousand
# fresh inputs from a fixed seed. New inputs go to a folder in the build tree, never into the
# kept ones. Any sanitizer report, undefined behaviour included, ends the run with a failure.

set(GP_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

# gp_fuzz_instrument_directory(): coverage and the same sanitizers for all the code of the calling
# directory, which its fuzz targets call into (the targets themselves add the libFuzzer driver).
# Everything built there links the sanitizer runtimes.
function(gp_fuzz_instrument_directory)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endfunction()

# gp_add_fuzz_target(NAME SOURCES file... [LIBRARIES lib...] [INCLUDES dir...] [CORPUS dir] [LABELS label...])
function(gp_add_fuzz_target name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "CORPUS" "SOURCES;LIBRARIES;INCLUDES;LABELS")
  add_executable(${name} ${arg_SOURCES})
  target_include_directories(${name} PRIVATE ${arg_INCLUDES})
  target_compile_options(${name} PRIVATE ${GP_FUZZ_FLAGS})
  target_link_options(${name} PRIVATE ${GP_FUZZ_FLAGS})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})

  set(fresh ${CMAKE_CURRENT_BINARY_DIR}/${name}_fresh)
  file(MAKE_DIRECTORY ${fresh})
  add_test(NAME fuzz_${name} COMMAND ${name} -runs=3000 -seed=1 -max_len=65536 ${fresh} ${arg_CORPUS})
  set(labels fuzz ${arg_LABELS})
  set_tests_properties(fuzz_${name} PROPERTIES LABELS "${labels}" TIMEOUT 600)
endfunction()
