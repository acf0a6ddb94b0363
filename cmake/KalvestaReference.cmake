# The API references, HTML made by Debian's Sphinx with warnings as errors, in native Linux
# trees (as the manual pages are):
#   reference/c/html       kalvesta.h: pages made by scripts/gen-exports.py from the export
#                          table and the header, beside docs/reference/c/index.rst; installed
#                          with the dev component
#   reference/python/html  the package kalvesta, every public module by autodoc; installed with
#                          the python component
# Both go to share/doc/<Debian package>/html. Their search scripts are Sphinx's own, which
# Debian ships in libjs-sphinxdoc: the packages link them there and depend on it.
if(WIN32 OR CMAKE_CROSSCOMPILING)
  return()
endif()

find_program(KALVESTA_SPHINX_BUILD sphinx-build)
if(NOT KALVESTA_SPHINX_BUILD)
  message(STATUS "no sphinx-build, no API reference (scripts/setup installs python3-sphinx)")
  set(KALVESTA_REFERENCE_MISSING ON)
  return()
endif()

set(KALVESTA_REFERENCE_DIR ${CMAKE_BINARY_DIR}/reference)
# -n: every cross-reference must resolve; -W: a warning fails the build; -E: read every page
# afresh, so that a page whose source has gone is not kept.
set(_sphinx ${KALVESTA_SPHINX_BUILD} -q -E -n -W --keep-going -b html -D release=${PROJECT_VERSION}
    -D version=${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
set(_conf ${CMAKE_SOURCE_DIR}/docs/reference)

# ---- C: the generated pages and the index, built together ----------------------------
set(_c ${KALVESTA_REFERENCE_DIR}/c)
add_custom_command(
  OUTPUT ${_c}/html/index.html
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_c}/src ${_c}/html
  COMMAND ${Python3_EXECUTABLE} ${KALVESTA_EXPORTS_GENERATOR} ${KALVESTA_EXPORT_TABLE} reference ${_c}/src
  COMMAND ${CMAKE_COMMAND} -E copy ${_conf}/c/index.rst ${_c}/src/index.rst
  COMMAND ${_sphinx} -c ${_conf}/c -d ${_c}/doctrees ${_c}/src ${_c}/html
  DEPENDS ${KALVESTA_EXPORT_TABLE} ${KALVESTA_EXPORTS_GENERATOR} ${_kalvesta_generator_modules}
          ${CMAKE_SOURCE_DIR}/include/kalvesta.h
          ${_conf}/conf_common.py ${_conf}/c/conf.py ${_conf}/c/index.rst
  COMMENT "The C API reference (Sphinx)"
  VERBATIM)

# ---- Python: autodoc over the package as it stands -------------------------------------
set(_py ${KALVESTA_REFERENCE_DIR}/python)
file(GLOB _python_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bindings/python/kalvesta/*.py)
add_custom_command(
  OUTPUT ${_py}/html/index.html
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_py}/src ${_py}/html
  COMMAND ${CMAKE_COMMAND} -E copy ${_conf}/python/index.rst ${_py}/src/index.rst
  # The package is imported from the source tree, without writing its byte code there.
  COMMAND ${CMAKE_COMMAND} -E env PYTHONDONTWRITEBYTECODE=1
          ${_sphinx} -c ${_conf}/python -d ${_py}/doctrees ${_py}/src ${_py}/html
  DEPENDS ${_python_sources} ${_conf}/conf_common.py ${_conf}/python/conf.py ${_conf}/python/index.rst
          ${_conf}/python/_templates/autosummary/module.rst
  COMMENT "The Python API reference (Sphinx)"
  VERBATIM)
add_custom_target(kalvesta_reference ALL DEPENDS ${_c}/html/index.html ${_py}/html/index.html)

# ---- Installed with the dev and python components ---------------------------------------
# Sphinx's scripts as Debian ships them; a link from share/doc/<package>/html/_static/.
set(KALVESTA_REFERENCE_SHARED_SCRIPTS doctools.js jquery.js language_data.js searchtools.js underscore.js
    _sphinx_javascript_frameworks_compat.js sphinx_highlight.js)
foreach(_part c python)
  if(_part STREQUAL "c")
    set(_component dev)
  else()
    set(_component python)
  endif()
  set(_destination ${CMAKE_INSTALL_DATAROOTDIR}/doc/${KALVESTA_DEB_${_component}}/html)
  set(_excluded "")
  foreach(_script IN LISTS KALVESTA_REFERENCE_SHARED_SCRIPTS)
    list(APPEND _excluded PATTERN ${_script} EXCLUDE)
  endforeach()
  install(DIRECTORY ${KALVESTA_REFERENCE_DIR}/${_part}/html/ DESTINATION ${_destination} COMPONENT ${_component}
          PATTERN .buildinfo EXCLUDE ${_excluded})
  foreach(_script IN LISTS KALVESTA_REFERENCE_SHARED_SCRIPTS)
    # From share/doc/<package>/html/_static to share/javascript/sphinxdoc/1.0.
    install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${_destination}/_static\")
file(CREATE_LINK ../../../../javascript/sphinxdoc/1.0/${_script}
     \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${_destination}/_static/${_script}\" SYMBOLIC)"
            COMPONENT ${_component})
  endforeach()
endforeach()
