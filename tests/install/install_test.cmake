# The installed package as a host developer meets it. Run as
#   cmake -DSTEP=<step> -D... -P install_test.cmake
# Steps:
#   install       every component into a prefix of its own and all into PREFIX; each holds
#                 exactly the files of its table below
#   find_package  a host project built through find_package(Kalvesta CONFIG), run against
#                 the virtual board of the prefix
#   pkg_config    the same host compiled through pkg-config (Windows: also linked with the
#                 MSVC import library), run
#   cli           the installed kalvesta-cli, run; on Linux its record finds the installed
#                 recorder by itself
#   examples      examples/c and examples/cpp built against the prefix and run
#   remote        (Linux) the installed kalvesta-board-server serving the prefix's virtual
#                 board to the installed kalvesta-cli, which loads the installed network driver
#                 (its directory on LD_LIBRARY_PATH); the package step does the same with the
#                 packages, and on Windows with the zip's files (a host copied into the network
#                 driver's directory, which holds the Kalvesta.dll it needs)
#   msvc          (Windows) a host compiled for the MSVC ABI (x86 or x86-64, as the tree) with
#                 no C runtime, linked by lld-link with its default options against the
#                 installed Kalvesta.lib, run
#   package       cpack's packages: per component exactly the files of the tables, every
#                 binary in them stripped. Linux:
#                 libkalvesta3 and libkalvesta-dev installed by dpkg into a scratch root,
#                 the host built there through CMake and pkg-config with no driver present;
#                 then the virtual board, the CLI, the panel, the Python binding, the board
#                 server and the network driver installed and the hosts run, one through the
#                 server; then every package removed, leaving nothing. Windows: the zip
#                 unpacked, the host built against it and run, directly and through the server.
#   lintian       (Linux) lintian over the packages of the step above: no error, no warning
# Variables: STEP, SYSTEM (Linux or Windows), MORE_COMPONENTS (those of the parts built where
# their libraries are found, comma-separated: remote, server), BUILD_DIR, SOURCE_DIR, WORK_DIR, PREFIX, LIBDIR,
# GENERATOR, MAKE_PROGRAM, C_COMPILER, CXX_COMPILER, C_FLAGS, CXX_FLAGS, LINK_FLAGS,
# TOOLCHAIN_FILE (Windows), RUNNER (Windows: scripts/wine-run or wine-run64), POINTER_BYTES,
# PKG_CONFIG, CPACK, DPKG_DEB, DPKG, LINTIAN, PYTHON, OBJDUMP, MSVC_CC and LLD_LINK (Windows).
cmake_minimum_required(VERSION 3.25)

# ---- What each component installs, relative to the prefix; "a -> b" is a symbolic link ----
# Debian package of each component, and what its Depends must and must not name.
set(deb_library libkalvesta3)
set(deb_dev libkalvesta-dev)
set(deb_cli kalvesta-cli)
set(deb_sim kalvesta-sim)
set(deb_python python3-kalvesta)
set(deb_panel kalvesta-panel)
set(deb_server kalvesta-board-server)
set(deb_remote kalvesta-remote)
set(depends_dev "libkalvesta3 (= 3.1.1)")
set(depends_cli "libkalvesta3 (= 3.1.1)")
set(depends_python "libkalvesta3 (= 3.1.1)")
set(depends_panel "libkalvesta3 (= 3.1.1)")
# The server and the network driver link nothing of the library, and OpenSSL (its runtime
# package, as shlibs name it) for the keys' proofs and TLS.
set(depends_matching_server "^libssl3( |$)")
set(depends_matching_remote "^libssl3( |$)")
set(depends_not_server "^libkalvesta")
set(depends_not_remote "^libkalvesta")

# The licence and the changelog of each Debian package.
function(debian_docs component out)
  set(${out} "share/doc/${deb_${component}}/copyright" "share/doc/${deb_${component}}/changelog.gz" PARENT_SCOPE)
endfunction()
debian_docs(library _docs_library)
debian_docs(dev _docs_dev)
debian_docs(cli _docs_cli)
debian_docs(sim _docs_sim)
debian_docs(python _docs_python)
debian_docs(panel _docs_panel)
debian_docs(server _docs_server)
debian_docs(remote _docs_remote)
set(python_modules __init__ board _calls _exports _header _loader _version capture codes errors library raw records
    session sigrok)
list(TRANSFORM python_modules REPLACE "(.+)" "lib/python3/dist-packages/kalvesta/\\1.py")

# The API references (Linux): every file the build made, Sphinx's scripts links to Debian's
# libjs-sphinxdoc, as cmake/KalvestaReference.cmake installs them.
function(reference_files part component out)
  set(_html ${BUILD_DIR}/reference/${part}/html)
  set(_entries "")
  file(GLOB_RECURSE _files LIST_DIRECTORIES false RELATIVE ${_html} ${_html}/*)
  foreach(_file IN LISTS _files)
    get_filename_component(_name ${_file} NAME)
    set(_installed "share/doc/${deb_${component}}/html/${_file}")
    if(_name STREQUAL ".buildinfo")
      continue()
    elseif(_file MATCHES "^_static/(doctools|jquery|language_data|searchtools|underscore|_sphinx_javascript_frameworks_compat|sphinx_highlight)\\.js$")
      list(APPEND _entries "${_installed} -> ../../../../javascript/sphinxdoc/1.0/${_name}")
    else()
      list(APPEND _entries "${_installed}")
    endif()
  endforeach()
  set(${out} ${_entries} PARENT_SCOPE)
endfunction()
reference_files(c dev _reference_dev)
reference_files(python python _reference_python)

set(Linux_library "${LIBDIR}/libkalvesta.so.3.1.1" "${LIBDIR}/libkalvesta.so.3 -> libkalvesta.so.3.1.1" ${_docs_library})
set(Linux_dev
    "include/kalvesta.h"
    "${LIBDIR}/libkalvesta.so -> libkalvesta.so.3"
    "${LIBDIR}/kalvesta/link/libtarvion.so"
    "${LIBDIR}/cmake/Kalvesta/KalvestaConfig.cmake"
    "${LIBDIR}/cmake/Kalvesta/KalvestaConfigVersion.cmake"
    "${LIBDIR}/pkgconfig/kalvesta.pc"
    ${_docs_dev} ${_reference_dev})
set(Linux_cli "bin/kalvesta-cli" "share/man/man1/kalvesta-cli.1.gz" ${_docs_cli})
set(Linux_panel "bin/kalvesta-panel" "share/man/man1/kalvesta-panel.1.gz" ${_docs_panel})
# The virtual board, and the recording driver that is put in front of a real driver.
set(Linux_sim "${LIBDIR}/kalvesta/sim/libtarvion.so" "${LIBDIR}/kalvesta/sim/TARVION-SIM.board.json" "${LIBDIR}/kalvesta/record/libtarvion.so" ${_docs_sim})
set(Linux_python ${python_modules} ${_docs_python} ${_reference_python})
set(Linux_server "bin/kalvesta-board-server" "share/man/man1/kalvesta-board-server.1.gz" ${_docs_server})
# The network driver, apart from the virtual board's and the real driver's directories.
set(Linux_remote "${LIBDIR}/kalvesta/remote/libtarvion.so" ${_docs_remote})
set(Windows_library "bin/Kalvesta.dll" "LICENSE" "README.md")
set(Windows_dev
    "include/kalvesta.h"
    "lib/libkalvesta.dll.a"
    "lib/Kalvesta.lib"
    "lib/cmake/Kalvesta/KalvestaConfig.cmake"
    "lib/cmake/Kalvesta/KalvestaConfigVersion.cmake"
    "lib/pkgconfig/kalvesta.pc"
    # What a Windows host developer starts from: the guides, both bindings, the examples.
    "docs/host-guide.md" "docs/recording.md" "docs/board-description.md" "docs/sigrok.md" "bindings/README.md"
    "bindings/dotnet/Kalvesta.cs" "bindings/dotnet/BoardDescription.cs" "bindings/dotnet/KalvestaException.cs"
    "bindings/dotnet/Board.cs" "bindings/dotnet/BoardCaptures.cs" "bindings/dotnet/Capture.cs"
    "examples/c/CMakeLists.txt" "examples/c/voltmeter.c" "examples/cpp/CMakeLists.txt" "examples/cpp/scope.cpp"
    "examples/python/measure.py" "examples/python/rolling_log.py" "examples/python/scope.py"
    "examples/csharp/Measure.cs" "examples/csharp/Scope.cs" "examples/csharp/RollingLog.cs")
list(TRANSFORM python_modules REPLACE "^lib/python3/dist-packages/" "bindings/python/" OUTPUT_VARIABLE _windows_python)
list(APPEND Windows_dev ${_windows_python})
set(Windows_cli "bin/kalvesta-cli.exe")
set(Windows_panel "bin/kalvesta-panel.exe")
# The 32-bit virtual board (with its board description) and recorder in both zips: a 64-bit
# host records behind the bridge.
set(Windows_sim "lib/kalvesta/sim/Tarvion.dll" "lib/kalvesta/sim/TARVION-SIM.board.json" "lib/kalvesta/record/Tarvion.dll")
# The 32-bit server in both zips (a bench PC runs the vendor's 32-bit driver), and the network
# driver of the zip's own bitness in a directory of its own, with the Kalvesta.dll that a host
# started from there loads.
set(Windows_server "bin/kalvesta-board-server.exe" "docs/remote.md")
set(Windows_remote "lib/kalvesta/remote/Tarvion.dll" "lib/kalvesta/remote/Kalvesta.dll")
if(SYSTEM STREQUAL "Windows")
  set(components library dev cli panel sim)
else()
  set(components library dev cli panel sim python)
endif()
string(REPLACE "," ";" _more "${MORE_COMPONENTS}")
list(APPEND components ${_more})
set(Windows_package Kalvesta-3.1.1-win32)
if(POINTER_BYTES EQUAL 8)
  # A 64-bit host's library comes with the bridge and its 32-bit helper; the virtual board is
  # the 32-bit one, which KALVESTA_DRIVER32 names for the helper.
  list(APPEND Windows_library "bin/Tarvion.dll" "bin/driver32/kalvesta-driver32.exe")
  set(Windows_package Kalvesta-3.1.1-win64)
endif()

function(fail)
  string(JOIN "" _text ${ARGN})
  message(FATAL_ERROR "${_text}")
endfunction()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE _status OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(NOT _status EQUAL 0)
    string(JOIN " " _command ${ARGN})
    fail("failed (${_status}): ${_command}\n${_out}")
  endif()
  set(run_output "${_out}" PARENT_SCOPE)
endfunction()

# The files and links under dir, as in the tables.
function(list_tree dir out)
  file(GLOB_RECURSE _files LIST_DIRECTORIES false RELATIVE ${dir} ${dir}/*)
  set(_entries "")
  foreach(_file IN LISTS _files)
    if(IS_SYMLINK ${dir}/${_file})
      file(READ_SYMLINK ${dir}/${_file} _target)
      list(APPEND _entries "${_file} -> ${_target}")
    else()
      list(APPEND _entries "${_file}")
    endif()
  endforeach()
  list(SORT _entries)
  set(${out} "${_entries}" PARENT_SCOPE)
endfunction()

function(expect_entries what actual expected)
  list(SORT expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    set(_extra ${actual})
    set(_missing ${expected})
    if(expected)
      list(REMOVE_ITEM _extra ${expected})
    endif()
    if(actual)
      list(REMOVE_ITEM _missing ${actual})
    endif()
    string(REPLACE ";" "\n  " _extra "${_extra}")
    string(REPLACE ";" "\n  " _missing "${_missing}")
    fail("${what}: not the expected files\nmissing:\n  ${_missing}\nunexpected:\n  ${_extra}")
  endif()
endfunction()

# ---- Running a host against the virtual board of a prefix -------------------------------
# In a directory of its own, so that no KALVESTA.INI or board configuration of another run
# is read.
# The library is found through the search path, or with HOST_FINDS_LIBRARY set, by the
# host itself (its run path); the virtual board always through the search path.
function(run_host prefix name)
  set(_dir ${WORK_DIR}/run-${name})
  file(REMOVE_RECURSE ${_dir})
  file(MAKE_DIRECTORY ${_dir})
  if(SYSTEM STREQUAL "Windows")
    # Kalvesta.dll and the virtual board's Tarvion.dll found through the search path.
    set(_env "WINEPATH=${prefix}/bin\\;${prefix}/lib/kalvesta/sim")
    if(POINTER_BYTES EQUAL 8)
      list(APPEND _env "KALVESTA_DRIVER32=Z:${prefix}/lib/kalvesta/sim/Tarvion.dll")
    endif()
    set(_runner ${RUNNER})
  elseif(HOST_FINDS_LIBRARY)
    set(_env "LD_LIBRARY_PATH=${prefix}/${LIBDIR}/kalvesta/sim")
    set(_runner "")
  else()
    set(_env "LD_LIBRARY_PATH=${prefix}/${LIBDIR}/kalvesta/sim:${prefix}/${LIBDIR}")
    set(_runner "")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${_env} ${_runner} ${ARGN}
                  WORKING_DIRECTORY ${_dir} RESULT_VARIABLE _status OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  message(STATUS "${name}: ${_out}")
  if(NOT _status EQUAL 0)
    fail("${name} failed against the virtual board of ${prefix} (${_status}):\n${_out}")
  endif()
endfunction()

function(build_with_find_package prefix source name)
  set(_build ${WORK_DIR}/build-${name})
  file(REMOVE_RECURSE ${_build})
  set(_args -S ${source} -B ${_build} -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
      -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=RelWithDebInfo
      -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
      "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
  if(TOOLCHAIN_FILE)
    list(APPEND _args -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE})
  endif()
  run(${CMAKE_COMMAND} ${_args})
  run(${CMAKE_COMMAND} --build ${_build})
  set(built_dir ${_build} PARENT_SCOPE)
endfunction()

function(exe name out)
  if(SYSTEM STREQUAL "Windows")
    set(${out} ${name}.exe PARENT_SCOPE)
  else()
    set(${out} ${name} PARENT_SCOPE)
  endif()
endfunction()

function(check_find_package prefix tag)
  build_find_package_host(${prefix} ${tag})
  run_host(${prefix} find_package-${tag} ${find_package_host})
endfunction()

function(build_find_package_host prefix tag)
  build_with_find_package(${prefix} ${CMAKE_CURRENT_LIST_DIR}/consumer consumer-${tag})
  exe(kalvesta_consumer _exe)
  set(find_package_host ${built_dir}/${_exe} PARENT_SCOPE)
endfunction()

function(check_pkg_config prefix tag)
  build_pkg_config_host(${prefix} ${tag})
  run_host(${prefix} pkg-config-${tag} ${pkg_config_host})
  if(SYSTEM STREQUAL "Windows")
    # The import library made for MSVC, read here by the mingw linker: the same names.
    exe(consumer-msvc-implib _exe)
    run(${C_COMPILER} ${pkg_config_flags} ${CMAKE_CURRENT_LIST_DIR}/consumer/consumer.c
        ${prefix}/lib/Kalvesta.lib -o ${WORK_DIR}/build-pkg-config-${tag}/${_exe})
    run_host(${prefix} msvc-implib-${tag} ${WORK_DIR}/build-pkg-config-${tag}/${_exe})
  endif()
endfunction()

# The host compiled and linked with what pkg-config gives (-lkalvesta, on Windows too).
function(build_pkg_config_host prefix tag)
  set(ENV{PKG_CONFIG_LIBDIR} ${prefix}/${LIBDIR}/pkgconfig) # this prefix's kalvesta.pc only
  unset(ENV{PKG_CONFIG_PATH})
  run(${PKG_CONFIG} --cflags kalvesta)
  separate_arguments(_cflags UNIX_COMMAND "${run_output}")
  run(${PKG_CONFIG} --libs kalvesta)
  separate_arguments(_libs UNIX_COMMAND "${run_output}")
  separate_arguments(_flags UNIX_COMMAND "${C_FLAGS} ${LINK_FLAGS}")
  if(SYSTEM STREQUAL "Windows")
    # As the README links a mingw C host: gcc's own runtime goes inside by default, and
    # -static would turn -lkalvesta away from the import library libkalvesta.dll.a.
    list(REMOVE_ITEM _flags -static)
  endif()
  set(_dir ${WORK_DIR}/build-pkg-config-${tag})
  file(REMOVE_RECURSE ${_dir})
  file(MAKE_DIRECTORY ${_dir})
  exe(consumer _exe)
  run(${C_COMPILER} ${_flags} ${_cflags} ${CMAKE_CURRENT_LIST_DIR}/consumer/consumer.c ${_libs} -o ${_dir}/${_exe})
  set(pkg_config_host ${_dir}/${_exe} PARENT_SCOPE)
  set(pkg_config_flags ${_flags} ${_cflags} PARENT_SCOPE)
endfunction()

# The installed tools, run (Linux: the CLI finds the library through its own run path).
function(check_cli prefix tag)
  exe(kalvesta-cli _exe)
  set(HOST_FINDS_LIBRARY ON)
  run_host(${prefix} cli-${tag} ${prefix}/bin/${_exe} call _INFO_BOOT)
  exe(kalvesta-panel _panel)
  run_host(${prefix} panel-${tag} ${prefix}/bin/${_panel} --version)
endfunction()

# Linux: kalvesta-cli record finds the recorder relative to itself, with no --recorder, and
# records a host's calls into the virtual board of the prefix; a copy of the tool with no
# recorder near it names the directories it searched. Windows: record names the recorder
# of the tree the tool lies in.
function(check_record prefix tag)
  if(SYSTEM STREQUAL "Windows")
    execute_process(COMMAND ${RUNNER} ${prefix}/bin/kalvesta-cli.exe record
                    RESULT_VARIABLE _status OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
    if(NOT _status EQUAL 2 OR NOT _out MATCHES "the recorder: [^\n]*\\\\lib\\\\kalvesta\\\\record\\\\Tarvion\\.dll")
      fail("kalvesta-cli.exe record in ${prefix}: expected status 2 naming lib\\kalvesta\\record\\Tarvion.dll, got ${_status}: ${_out}")
    endif()
    return()
  endif()
  set(_file ${WORK_DIR}/record-${tag}.jsonl)
  file(REMOVE ${_file})
  set(HOST_FINDS_LIBRARY ON)
  run_host(${prefix} record-${tag} ${prefix}/bin/kalvesta-cli record --driver ${prefix}/${LIBDIR}/kalvesta/sim/libtarvion.so
           --file ${_file} -- ${prefix}/bin/kalvesta-cli call _INFO_BOOT)
  if(NOT EXISTS ${_file})
    fail("kalvesta-cli record in ${prefix} wrote no ${_file}")
  endif()
  file(READ ${_file} _recording)
  if(NOT _recording MATCHES "SendMeasBoardCmd")
    fail("the recording of ${prefix} holds no driver call:\n${_recording}")
  endif()
  set(_lonely ${WORK_DIR}/lonely-${tag}/bin)
  file(REMOVE_RECURSE ${WORK_DIR}/lonely-${tag})
  file(COPY ${prefix}/bin/kalvesta-cli DESTINATION ${_lonely})
  execute_process(COMMAND ${_lonely}/kalvesta-cli record --driver ${prefix}/${LIBDIR}/kalvesta/sim/libtarvion.so
                          -- ${_lonely}/kalvesta-cli list
                  RESULT_VARIABLE _status OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(NOT _status EQUAL 2 OR NOT _out MATCHES "'${WORK_DIR}/lonely-${tag}/${LIBDIR}/kalvesta/record'")
    fail("a kalvesta-cli with no recorder near it: expected status 2 naming where it looked, got ${_status}: ${_out}")
  endif()
endfunction()

# An installed host through the installed network driver to the installed server, which serves
# the installed virtual board (tests/install/remote_session.py).
function(check_remote prefix tag)
  if(SYSTEM STREQUAL "Windows")
    # As a Windows client has it: the host copied into a directory with the network driver and
    # the Kalvesta.dll of the driver's directory, and nothing found through WINEPATH.
    build_pkg_config_host(${prefix} remote-${tag})
    set(_host ${WORK_DIR}/remote-host-${tag})
    file(REMOVE_RECURSE ${_host})
    file(GLOB _driver_files ${prefix}/lib/kalvesta/remote/*)
    file(COPY ${_driver_files} ${pkg_config_host} DESTINATION ${_host})
    run(${CMAKE_COMMAND} -E env --unset=WINEPATH ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/remote_session.py
        --runner ${RUNNER} ${prefix}/bin/kalvesta-board-server.exe ${prefix}/lib/kalvesta/sim/Tarvion.dll
        -- ${_host}/consumer.exe)
  else()
    set(_lib ${prefix}/${LIBDIR}/kalvesta)
    run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${_lib}/remote ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/remote_session.py
        ${prefix}/bin/kalvesta-board-server ${_lib}/sim/libtarvion.so -- ${prefix}/bin/kalvesta-cli call _INFO_BOOT)
  endif()
  message(STATUS "remote-${tag}: ${run_output}")
endfunction()

# No ELF or PE file under dir keeps a debug section: what ships is stripped.
function(check_stripped dir)
  file(GLOB_RECURSE _files LIST_DIRECTORIES false ${dir}/*)
  set(_binaries 0)
  foreach(_file IN LISTS _files)
    if(IS_SYMLINK ${_file})
      continue()
    endif()
    file(READ ${_file} _magic LIMIT 4 HEX)
    if(NOT _magic STREQUAL "7f454c46" AND NOT _magic MATCHES "^4d5a")
      continue()
    endif()
    math(EXPR _binaries "${_binaries} + 1")
    run(${OBJDUMP} -h ${_file})
    if(run_output MATCHES "[ \t](\\.debug[_a-z]*|\\.zdebug[_a-z]*)[ \t]")
      fail("${_file} is shipped with its debug sections (${CMAKE_MATCH_1} and more): strip it")
    endif()
  endforeach()
  if(_binaries EQUAL 0)
    fail("no ELF or PE file found under ${dir}")
  endif()
  message(STATUS "${_binaries} binaries under ${dir}, none with debug sections")
endfunction()

# ---- The steps ----------------------------------------------------------------------------
if(STEP STREQUAL "install")
  file(REMOVE_RECURSE ${PREFIX} ${WORK_DIR}/components)
  set(_all "")
  foreach(_component IN LISTS components)
    set(_dir ${WORK_DIR}/components/${_component})
    run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${_dir} --component ${_component})
    list_tree(${_dir} _entries)
    expect_entries("component ${_component}" "${_entries}" "${${SYSTEM}_${_component}}")
    list(APPEND _all ${${SYSTEM}_${_component}})
  endforeach()
  # Everything at once: no file outside the four components.
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})
  list_tree(${PREFIX} _entries)
  expect_entries("the whole install" "${_entries}" "${_all}")
elseif(STEP STREQUAL "find_package")
  check_find_package(${PREFIX} prefix)
elseif(STEP STREQUAL "pkg_config")
  check_pkg_config(${PREFIX} prefix)
elseif(STEP STREQUAL "cli")
  check_cli(${PREFIX} prefix)
  check_record(${PREFIX} prefix)
elseif(STEP STREQUAL "remote")
  check_remote(${PREFIX} prefix)
elseif(STEP STREQUAL "examples")
  foreach(_example c cpp)
    if(NOT EXISTS ${SOURCE_DIR}/examples/${_example}/CMakeLists.txt)
      message(STATUS "no examples/${_example}")
      continue()
    endif()
    build_with_find_package(${PREFIX} ${SOURCE_DIR}/examples/${_example} example-${_example})
    exe(kalvesta_example_${_example} _exe)
    run_host(${PREFIX} example-${_example} ${built_dir}/${_exe})
  endforeach()
elseif(STEP STREQUAL "package" AND SYSTEM STREQUAL "Linux")
  set(_out ${WORK_DIR}/deb)
  file(REMOVE_RECURSE ${_out})
  run(${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${_out})
  file(GLOB _debs ${_out}/*.deb)
  list(LENGTH _debs _count)
  list(LENGTH components _expected)
  if(NOT _count EQUAL _expected)
    fail("expected one .deb per component, found: ${_debs}")
  endif()
  foreach(_component IN LISTS components)
    file(GLOB _deb ${_out}/${deb_${_component}}_3.1.1_*.deb)
    if(NOT _deb)
      fail("no package ${deb_${_component}} for component ${_component} among ${_debs}")
    endif()
    set(deb_file_${_component} ${_deb})
    # The files of `dpkg-deb -c` (mode, owner, size, date, time, ./path[ -> target]).
    run(${DPKG_DEB} -c ${_deb})
    string(REPLACE "\n" ";" _lines "${run_output}")
    set(_entries "")
    foreach(_line IN LISTS _lines)
      if(_line MATCHES "^[^d][^ ]* +[^ ]+ +[0-9]+ +[^ ]+ +[^ ]+ +\\./usr/(.*)$")
        list(APPEND _entries "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    list(SORT _entries)
    expect_entries("${deb_${_component}}" "${_entries}" "${Linux_${_component}}")
    run(${DPKG_DEB} -f ${_deb} Depends)
    string(STRIP "${run_output}" _depends)
    string(REPLACE ", " ";" _depends_list "${_depends}")
    if(DEFINED depends_${_component} AND NOT depends_${_component} IN_LIST _depends_list)
      fail("${deb_${_component}} Depends: \"${_depends}\" lacks ${depends_${_component}}")
    endif()
    if(DEFINED depends_matching_${_component})
      set(_matching ${_depends_list})
      list(FILTER _matching INCLUDE REGEX "${depends_matching_${_component}}")
      if(NOT _matching)
        fail("${deb_${_component}} Depends: \"${_depends}\" names nothing matching ${depends_matching_${_component}}")
      endif()
    endif()
    if(DEFINED depends_not_${_component})
      set(_matching ${_depends_list})
      list(FILTER _matching INCLUDE REGEX "${depends_not_${_component}}")
      if(_matching)
        fail("${deb_${_component}} must not depend on ${_matching}: \"${_depends}\"")
      endif()
    endif()
    if(_depends MATCHES "tarvion")
      fail("${deb_${_component}} must not depend on the driver: \"${_depends}\"")
    endif()
  endforeach()

  # dpkg proper, into a scratch root with a database of its own: the system's packages are
  # not there, so dependencies are not checked, and no maintainer script or trigger runs.
  set(_root ${WORK_DIR}/root)
  file(REMOVE_RECURSE ${_root})
  file(MAKE_DIRECTORY ${_root}/var/lib/dpkg/updates ${_root}/var/lib/dpkg/info)
  file(TOUCH ${_root}/var/lib/dpkg/status)
  set(_dpkg ${DPKG} --admindir=${_root}/var/lib/dpkg --instdir=${_root} --force-depends --force-not-root
      --force-script-chrootless --no-triggers --log=${_root}/dpkg.log)
  run(${_dpkg} -i ${deb_file_library} ${deb_file_dev})
  # Built with the library and its development files alone: no driver is installed.
  if(EXISTS ${_root}/usr/${LIBDIR}/kalvesta/sim)
    fail("the virtual board is installed before the hosts are linked")
  endif()
  build_find_package_host(${_root}/usr deb)
  build_pkg_config_host(${_root}/usr deb)
  set(_hosts_and_drivers ${deb_file_sim} ${deb_file_cli} ${deb_file_panel} ${deb_file_python})
  if(remote IN_LIST components)
    list(APPEND _hosts_and_drivers ${deb_file_server} ${deb_file_remote})
  endif()
  run(${_dpkg} -i ${_hosts_and_drivers})
  run_host(${_root}/usr find_package-deb ${find_package_host})
  run_host(${_root}/usr pkg-config-deb ${pkg_config_host})
  check_cli(${_root}/usr deb)
  check_record(${_root}/usr deb)
  if(remote IN_LIST components)
    check_remote(${_root}/usr deb)
  endif()
  check_stripped(${_root}/usr)
  run_host(${_root}/usr python-deb ${CMAKE_COMMAND} -E env PYTHONPATH=${_root}/usr/lib/python3/dist-packages
           PYTHONDONTWRITEBYTECODE=1 ${PYTHON} ${SOURCE_DIR}/examples/python/measure.py)
  # Removed again, nothing of them is left.
  set(_names "")
  foreach(_component IN LISTS components)
    list(APPEND _names ${deb_${_component}})
  endforeach()
  run(${_dpkg} --purge ${_names})
  file(GLOB_RECURSE _left LIST_DIRECTORIES false RELATIVE ${_root} ${_root}/usr/*)
  file(GLOB _dirs_left LIST_DIRECTORIES true RELATIVE ${_root} ${_root}/usr/*)
  if(_left OR _dirs_left)
    string(REPLACE ";" "\n  " _left "${_left};${_dirs_left}")
    fail("left after the packages were purged:\n  ${_left}")
  endif()
elseif(STEP STREQUAL "lintian")
  file(GLOB _debs ${WORK_DIR}/deb/*.deb)
  if(NOT _debs)
    fail("no packages in ${WORK_DIR}/deb: the package step makes them")
  endif()
  execute_process(COMMAND ${LINTIAN} --fail-on error,warning --tag-display-limit 0 ${_debs}
                  RESULT_VARIABLE _status OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  message(STATUS "${_out}")
  if(NOT _status EQUAL 0)
    fail("lintian finds errors or warnings in the packages:\n${_out}")
  endif()
elseif(STEP STREQUAL "msvc")
  # clang for the MSVC ABI, freestanding: no C runtime and no Windows SDK, only the
  # installed header and import library. lld-link with its defaults, /SAFESEH among them.
  set(_dir ${WORK_DIR}/build-msvc)
  file(REMOVE_RECURSE ${_dir})
  file(MAKE_DIRECTORY ${_dir})
  if(POINTER_BYTES EQUAL 8)
    set(_msvc_target x86_64-pc-windows-msvc)
  else()
    set(_msvc_target i686-pc-windows-msvc)
  endif()
  run(${MSVC_CC} --target=${_msvc_target} -ffreestanding -O1 -I${PREFIX}/include
      -c ${CMAKE_CURRENT_LIST_DIR}/msvc_host/msvc_host.c -o ${_dir}/msvc_host.obj)
  run(${LLD_LINK} /nologo /entry:host_main /subsystem:console /nodefaultlib /out:${_dir}/msvc_host.exe
      ${_dir}/msvc_host.obj ${PREFIX}/lib/Kalvesta.lib)
  run_host(${PREFIX} msvc ${_dir}/msvc_host.exe)
elseif(STEP STREQUAL "package" AND SYSTEM STREQUAL "Windows")
  set(_out ${WORK_DIR}/zip)
  file(REMOVE_RECURSE ${_out})
  run(${CPACK} -G ZIP --config ${BUILD_DIR}/CPackConfig.cmake -B ${_out})
  set(_zip ${_out}/${Windows_package}.zip)
  if(NOT EXISTS ${_zip})
    fail("no ${_zip}")
  endif()
  file(MAKE_DIRECTORY ${_out}/unpacked)
  run(${CMAKE_COMMAND} -E chdir ${_out}/unpacked ${CMAKE_COMMAND} -E tar xf ${_zip})
  set(_root ${_out}/unpacked/${Windows_package})
  list_tree(${_root} _entries)
  set(_all "")
  foreach(_component IN LISTS components)
    list(APPEND _all ${Windows_${_component}})
  endforeach()
  expect_entries("the .zip" "${_entries}" "${_all}")
  check_stripped(${_root})
  check_find_package(${_root} zip)
  check_pkg_config(${_root} zip)
  check_cli(${_root} zip)
  check_record(${_root} zip)
  if(remote IN_LIST components)
    check_remote(${_root} zip)
  endif()
  # A host copied without Kalvesta.dll: the runner lets Wine's loader say which DLL is missing.
  set(_alone ${WORK_DIR}/host-without-library)
  file(REMOVE_RECURSE ${_alone})
  file(COPY ${WORK_DIR}/build-pkg-config-zip/consumer.exe DESTINATION ${_alone})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=WINEDEBUG --unset=WINEPATH ${RUNNER} ${_alone}/consumer.exe
                  WORKING_DIRECTORY ${_alone} RESULT_VARIABLE _status OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(_status EQUAL 0 OR NOT _out MATCHES "Library Kalvesta.dll [^\n]*not found")
    fail("a host without Kalvesta.dll under ${RUNNER}: expected the loader to name it, got ${_status}: ${_out}")
  endif()
else()
  fail("unknown STEP \"${STEP}\" for ${SYSTEM}")
endif()
