# CPack: one .deb per component on Linux (`cpack -G DEB`), one .zip of every component on
# Windows (`cpack -G ZIP`). A package for users comes from a tree built without sanitizers.
set(CPACK_PACKAGE_NAME kalvesta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kalvesta")
set(CPACK_PACKAGE_CONTACT "Kalvesta developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Host library of the two-channel measurement board")
# Only these: an install rule left without a component is not shipped by accident.
set(CPACK_COMPONENTS_ALL library dev cli sim)

set(CPACK_COMPONENT_LIBRARY_DESCRIPTION
    "Kalvesta: the library host applications load to drive the two-channel measurement board through its driver, libtarvion.so")
set(CPACK_COMPONENT_DEV_DESCRIPTION
    "Kalvesta development files: kalvesta.h, the CMake package Kalvesta::kalvesta and kalvesta.pc")
set(CPACK_COMPONENT_CLI_DESCRIPTION "kalvesta-cli: calls any Kalvesta export from the command line")
set(CPACK_COMPONENT_SIM_DESCRIPTION
    "The Kalvesta virtual board: a stand-in board driver, used only when LD_LIBRARY_PATH names its directory")
set(CPACK_COMPONENT_DEV_DEPENDS library)
set(CPACK_COMPONENT_CLI_DEPENDS library)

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
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON) # dev and cli on the library, at its version
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libkalvesta${PROJECT_VERSION_MAJOR})
  set(CPACK_DEBIAN_DEV_PACKAGE_NAME libkalvesta-dev)
  set(CPACK_DEBIAN_CLI_PACKAGE_NAME kalvesta-cli)
  set(CPACK_DEBIAN_SIM_PACKAGE_NAME kalvesta-sim)
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_CLI_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_SIM_PACKAGE_SECTION utils)
  # The system libraries each binary needs (the sanitizer runtimes too, in a test build).
  # The driver belongs to no package: dpkg-shlibdeps finds it in the link stub's directory
  # and, with no package information for it, leaves it out.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib ${CMAKE_BINARY_DIR}/link-stub)
endif()

include(CPack)
