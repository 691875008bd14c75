# The Python that runs the process suites and the players and mock services they start. They need
# PyGObject and dbus-python, which a python3 earlier on the search path may lack (a per-user
# interpreter), so the first python3 that has them is taken unless Python3_EXECUTABLE is given.

function(gp_python_has_test_modules result candidate)
  execute_process(COMMAND ${candidate} -c "import gi, dbus" RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(status EQUAL 0)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

if(NOT Python3_EXECUTABLE)
  find_program(GP_TEST_PYTHON NAMES python3 VALIDATOR gp_python_has_test_modules
    DOC "A python3 that can import gi and dbus")
  if(GP_TEST_PYTHON)
    set(Python3_EXECUTABLE ${GP_TEST_PYTHON} CACHE FILEPATH "The Python that runs the process tests")
  endif()
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
gp_python_has_test_modules(usable ${Python3_EXECUTABLE})
if(NOT usable)
  message(FATAL_ERROR "${Python3_EXECUTABLE} cannot import gi and dbus, which the process tests need: install "
    "python3-gi and python3-dbus, or configure with -DPython3_EXECUTABLE=<a python3 that has them>")
endif()
