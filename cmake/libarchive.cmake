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
  # bzip2. Taken when the static library is there, with the headers of the
  # five (zlib1g-dev, libbz2-dev, liblzma-dev, libzstd-dev, nettle-dev),
  # which hold the loader's functions to the libraries' own declarations.
  option(D88CUT_LIBARCHIVE_STATIC "Link libarchive's static library when it is installed" ON)
  set(D88CUT_LIBRARIES_ON_DEMAND OFF)
  if(D88CUT_LIBARCHIVE_STATIC AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_library(D88CUT_LIBARCHIVE_A NAMES libarchive.a)
    set(d88cut_headers_missing "")
    foreach(header IN ITEMS zlib.h bzlib.h lzma.h zstd.h nettle/aes.h nettle/hmac.h nettle/pbkdf2.h)
      string(MAKE_C_IDENTIFIER "${header}" name)
      find_path(D88CUT_HEADER_${name} ${header})
      mark_as_advanced(D88CUT_HEADER_${name})
      if(NOT D88CUT_HEADER_${name})
        list(APPEND d88cut_headers_missing ${header})
      endif()
    endforeach()
    if(D88CUT_LIBARCHIVE_A AND d88cut_headers_missing)
      message(STATUS "libarchive's shared library is linked: its static one needs ${d88cut_headers_missing}, "
        "which are not installed (Debian: zlib1g-dev libbz2-dev liblzma-dev libzstd-dev nettle-dev)")
    endif()
    if(D88CUT_LIBARCHIVE_A AND NOT d88cut_headers_missing)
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
