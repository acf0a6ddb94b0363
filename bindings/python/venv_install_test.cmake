# The binding as a package: installed by pip into a fresh virtual environment, offline, and
# the example run with that environment's python from outside the source tree.
#   cmake -DPYTHON=... -DSOURCE_DIR=... -DWORK_DIR=... -P venv_install_test.cmake
# The build backend, setuptools with wheel, is Debian's: the environment sees the system's
# packages, and pip is told not to fetch the backend into an isolated one.
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE _status OUTPUT_VARIABLE _out ERROR_VARIABLE _out
                  WORKING_DIRECTORY ${WORK_DIR})
  message(STATUS "${_out}")
  if(NOT _status EQUAL 0)
    string(JOIN " " _command ${ARGN})
    message(FATAL_ERROR "failed (${_status}): ${_command}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
# A copy, so that the build leaves nothing in the source tree.
file(COPY ${SOURCE_DIR}/bindings/python/ DESTINATION ${WORK_DIR}/source PATTERN __pycache__ EXCLUDE
     PATTERN build EXCLUDE PATTERN *.egg-info EXCLUDE)
run(${PYTHON} -m venv --system-site-packages ${WORK_DIR}/venv)
run(${CMAKE_COMMAND} -E env --unset=PIP_FIND_LINKS --unset=PYTHONPATH
    ${WORK_DIR}/venv/bin/pip install --no-index --no-build-isolation ${WORK_DIR}/source)
run(${CMAKE_COMMAND} -E env --unset=PYTHONPATH ${WORK_DIR}/venv/bin/python -c
    "import kalvesta, sys; assert kalvesta.__file__.startswith(sys.prefix), kalvesta.__file__")
run(${CMAKE_COMMAND} -E env --unset=PYTHONPATH ${WORK_DIR}/venv/bin/python ${SOURCE_DIR}/examples/python/measure.py)
