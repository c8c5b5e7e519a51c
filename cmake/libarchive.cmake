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
    add_library(LibArchive::LibArchive INTERFACE IMPORTED)
    set_target_properties(LibArchive::LibArchive PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${LibArchive_INCLUDE_DIRS}"
      INTERFACE_LINK_LIBRARIES "${LibArchive_LIBRARIES}")
  endif()
endif()
