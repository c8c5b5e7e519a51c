# libarchive for a cross build (MinGW-w64 or emscripten), where no system
# package has it: built static, while CMake configures, from Debian's source
# packages with the toolchain of this build, and given to the tool as the
# target LibArchive::LibArchive (libarchive with liblzma, bzip2 and zlib,
# and the headers archive.h and archive_entry.h).
#
#   libarchive  at the version of Debian's libarchive-dev on this machine
#   liblzma     from xz-utils
#   bzip2       from bzip2
#   zlib        MinGW-w64: Debian's libz-mingw-w64-dev; emscripten: from zlib
#
# The sources are fetched once with `apt-get source` (cmake/debian_source.sh,
# which adds a deb-src entry to apt when it has none) into
# D88CUT_SOURCE_CACHE, by default debian-sources/ in the build tree; CI's
# build trees share one through that variable or the environment variable of
# the same name. The libraries are built in libarchive-deps/ of the build
# tree, each once for its version and options. libarchive reads what the tool
# needs and nothing more: no crypto library (a member protected by a
# password is told, not opened), no XML (xar), no zstd, lz4 or lzo, no ACLs
# or extended attributes. Names in an archive's own code page (hdrcharset)
# are converted by Windows itself under MinGW-w64, and by the C library's
# iconv under emscripten.

if(DEFINED ENV{D88CUT_SOURCE_CACHE} AND NOT "$ENV{D88CUT_SOURCE_CACHE}" STREQUAL "")
  set(d88cut_default_cache "$ENV{D88CUT_SOURCE_CACHE}")
else()
  set(d88cut_default_cache "${CMAKE_BINARY_DIR}/debian-sources")
endif()
set(D88CUT_SOURCE_CACHE "${d88cut_default_cache}" CACHE PATH
  "Folder of Debian's source packages that libarchive is built from (shared by build trees)")

if(EMSCRIPTEN)
  set(d88cut_packages libarchive xz-utils bzip2 zlib)
elseif(MINGW)
  set(d88cut_packages libarchive xz-utils bzip2)
  find_path(D88CUT_MINGW_ZLIB_INCLUDE zlib.h)
  find_library(D88CUT_MINGW_ZLIB NAMES libz.a)
  if(NOT D88CUT_MINGW_ZLIB_INCLUDE OR NOT D88CUT_MINGW_ZLIB)
    message(FATAL_ERROR "libarchive for Windows needs zlib for MinGW-w64: install libz-mingw-w64-dev")
  endif()
else()
  message(FATAL_ERROR "libarchive_from_source.cmake is for MinGW-w64 and emscripten builds")
endif()

# libarchive at the version of Debian's libarchive-dev: the one installed,
# else the one apt would install.
execute_process(COMMAND dpkg-query -W -f=\${Version} libarchive-dev
  OUTPUT_VARIABLE d88cut_libarchive_version ERROR_QUIET RESULT_VARIABLE d88cut_status)
if(NOT d88cut_status EQUAL 0 OR d88cut_libarchive_version STREQUAL "")
  execute_process(COMMAND apt-cache policy libarchive-dev
    OUTPUT_VARIABLE d88cut_policy ERROR_QUIET)
  string(REGEX MATCH "Candidate: ([^ \n]+)" d88cut_match "${d88cut_policy}")
  set(d88cut_libarchive_version "${CMAKE_MATCH_1}")
endif()
# A binary-only rebuild (+bN) has the source of the version before it.
string(REGEX REPLACE "\\+b[0-9]+$" "" d88cut_libarchive_version "${d88cut_libarchive_version}")
set(d88cut_wanted)
foreach(package IN LISTS d88cut_packages)
  if(package STREQUAL "libarchive" AND NOT d88cut_libarchive_version MATCHES "^$|\\(none\\)")
    list(APPEND d88cut_wanted "libarchive=${d88cut_libarchive_version}")
  else()
    list(APPEND d88cut_wanted "${package}")
  endif()
endforeach()

execute_process(
  COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/debian_source.sh" "${D88CUT_SOURCE_CACHE}" ${d88cut_wanted}
  RESULT_VARIABLE d88cut_status)
if(NOT d88cut_status EQUAL 0)
  message(FATAL_ERROR "cannot fetch Debian's sources of ${d88cut_packages} into ${D88CUT_SOURCE_CACHE}")
endif()
foreach(package IN LISTS d88cut_packages)
  file(STRINGS "${D88CUT_SOURCE_CACHE}/${package}.version" d88cut_version_${package} LIMIT_COUNT 1)
endforeach()

# The toolchain file of this build, for the builds of the libraries.
set(d88cut_toolchain)
if(CMAKE_TOOLCHAIN_FILE)
  get_filename_component(d88cut_toolchain_file "${CMAKE_TOOLCHAIN_FILE}" ABSOLUTE BASE_DIR "${CMAKE_BINARY_DIR}")
  if(NOT EXISTS "${d88cut_toolchain_file}")
    get_filename_component(d88cut_toolchain_file "${CMAKE_TOOLCHAIN_FILE}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
  endif()
  set(d88cut_toolchain "-DCMAKE_TOOLCHAIN_FILE=${d88cut_toolchain_file}")
endif()
if(DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL})
  set(d88cut_jobs)
else()
  cmake_host_system_information(RESULT d88cut_jobs QUERY NUMBER_OF_LOGICAL_CORES)
  set(d88cut_jobs --parallel ${d88cut_jobs})
endif()

# The libraries are built in the cache too, in a folder of their own for
# each compiler, toolchain and set of source versions, so that build trees
# sharing the cache build them once; one configure at a time builds there.
string(SHA256 d88cut_key "${CMAKE_C_COMPILER};${CMAKE_C_COMPILER_VERSION};${d88cut_toolchain}")
foreach(package IN LISTS d88cut_packages)
  string(SHA256 d88cut_key "${d88cut_key};${package}=${d88cut_version_${package}}")
endforeach()
string(SUBSTRING "${d88cut_key}" 0 12 d88cut_key)
if(EMSCRIPTEN)
  set(d88cut_deps "${D88CUT_SOURCE_CACHE}/built-emscripten-${d88cut_key}")
else()
  set(d88cut_deps "${D88CUT_SOURCE_CACHE}/built-mingw-w64-${d88cut_key}")
endif()
file(MAKE_DIRECTORY "${d88cut_deps}")
file(LOCK "${d88cut_deps}/.lock" GUARD FILE TIMEOUT 3600 RESULT_VARIABLE d88cut_status)
if(NOT d88cut_status EQUAL 0)
  message(FATAL_ERROR "cannot lock ${d88cut_deps}: ${d88cut_status}")
endif()

# Configures SOURCE into BUILT/NAME/ (BUILT the folder above) and builds TARGET there, once
# for each version and set of options; OUTPUT (a path in that build tree) is
# the library it must make.
#   d88cut_build_library(NAME SOURCE TARGET OUTPUT OPTION...)
function(d88cut_build_library name source target output)
  set(build "${d88cut_deps}/${name}")
  set(stamp "${build}/d88cut.stamp")
  string(SHA256 wanted "${source};${target};${CMAKE_GENERATOR};${d88cut_toolchain};${ARGN}")
  if(EXISTS "${stamp}" AND EXISTS "${build}/${output}")
    file(READ "${stamp}" done)
    if(done STREQUAL wanted)
      return()
    endif()
  endif()
  message(STATUS "Building ${name} static from ${source}")
  file(REMOVE_RECURSE "${build}")
  file(MAKE_DIRECTORY "${build}")
  # A build started by make must not take that make's job slots for its own.
  unset(ENV{MAKEFLAGS})
  unset(ENV{MFLAGS})
  unset(ENV{MAKELEVEL})
  # Each step's words go to a log as they come: sh LOG COMMAND...
  set(logged sh -c "exec \"\$@\" >\"\$0\" 2>&1")
  set(log "${build}/d88cut-configure.log")
  execute_process(
    COMMAND ${logged} "${log}" "${CMAKE_COMMAND}" -S "${source}" -B "${build}" -G "${CMAKE_GENERATOR}"
      ${d88cut_toolchain} -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF ${ARGN}
    RESULT_VARIABLE status)
  if(status EQUAL 0)
    set(log "${build}/d88cut-build.log")
    execute_process(
      COMMAND ${logged} "${log}" "${CMAKE_COMMAND}" --build "${build}" --target ${target} ${d88cut_jobs}
      RESULT_VARIABLE status)
  endif()
  if(NOT status EQUAL 0 OR NOT EXISTS "${build}/${output}")
    file(READ "${log}" said)
    string(LENGTH "${said}" length)
    if(length GREATER 6000)
      math(EXPR from "${length} - 6000")
      string(SUBSTRING "${said}" ${from} -1 said)
    endif()
    message(FATAL_ERROR "building ${name} from ${source} failed (all of it in ${log}):\n${said}")
  endif()
  file(WRITE "${stamp}" "${wanted}")
endfunction()

# zlib
if(EMSCRIPTEN)
  set(d88cut_zlib_source "${D88CUT_SOURCE_CACHE}/zlib")
  d88cut_build_library(zlib "${CMAKE_CURRENT_LIST_DIR}/static_library" z libz.a
    -DLIBRARY_NAME=z "-DLIBRARY_SOURCE_DIR=${d88cut_zlib_source}"
    "-DLIBRARY_SOURCES=adler32.c|compress.c|crc32.c|deflate.c|gzclose.c|gzlib.c|gzread.c|gzwrite.c|infback.c|inffast.c|inflate.c|inftrees.c|trees.c|uncompr.c|zutil.c"
    "-DLIBRARY_DEFINITIONS=HAVE_UNISTD_H|HAVE_STDARG_H")
  set(d88cut_zlib_include "${d88cut_zlib_source}")
  set(d88cut_zlib "${d88cut_deps}/zlib/libz.a")
else()
  set(d88cut_zlib_include "${D88CUT_MINGW_ZLIB_INCLUDE}")
  set(d88cut_zlib "${D88CUT_MINGW_ZLIB}")
endif()

# bzip2: the library's sources, without its stdio functions' file names.
set(d88cut_bzip2_source "${D88CUT_SOURCE_CACHE}/bzip2")
d88cut_build_library(bzip2 "${CMAKE_CURRENT_LIST_DIR}/static_library" bz2 libbz2.a
  -DLIBRARY_NAME=bz2 "-DLIBRARY_SOURCE_DIR=${d88cut_bzip2_source}"
  "-DLIBRARY_SOURCES=blocksort.c|huffman.c|crctable.c|randtable.c|compress.c|decompress.c|bzlib.c")
set(d88cut_bzip2 "${d88cut_deps}/bzip2/libbz2.a")

# liblzma, with its own CMake build (the library only).
set(d88cut_lzma_source "${D88CUT_SOURCE_CACHE}/xz-utils")
set(d88cut_lzma_options)
if(EMSCRIPTEN)
  # CMake 3.25's TestBigEndian looks for a string in the compiled test,
  # which a WebAssembly module does not hold as text; its answer, given
  # under the names it keeps it by: compiled, and little-endian.
  set(d88cut_lzma_options -DHAVE_is_big=1 -Dis_big=0)
endif()
d88cut_build_library(liblzma "${d88cut_lzma_source}" liblzma liblzma.a ${d88cut_lzma_options})
set(d88cut_lzma_include "${d88cut_lzma_source}/src/liblzma/api")
set(d88cut_lzma "${d88cut_deps}/liblzma/liblzma.a")

# libarchive, the static library only.
set(d88cut_platform_options)
if(EMSCRIPTEN)
  set(d88cut_iconv ON)
  set(d88cut_libarchive_output libarchive/libarchive.a)
else()
  set(d88cut_iconv OFF)
  set(d88cut_libarchive_output libarchive/libarchive_static.a)
  # Whether zlib wants ZLIB_WINAPI is a test that runs a program, which a
  # cross build cannot: Debian's zlib for MinGW-w64 has the C calling
  # convention, so the answer is no.
  set(d88cut_platform_options -DZLIB_WINAPI=OFF "-DZLIB_WINAPI_WITH_LIB:INTERNAL=${d88cut_zlib}")
endif()
set(d88cut_libarchive_source "${D88CUT_SOURCE_CACHE}/libarchive")
d88cut_build_library(libarchive "${d88cut_libarchive_source}" archive_static ${d88cut_libarchive_output}
  -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_TEST=OFF -DENABLE_INSTALL=OFF
  -DENABLE_WERROR=OFF -DENABLE_COVERAGE=OFF
  -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_CNG=OFF
  -DENABLE_LIBB2=OFF -DENABLE_LZ4=OFF -DENABLE_LZO=OFF -DENABLE_ZSTD=OFF
  -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF -DENABLE_PCREPOSIX=OFF -DENABLE_LIBGCC=OFF
  -DENABLE_ACL=OFF -DENABLE_XATTR=OFF -DENABLE_ICONV=${d88cut_iconv} -DPOSIX_REGEX_LIB=NONE
  -DENABLE_ZLIB=ON -DENABLE_BZip2=ON -DENABLE_LZMA=ON
  "-DZLIB_INCLUDE_DIR=${d88cut_zlib_include}" "-DZLIB_LIBRARY=${d88cut_zlib}"
  "-DBZIP2_INCLUDE_DIR=${d88cut_bzip2_source}" "-DBZIP2_LIBRARY=${d88cut_bzip2}"
  "-DBZIP2_LIBRARY_RELEASE=${d88cut_bzip2}"
  "-DLIBLZMA_INCLUDE_DIR=${d88cut_lzma_include}" "-DLIBLZMA_LIBRARY=${d88cut_lzma}"
  "-DLIBLZMA_LIBRARY_RELEASE=${d88cut_lzma}" ${d88cut_platform_options})

# Only the two public headers, so that no private header of libarchive's
# stands in the tool's include path.
set(d88cut_libarchive_include "${d88cut_deps}/include")
file(COPY "${d88cut_libarchive_source}/libarchive/archive.h" "${d88cut_libarchive_source}/libarchive/archive_entry.h"
  DESTINATION "${d88cut_libarchive_include}")

if(NOT TARGET LibArchive::LibArchive)
  add_library(LibArchive::LibArchive STATIC IMPORTED)
  set_target_properties(LibArchive::LibArchive PROPERTIES
    IMPORTED_LOCATION "${d88cut_deps}/libarchive/${d88cut_libarchive_output}"
    INTERFACE_INCLUDE_DIRECTORIES "${d88cut_libarchive_include}"
    # Declares libarchive's functions for a static library, not a DLL.
    INTERFACE_COMPILE_DEFINITIONS LIBARCHIVE_STATIC
    INTERFACE_LINK_LIBRARIES "${d88cut_lzma};${d88cut_bzip2};${d88cut_zlib}")
endif()
set(D88CUT_LIBARCHIVE_VERSIONS
  "libarchive ${d88cut_version_libarchive}, xz-utils ${d88cut_version_xz-utils}, bzip2 ${d88cut_version_bzip2}")
if(EMSCRIPTEN)
  string(APPEND D88CUT_LIBARCHIVE_VERSIONS ", zlib ${d88cut_version_zlib}")
endif()
message(STATUS "libarchive from Debian's sources, built static: ${D88CUT_LIBARCHIVE_VERSIONS}")
