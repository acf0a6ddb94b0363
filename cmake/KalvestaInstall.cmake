# What `cmake --install` and CPack put in place, by component:
#   library  libkalvesta.so.3 (Linux), Kalvesta.dll (Windows)
#   dev      the header, the link-time name or import libraries, the CMake package, kalvesta.pc
#   cli      kalvesta-cli
#   sim      the virtual board's driver library, in a directory of its own
# Included after the library target and before drivers/ and cli/, which add their own install
# rules with the destinations set here.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

foreach(_dir LIBDIR INCLUDEDIR BINDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${_dir}}")
    # The CMake package and kalvesta.pc find their files relative to themselves.
    message(FATAL_ERROR "CMAKE_INSTALL_${_dir} must be relative to the prefix for a relocatable package")
  endif()
endforeach()

# The virtual board's libtarvion.so answers for the real driver of the same name: kept out
# of the loader's default directories, it is used only when a run asks for it.
set(KALVESTA_INSTALL_SIMDIR ${CMAKE_INSTALL_LIBDIR}/kalvesta/sim)
set(KALVESTA_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kalvesta)

if(NOT WIN32)
  # Hosts link as -lkalvesta and record libkalvesta.so.3.
  set_target_properties(kalvesta PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
endif()

install(TARGETS kalvesta
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT dev
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(FILES ${CMAKE_SOURCE_DIR}/include/kalvesta.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)

if(WIN32)
  # MSVC's linker reads this import library; dlltool makes it from the definition the DLL
  # itself is linked with, so both name the same exports.
  set(KALVESTA_MSVC_IMPLIB ${CMAKE_BINARY_DIR}/Kalvesta.lib)
  add_custom_command(
    OUTPUT ${KALVESTA_MSVC_IMPLIB}
    COMMAND ${CMAKE_DLLTOOL} --input-def ${KALVESTA_DEF_FILE} --dllname Kalvesta.dll
            --output-lib ${KALVESTA_MSVC_IMPLIB}
    DEPENDS ${KALVESTA_DEF_FILE}
    COMMENT "Kalvesta.lib, the import library for MSVC"
    VERBATIM)
  add_custom_target(kalvesta_msvc_implib ALL DEPENDS ${KALVESTA_MSVC_IMPLIB})
  install(FILES ${KALVESTA_MSVC_IMPLIB} DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
endif()

# ---- The CMake package: find_package(Kalvesta CONFIG) gives Kalvesta::kalvesta ----------
# Written by hand rather than exported: the library links the driver's link stub, which is
# no part of the package, and a host needs only the real libtarvion.so when it runs.
if(WIN32)
  set(KALVESTA_PKG_LOCATION "${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:kalvesta>")
  set(KALVESTA_PKG_IMPLIB "${CMAKE_INSTALL_LIBDIR}/$<TARGET_LINKER_FILE_NAME:kalvesta>")
  set(KALVESTA_PKG_SONAME "")
else()
  set(KALVESTA_PKG_LOCATION "${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:kalvesta>")
  set(KALVESTA_PKG_IMPLIB "")
  set(KALVESTA_PKG_SONAME "$<TARGET_SONAME_FILE_NAME:kalvesta>")
endif()
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/KalvestaConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/KalvestaConfig.cmake.in
  INSTALL_DESTINATION ${KALVESTA_INSTALL_CMAKEDIR}
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_BINDIR KALVESTA_INSTALL_SIMDIR)
# The library's file names, as the build gives them.
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/package/KalvestaConfig.cmake
     INPUT ${CMAKE_BINARY_DIR}/package/KalvestaConfig.cmake.in)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/KalvestaConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/KalvestaConfig.cmake
              ${CMAKE_BINARY_DIR}/package/KalvestaConfigVersion.cmake
        DESTINATION ${KALVESTA_INSTALL_CMAKEDIR} COMPONENT dev)

# ---- pkg-config: kalvesta.pc, its prefix taken from where it lies ------------------------
file(RELATIVE_PATH KALVESTA_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" KALVESTA_PC_TO_PREFIX "${KALVESTA_PC_TO_PREFIX}")
if(WIN32)
  set(KALVESTA_PC_LIBS "-lKalvesta")
else()
  # The linker checks that libkalvesta.so's driver calls resolve, so it must see a
  # libtarvion.so: the real one where it is installed, else the virtual board. -rpath-link
  # is for the link only and leaves nothing in the host.
  set(KALVESTA_PC_LIBS "-lkalvesta -Wl,-rpath-link,\${libdir}/kalvesta/sim")
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/kalvesta.pc.in ${CMAKE_BINARY_DIR}/package/kalvesta.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/kalvesta.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT dev)

include(cmake/KalvestaPackage.cmake)
