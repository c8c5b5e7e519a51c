# Builds the browser page, d88cut.html, for the packages of a native or MinGW
# build: an emscripten build of the whole source tree (web/) in a build tree
# of its own, configured once and brought up to date on every run. cpack runs
# it before packing (CPackOptions.cmake), and so does the web_page target:
#
#   cmake -DD88CUT_SOURCE_DIR=SOURCE -DD88CUT_PAGE_DIR=DIR -P cmake/web_page.cmake
#
# The page is DIR/d88cut.html. emcmake is looked for on PATH only, as a
# shell would; without it the script stops with one line saying so.

find_program(D88CUT_EMCMAKE emcmake NO_CMAKE_SYSTEM_PATH)
if(NOT D88CUT_EMCMAKE)
  message(FATAL_ERROR "the packages hold the browser page, and emcmake is missing (emscripten)")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/check_acorn.cmake)

# A build started by make must not take that make's job slots for its own.
unset(ENV{MAKEFLAGS})
unset(ENV{MFLAGS})
unset(ENV{MAKELEVEL})
if(DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL})
  set(d88cut_jobs)
else()
  cmake_host_system_information(RESULT d88cut_jobs QUERY NUMBER_OF_LOGICAL_CORES)
  set(d88cut_jobs --parallel ${d88cut_jobs})
endif()

# The page's libarchive is built from Debian's sources kept in the cache of
# the build tree above (cmake/libarchive_from_source.cmake), unless the
# environment names a cache of its own.
set(d88cut_source_cache)
if("$ENV{D88CUT_SOURCE_CACHE}" STREQUAL "")
  get_filename_component(d88cut_parent "${D88CUT_PAGE_DIR}" DIRECTORY)
  set(d88cut_source_cache "-DD88CUT_SOURCE_CACHE=${d88cut_parent}/debian-sources")
endif()
if(NOT EXISTS "${D88CUT_PAGE_DIR}/CMakeCache.txt")
  execute_process(
    COMMAND "${D88CUT_EMCMAKE}" "${CMAKE_COMMAND}" -S "${D88CUT_SOURCE_DIR}" -B "${D88CUT_PAGE_DIR}"
      -DCMAKE_BUILD_TYPE=Release -DD88CUT_TESTS=OFF ${d88cut_source_cache}
    OUTPUT_VARIABLE d88cut_log ERROR_VARIABLE d88cut_log
    RESULT_VARIABLE d88cut_status)
  if(NOT d88cut_status EQUAL 0)
    # Configured again from the start next time.
    file(REMOVE "${D88CUT_PAGE_DIR}/CMakeCache.txt")
    message(FATAL_ERROR "configuring the browser page in ${D88CUT_PAGE_DIR} failed:\n${d88cut_log}")
  endif()
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" --build "${D88CUT_PAGE_DIR}" ${d88cut_jobs}
  OUTPUT_VARIABLE d88cut_log ERROR_VARIABLE d88cut_log
  RESULT_VARIABLE d88cut_status)
if(NOT d88cut_status EQUAL 0)
  message(FATAL_ERROR "building the browser page in ${D88CUT_PAGE_DIR} failed:\n${d88cut_log}")
endif()
if(NOT EXISTS "${D88CUT_PAGE_DIR}/d88cut.html")
  message(FATAL_ERROR "the build in ${D88CUT_PAGE_DIR} made no d88cut.html")
endif()
