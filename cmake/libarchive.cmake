# libarchive, which reads the archives an image comes in (ZIP, LZH, 7z, tar,
# cab, RAR and what gzip, bzip2 or xz compress), as one target:
# LibArchive::LibArchive. Natively it is the system's library; the Windows
# and the browser builds make it from source.
if(MINGW OR EMSCRIPTEN)
  if(EXISTS ${CMAKE_SOURCE_DIR}/cmake/libarchive_from_source.cmake)
    include(${CMAKE_SOURCE_DIR}/cmake/libarchive_from_source.cmake)
  else()
    message(FATAL_ERROR "libarchive for this build is made from source by cmake/libarchive_from_source.cmake, "
                        "which this tree lacks")
  endif()
else()
  find_package(LibArchive QUIET)
  if(NOT LibArchive_FOUND)
    message(FATAL_ERROR "libarchive was not found: install it (Debian: sudo apt-get install libarchive-dev)")
  endif()
  if(NOT TARGET LibArchive::LibArchive)
    add_library(LibArchive::LibArchive UNKNOWN IMPORTED)
    set_target_properties(LibArchive::LibArchive PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${LibArchive_INCLUDE_DIRS}"
      IMPORTED_LOCATION "${LibArchive_LIBRARIES}")
  endif()
  # The shared library brings in everything libarchive can do (XML, ICU,
  # the C++ runtime, ACLs), which doubles the start of every run; the static
  # one brings only what the tool calls. The libraries it calls in turn
  # (zlib, bzip2, xz, zstd, nettle) are loaded the first time it calls one
  # of them (platform/libraries_on_demand.cpp), so that a run on a plain
  # image loads no library but the C library, and none of them is copied
  # into the tool, which Debian's checks of a package refuse for zlib and
  # bzip2. Taken when the static library is there.
  option(D88CUT_LIBARCHIVE_STATIC "Link libarchive's static library when it is installed" ON)
  set(D88CUT_LIBRARIES_ON_DEMAND OFF)
  if(D88CUT_LIBARCHIVE_STATIC AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_library(D88CUT_LIBARCHIVE_A NAMES libarchive.a)
    if(D88CUT_LIBARCHIVE_A)
      add_library(d88ondemand STATIC ${CMAKE_SOURCE_DIR}/platform/libraries_on_demand.cpp)
      target_link_libraries(d88ondemand PUBLIC d88platform ${CMAKE_DL_LIBS})
      if(NOT MSVC)
        target_compile_options(d88ondemand PRIVATE -fno-exceptions -fno-rtti)
      endif()
      set_target_properties(LibArchive::LibArchive PROPERTIES
        IMPORTED_LOCATION "${D88CUT_LIBARCHIVE_A}"
        INTERFACE_LINK_LIBRARIES d88ondemand)
      set(D88CUT_LIBRARIES_ON_DEMAND ON)
    endif()
  endif()
endif()
