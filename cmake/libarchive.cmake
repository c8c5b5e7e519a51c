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
  # one brings only what the tool calls, and the compression libraries that
  # needs. Taken when it and they are there.
  option(D88CUT_LIBARCHIVE_STATIC "Link libarchive's static library when it is installed" ON)
  if(D88CUT_LIBARCHIVE_STATIC)
    find_library(D88CUT_LIBARCHIVE_A NAMES libarchive.a)
    set(d88cut_archive_needs "")
    foreach(needed z bz2 lzma zstd nettle)
      # zstd has no development link on every system: its runtime will do.
      find_library(D88CUT_LIB_${needed} NAMES ${needed} lib${needed}.so.1 lib${needed}.so.8)
      if(D88CUT_LIB_${needed})
        list(APPEND d88cut_archive_needs ${D88CUT_LIB_${needed}})
      else()
        set(D88CUT_LIBARCHIVE_A D88CUT_LIBARCHIVE_A-NOTFOUND)
      endif()
    endforeach()
    if(D88CUT_LIBARCHIVE_A)
      set_target_properties(LibArchive::LibArchive PROPERTIES
        IMPORTED_LOCATION "${D88CUT_LIBARCHIVE_A}"
        INTERFACE_LINK_LIBRARIES "${d88cut_archive_needs}")
    endif()
  endif()
endif()
