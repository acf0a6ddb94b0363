# Programs that load the library (kalvesta-cli, the examples, the tests' hosts) find the one
# they were built with through a run path relative to themselves: bin/../lib in the build
# tree and in an install. The library itself carries none, so that the driver it needs is
# found only where the system or the host says.
file(RELATIVE_PATH _kalvesta_bin_to_lib /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
set(KALVESTA_INSTALL_RUN_PATH "$ORIGIN/${_kalvesta_bin_to_lib}")

function(kalvesta_host_run_path target)
  if(WIN32)
    return() # Windows looks beside the program first.
  endif()
  get_target_property(_output ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT _output)
    set(_output ${KALVESTA_RUNTIME_DIR})
  endif()
  file(RELATIVE_PATH _to_lib ${_output} ${CMAKE_BINARY_DIR}/lib)
  # One run path for the build tree and the install, so that CMake never rewrites it: a
  # rewritten one is padded with empty entries, which the loader reads as the current
  # directory. In each place, the entry for the other names nothing or a system directory.
  set(_run_path "$ORIGIN/${_to_lib}" "${KALVESTA_INSTALL_RUN_PATH}")
  list(REMOVE_DUPLICATES _run_path)
  set_target_properties(${target} PROPERTIES
    SKIP_BUILD_RPATH OFF
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "${_run_path}")
endfunction()
