# src/exports.tsv is the one list of the library's exports. What follows from it is made
# into the build tree when CMake configures, and again whenever the table or its generator
# changes: nothing made from it is kept in the source tree.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(KALVESTA_EXPORT_TABLE ${CMAKE_SOURCE_DIR}/src/exports.tsv)
set(KALVESTA_EXPORTS_GENERATOR ${CMAKE_SOURCE_DIR}/scripts/gen-exports.py)
set(KALVESTA_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(GLOB_RECURSE _kalvesta_generator_modules CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scripts/exportgen/*.py)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${KALVESTA_EXPORT_TABLE} ${KALVESTA_EXPORTS_GENERATOR} ${_kalvesta_generator_modules}
             ${CMAKE_SOURCE_DIR}/include/kalvesta.h)

# Writes `output` from the table with the backend `what` (scripts/gen-exports.py --list).
function(kalvesta_from_export_table what output)
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${KALVESTA_EXPORTS_GENERATOR} ${KALVESTA_EXPORT_TABLE} ${what} ${output}
    RESULT_VARIABLE _status ERROR_VARIABLE _error)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "src/exports.tsv: ${_error}")
  endif()
endfunction()

# The X-macro list of the exports, one entry each, from which the command rows and their
# exports, kalvesta-cli's table and the tests' tables are made: included as
# "kalvesta_exports.def" from this folder.
set(KALVESTA_GENERATED_INCLUDE_DIR ${KALVESTA_GENERATED_DIR}/include)
kalvesta_from_export_table(xmacro ${KALVESTA_GENERATED_INCLUDE_DIR}/kalvesta_exports.def)

# The export definition of Kalvesta.dll: names, ordinals and the one alias. The Windows
# link uses it; the packages' MSVC import library is made from it.
set(KALVESTA_DEF_FILE ${KALVESTA_GENERATED_DIR}/kalvesta.def)
kalvesta_from_export_table(def ${KALVESTA_DEF_FILE})

# The Linux symbol list: the same names, everything else local.
set(KALVESTA_SYMBOL_MAP ${KALVESTA_GENERATED_DIR}/kalvesta.map)
kalvesta_from_export_table(map ${KALVESTA_SYMBOL_MAP})

# kalvesta-cli's help: each export's parameter names as kalvesta.h declares them, and what
# the table says it fills.
set(KALVESTA_CLI_HELP_SOURCE ${KALVESTA_GENERATED_DIR}/cli_help.cpp)
kalvesta_from_export_table(cli-help ${KALVESTA_CLI_HELP_SOURCE})
