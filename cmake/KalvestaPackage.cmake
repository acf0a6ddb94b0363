# CPack: one .deb per component on Linux (`cpack -G DEB`), one .zip of every component on
# Windows (`cpack -G ZIP`). Packages come from the shipping trees (the linux and win32
# presets), their binaries stripped; the .debs are made to pass lintian.
set(CPACK_PACKAGE_NAME kalvesta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kalvesta")
set(CPACK_PACKAGE_CONTACT "Kalvesta developers <developers@kalvesta.example>")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# Only these: an install rule left without a component is not shipped by accident.
set(CPACK_COMPONENTS_ALL library dev cli panel sim)
if(NOT WIN32)
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()
# And those of the parts that are built where their libraries are found (the board server and
# the network driver: Boost.Beast, and OpenSSL on Linux).
get_property(_more GLOBAL PROPERTY KALVESTA_MORE_COMPONENTS)
list(APPEND CPACK_COMPONENTS_ALL ${_more})

# Debian's form: a synopsis under 80 characters, then lines of at most 80. The Windows zip
# has no descriptions.
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "host library of the two-channel measurement board
Kalvesta is the library host applications load to drive the two-channel
measurement board (multimeter, oscilloscope, rolling acquisition, sensors,
calibration, EEPROM, serial pass-through) through its driver, libtarvion.so.")
set(CPACK_DEBIAN_DEV_DESCRIPTION "development files of the Kalvesta library
The header kalvesta.h, the CMake package Kalvesta::kalvesta and kalvesta.pc,
a link stub of the board driver, so that hosts link with no driver
installed, and the C API reference in HTML.")
set(CPACK_DEBIAN_CLI_DESCRIPTION "calls any Kalvesta export from the command line
kalvesta-cli starts the board, calls an export of the Kalvesta library and
prints what it filled; it also runs files of calls and draws captures.")
set(CPACK_DEBIAN_PANEL_DESCRIPTION "bench panel of the Kalvesta library in a web browser
kalvesta-panel starts the board and serves its readings, scope captures and a
rolling chart to a browser on this machine, behind a token.")
set(CPACK_DEBIAN_SIM_DESCRIPTION "virtual measurement board for Kalvesta hosts
A stand-in for the board driver libtarvion.so that simulates one board. It is
used only when LD_LIBRARY_PATH names its directory.")
set(CPACK_DEBIAN_PYTHON_DESCRIPTION "Python binding of the Kalvesta library
The module kalvesta calls every export of the Kalvesta library through
ctypes, with typed arguments and the result arrays and records it fills.
Its API reference in HTML comes with it.")
set(CPACK_DEBIAN_SERVER_DESCRIPTION "serves a machine's measurement boards to Kalvesta hosts elsewhere
kalvesta-board-server loads a board driver library (the vendor's, or the
virtual board of kalvesta-sim) and serves its boards to the network driver of
kalvesta-remote on other machines: one owner per board at a time, a key for
each client, and TLS with a certificate the clients pin.")
set(CPACK_DEBIAN_REMOTE_DESCRIPTION "network board driver for Kalvesta hosts
A stand-in for the board driver libtarvion.so that sends each driver call to
a kalvesta-board-server on another machine and answers with what the board
answered there. It is used only when LD_LIBRARY_PATH names its directory.")
set(CPACK_COMPONENT_DEV_DEPENDS library)
set(CPACK_COMPONENT_CLI_DEPENDS library)
set(CPACK_COMPONENT_PANEL_DEPENDS library)
set(CPACK_COMPONENT_PYTHON_DEPENDS library)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_PACKAGE_FILE_NAME Kalvesta-${PROJECT_VERSION}-win64)
  else()
    set(CPACK_PACKAGE_FILE_NAME Kalvesta-${PROJECT_VERSION}-win32)
  endif()
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON) # on the library, at its version
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kalvesta.example/")
  foreach(_component library dev cli panel sim python ${_more})
    string(TOUPPER ${_component} _upper)
    set(CPACK_DEBIAN_${_upper}_PACKAGE_NAME ${KALVESTA_DEB_${_component}})
  endforeach()
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_CLI_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PANEL_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_SIM_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
  set(CPACK_DEBIAN_REMOTE_PACKAGE_SECTION net)
  # What the server serves where no board is attached. The network driver links nothing of
  # the library (the host that loads it does): OpenSSL is all it needs, from shlibs as the server.
  set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS "${KALVESTA_DEB_sim}")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3:any")
  # The captures' arrays and plots; the meter reads and the mirror work without them.
  set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS "python3-numpy, python3-matplotlib")
  if(TARGET kalvesta_reference)
    # The references' search scripts are linked to Debian's copy of Sphinx's.
    set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libjs-sphinxdoc")
    string(APPEND CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS ", libjs-sphinxdoc")
  endif()
  # A host is built to run against the real driver; without a board, against this.
  set(CPACK_DEBIAN_DEV_PACKAGE_RECOMMENDS "${KALVESTA_DEB_sim}")
  # shlibs, so that hosts packaged in turn depend on this library at the right version.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  # The system libraries each binary needs. The driver belongs to no package: dpkg-shlibdeps
  # finds it in the link stub's directory and, with no package information for it, leaves
  # it out.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib ${CMAKE_BINARY_DIR}/link-stub)
  # CPack's library package calls ldconfig from maintainer scripts; Debian asks for the
  # ldconfig trigger instead. This rewrites the finished package so.
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/ldconfig-trigger.cmake)
  set(CPACK_KALVESTA_LIBRARY_DEB ${KALVESTA_DEB_library})
endif()

include(CPack)
