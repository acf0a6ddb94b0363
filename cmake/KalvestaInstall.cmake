# What `cmake --install` and CPack put in place, by component:
#   library  libkalvesta.so.3 (Linux), Kalvesta.dll (Windows)
#   dev      the header, the link-time name or import libraries, the CMake package, kalvesta.pc
#            and, on Linux, the driver's link stub and the C API reference (HTML)
#   cli      kalvesta-cli (and its manual page)
#   panel    kalvesta-panel, the bench panel (and its manual page)
#   sim      the virtual board's driver library, in a directory of its own
#   server   kalvesta-board-server, which serves a machine's boards to the network driver (and
#            its manual page); on Windows the 32-bit one, in both zips
#   remote   the network driver, in a directory of its own (on Windows with a Kalvesta.dll
#            beside it, as a host started there needs)
#   python   the Python binding and its API reference (HTML) (Linux; on Windows the dev
#            component carries both bindings, the host guide and the examples)
# Each also installs the licence: share/doc/<its Debian package>/ on Linux (with the
# changelog), beside the README at the top of the Windows tree.
# Included after the library target and before drivers/ and cli/, which add their own install
# rules with the destinations set here.
# Linux libraries go to the multiarch directory (lib/x86_64-linux-gnu) as Debian has them,
# whatever the prefix, so that the packages of any tree put kalvesta.pc where cross builds'
# pkg-config looks. A value given on the command line wins.
if(NOT WIN32 AND NOT DEFINED CMAKE_INSTALL_LIBDIR AND CMAKE_LIBRARY_ARCHITECTURE)
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (lib/<multiarch>)")
endif()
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
# The recording driver, likewise apart: kalvesta-cli record finds it relative to its own bin/.
set(KALVESTA_INSTALL_RECORDDIR ${CMAKE_INSTALL_LIBDIR}/kalvesta/record)
# The network driver, likewise apart: it answers for the board driver only where a run asks.
set(KALVESTA_INSTALL_REMOTEDIR ${CMAKE_INSTALL_LIBDIR}/kalvesta/remote)
set(KALVESTA_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kalvesta)
# Only for linking: a host's linker checks that libkalvesta.so's calls into the driver
# resolve, and this stub answers for it when no driver is installed. No loader looks here.
set(KALVESTA_INSTALL_LINKSTUBDIR ${CMAKE_INSTALL_LIBDIR}/kalvesta/link)
set(KALVESTA_INSTALL_PYTHONDIR lib/python3/dist-packages CACHE STRING
    "Where the python component installs the package kalvesta, relative to the prefix")
set(KALVESTA_DEB_library libkalvesta${PROJECT_VERSION_MAJOR})
set(KALVESTA_DEB_dev libkalvesta-dev)
set(KALVESTA_DEB_cli kalvesta-cli)
set(KALVESTA_DEB_sim kalvesta-sim)
set(KALVESTA_DEB_python python3-kalvesta)
set(KALVESTA_DEB_panel kalvesta-panel)
set(KALVESTA_DEB_server kalvesta-board-server)
set(KALVESTA_DEB_remote kalvesta-remote)
include(${CMAKE_CURRENT_LIST_DIR}/KalvestaRunPath.cmake)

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
  # mingw's -lkalvesta looks for libkalvesta.dll.a: the import library by the name hosts
  # link with on Linux too.
  set_target_properties(kalvesta PROPERTIES ARCHIVE_OUTPUT_NAME kalvesta)
  # MSVC's linker reads this import library, made from the definition the DLL itself is
  # linked with, so both name the same exports. llvm-dlltool's members are marked safe for
  # /SAFESEH, which MSVC's and LLVM's linkers apply to x86 images by default; binutils'
  # dlltool's are not, and such a linker refuses them.
  # The machine decides the symbol names: x86 prefixes each C name with an underscore
  # (_WAITBOARDINIT is __WAITBOARDINIT in the library), x86-64 does not.
  find_program(KALVESTA_LLVM_DLLTOOL NAMES llvm-dlltool-14 llvm-dlltool REQUIRED)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(_implib_machine i386:x86-64)
  else()
    set(_implib_machine i386)
  endif()
  set(KALVESTA_MSVC_IMPLIB ${CMAKE_BINARY_DIR}/Kalvesta.lib)
  add_custom_command(
    OUTPUT ${KALVESTA_MSVC_IMPLIB}
    COMMAND ${KALVESTA_LLVM_DLLTOOL} -m ${_implib_machine} -d ${KALVESTA_DEF_FILE} -D Kalvesta.dll -l ${KALVESTA_MSVC_IMPLIB}
    DEPENDS ${KALVESTA_DEF_FILE}
    COMMENT "Kalvesta.lib, the import library for MSVC"
    VERBATIM)
  add_custom_target(kalvesta_msvc_implib ALL DEPENDS ${KALVESTA_MSVC_IMPLIB})
  install(FILES ${KALVESTA_MSVC_IMPLIB} DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/README.md DESTINATION . COMPONENT library)
  # What a Windows host developer starts from, at the top of the tree beside the README: the
  # host guide, the bindings (the .NET source file, the Python package) and the examples.
  install(FILES ${CMAKE_SOURCE_DIR}/docs/host-guide.md ${CMAKE_SOURCE_DIR}/docs/recording.md
                ${CMAKE_SOURCE_DIR}/docs/board-description.md ${CMAKE_SOURCE_DIR}/docs/sigrok.md
          DESTINATION docs COMPONENT dev)
  install(FILES ${CMAKE_SOURCE_DIR}/bindings/README.md DESTINATION bindings COMPONENT dev)
  include(${CMAKE_SOURCE_DIR}/bindings/dotnet/sources.cmake)
  install(FILES ${KALVESTA_DOTNET_SOURCES} DESTINATION bindings/dotnet COMPONENT dev)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/bindings/python/kalvesta DESTINATION bindings/python COMPONENT dev
          FILES_MATCHING PATTERN "*.py" PATTERN "__pycache__" EXCLUDE)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION examples COMPONENT dev
          FILES_MATCHING PATTERN "*.c" PATTERN "*.cpp" PATTERN "*.py" PATTERN "*.cs" PATTERN "CMakeLists.txt"
                         PATTERN "__pycache__" EXCLUDE)
else()
  install(TARGETS tarvion_link LIBRARY DESTINATION ${KALVESTA_INSTALL_LINKSTUBDIR} COMPONENT dev)
  # The Python binding as a plain package directory, importable from the prefix's
  # dist-packages (Debian's python3 reads /usr/lib/python3/dist-packages).
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/bindings/python/kalvesta DESTINATION ${KALVESTA_INSTALL_PYTHONDIR}
          COMPONENT python FILES_MATCHING PATTERN "*.py" PATTERN "__pycache__" EXCLUDE)
  # The licence and the changelog, where Debian keeps them for each package.
  set(KALVESTA_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/package/changelog.gz)
  add_custom_command(
    OUTPUT ${KALVESTA_CHANGELOG_GZ}
    COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${KALVESTA_CHANGELOG_GZ}
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
    COMMENT "The packages' changelog")
  add_custom_target(kalvesta_changelog ALL DEPENDS ${KALVESTA_CHANGELOG_GZ})
  # Debian's copyright file is LICENSE in its machine-readable form.
  file(READ ${CMAKE_SOURCE_DIR}/LICENSE _license)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _holder "${_license}")
  set(_holder "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "^[^\n]*\n\n[^\n]*\n\n" "" _terms "${_license}") # the title and the notice
  string(REGEX REPLACE "\n+$" "" _terms "${_terms}")
  string(REPLACE "\n\n" "\n.\n" _terms "${_terms}")
  string(REPLACE "\n" "\n " _terms "${_terms}")
  file(WRITE ${CMAKE_BINARY_DIR}/package/copyright
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: Kalvesta\n\n"
       "Files: *\nCopyright: ${_holder}\nLicense: Expat\n ${_terms}\n")
endif()
# The licence and the changelog of a component's Debian package (Linux; on Windows the
# library component's licence serves the zip). A part that adds a component calls it.
function(kalvesta_debian_docs component)
  if(WIN32)
    return()
  endif()
  install(FILES ${CMAKE_BINARY_DIR}/package/copyright
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${KALVESTA_DEB_${component}} COMPONENT ${component})
  install(FILES ${KALVESTA_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${KALVESTA_DEB_${component}}
          COMPONENT ${component})
endfunction()
foreach(_component library dev cli panel sim python)
  kalvesta_debian_docs(${_component})
endforeach()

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
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_BINDIR KALVESTA_INSTALL_SIMDIR
            KALVESTA_INSTALL_LINKSTUBDIR)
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
  set(KALVESTA_PC_LIBS "-lkalvesta")
else()
  # The linker checks that libkalvesta.so's driver calls resolve: the link stub of the dev
  # component answers, so a host links with no driver installed. -rpath-link is for the
  # link only and leaves nothing in the host.
  set(KALVESTA_PC_LIBS "-lkalvesta -Wl,-rpath-link,\${libdir}/kalvesta/link")
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/kalvesta.pc.in ${CMAKE_BINARY_DIR}/package/kalvesta.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/kalvesta.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT dev)

# The API references and their install rules. CPack (cmake/KalvestaPackage.cmake) is
# included at the end of the top-level CMakeLists.txt, when every part has said which
# components it adds.
include(${CMAKE_CURRENT_LIST_DIR}/KalvestaReference.cmake)

# A program's manual page (section 1), made by help2man from its own --help and --version,
# so that it says what the program does, with the sections of <target>.h2m beside its
# sources when there is one (EXAMPLES, ENVIRONMENT). Linux native builds only.
function(kalvesta_manual_page target component description)
  if(WIN32 OR CMAKE_CROSSCOMPILING)
    return()
  endif()
  find_program(KALVESTA_HELP2MAN help2man)
  if(NOT KALVESTA_HELP2MAN)
    message(STATUS "${target}: no help2man, no manual page (scripts/setup installs it)")
    return()
  endif()
  set(_page ${CMAKE_CURRENT_BINARY_DIR}/${target}.1)
  set(_include ${CMAKE_CURRENT_SOURCE_DIR}/${target}.h2m)
  set(_include_option "")
  if(EXISTS ${_include})
    set(_include_option --include=${_include})
  else()
    set(_include "")
  endif()
  add_custom_command(
    OUTPUT ${_page}.gz
    COMMAND ${KALVESTA_HELP2MAN} --no-info --section=1 "--name=${description}" ${_include_option}
            --output=${_page} $<TARGET_FILE:${target}>
    COMMAND gzip -9n -f ${_page}
    DEPENDS ${target} ${_include}
    COMMENT "${target}.1, the manual page"
    VERBATIM)
  add_custom_target(${target}_manual ALL DEPENDS ${_page}.gz)
  install(FILES ${_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()
