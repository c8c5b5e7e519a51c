# What is installed besides the tool itself, and the packages CPack makes of
# it. Run `cpack` in a build directory (a Release one for shipping):
#
#   Linux:   d88cut-VERSION-Linux.tar.gz and d88cut_VERSION_ARCH.deb, both
#            holding usr/bin/d88cut, usr/share/man/man1/d88cut.1.gz, the
#            Japanese usr/share/man/ja/man1/d88cut.1.gz and README.md, LICENSE
#            and NOTICES (of the static libraries) in usr/share/doc/d88cut/; the .deb also
#            has Debian's copyright file and changelog.gz there.
#   Windows: d88cut-VERSION-win64.zip (MinGW cross build) holding d88cut.exe,
#            README.txt (packaging/README-windows.txt), README-ja.txt (the
#            Japanese one, packaging/README-windows-ja.txt, UTF-8 with a
#            byte order mark for Notepad), LICENSE.txt and NOTICES.txt (of the
#            libraries built into d88cut.exe), the texts with
#            CRLF line ends.
#
# All of them hold the browser page, d88cut.html, as well (see below).
#
# The version everywhere is PROJECT_VERSION.

include(${CMAKE_CURRENT_LIST_DIR}/notices.cmake)

set(D88CUT_MAINTAINER "d88cut authors <d88cut@users.noreply.invalid>")

if(WIN32)
  # The texts as Notepad wants them: .txt names and CRLF line ends. The
  # README is the one for those who use the tool on Windows, not this
  # source tree's.
  foreach(text IN ITEMS "packaging/README-windows.txt=README.txt" "packaging/README-windows-ja.txt=README-ja.txt"
                        "LICENSE=LICENSE.txt")
    string(REPLACE "=" ";" text "${text}")
    list(GET text 0 from)
    list(GET text 1 to)
    file(READ ${PROJECT_SOURCE_DIR}/${from} content)
    string(REPLACE "\r\n" "\n" content "${content}")
    string(REPLACE "\n" "\r\n" content "${content}")
    file(WRITE ${PROJECT_BINARY_DIR}/${to} "${content}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${from})
    install(FILES ${PROJECT_BINARY_DIR}/${to} DESTINATION .)
  endforeach()
  # NOTICES.txt: the notices of what d88cut.exe is built with. libarchive,
  # liblzma and bzip2 come from Debian's source packages; zlib and the
  # MinGW-w64 runtime with winpthreads (linked in by -static) from Debian's
  # MinGW packages.
  find_library(D88CUT_WINPTHREAD NAMES libwinpthread.a)
  mark_as_advanced(D88CUT_WINPTHREAD)
  d88cut_copyright_of("${D88CUT_MINGW_ZLIB}" zlib_copyright)
  d88cut_copyright_of("${D88CUT_WINPTHREAD}" runtime_copyright)
  set(source ", from Debian's source package")
  set(binary ", from Debian's binary package (its copyright file)")
  d88cut_write_notices(${PROJECT_BINARY_DIR}/NOTICES.lf
    "libarchive${source}=${D88CUT_SOURCE_CACHE}/libarchive/COPYING"
    "liblzma${source}=${D88CUT_SOURCE_CACHE}/xz-utils/COPYING"
    "bzip2${source}=${D88CUT_SOURCE_CACHE}/bzip2/LICENSE"
    "zlib${binary}=${zlib_copyright}"
    "the MinGW-w64 runtime and winpthreads${binary}=${runtime_copyright}")
  file(READ ${PROJECT_BINARY_DIR}/NOTICES.lf content)
  string(REPLACE "\r\n" "\n" content "${content}")
  string(REPLACE "\n" "\r\n" content "${content}")
  file(WRITE ${PROJECT_BINARY_DIR}/NOTICES.txt.part "${content}")
  configure_file(${PROJECT_BINARY_DIR}/NOTICES.txt.part ${PROJECT_BINARY_DIR}/NOTICES.txt COPYONLY)
  install(FILES ${PROJECT_BINARY_DIR}/NOTICES.txt DESTINATION .)
else()
  # The man page carries the version in its footer. Compressed with
  # gzip -9n (no name, no time stamp) as Debian wants it, when gzip is there.
  configure_file(${PROJECT_SOURCE_DIR}/man/d88cut.1.in ${PROJECT_BINARY_DIR}/d88cut.1 @ONLY)
  find_program(D88CUT_GZIP gzip)
  mark_as_advanced(D88CUT_GZIP)
  function(d88cut_gzip file)
    execute_process(COMMAND ${D88CUT_GZIP} -9nc ${file}
      OUTPUT_FILE ${file}.gz
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "gzip ${file} failed: ${status}")
    endif()
  endfunction()
  if(D88CUT_GZIP)
    d88cut_gzip(${PROJECT_BINARY_DIR}/d88cut.1)
    install(FILES ${PROJECT_BINARY_DIR}/d88cut.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    install(FILES ${PROJECT_BINARY_DIR}/d88cut.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
  # The Japanese man page, for man in a Japanese locale, in UTF-8 as
  # Debian's Japanese pages are: man-db reads it so (and by its coding line),
  # and its whatis entry is read from its NAME section, which groff's
  # escapes of the characters would hide.
  configure_file(${PROJECT_SOURCE_DIR}/man/d88cut.ja.1.in ${PROJECT_BINARY_DIR}/ja/d88cut.1 @ONLY)
  if(D88CUT_GZIP)
    d88cut_gzip(${PROJECT_BINARY_DIR}/ja/d88cut.1)
    install(FILES ${PROJECT_BINARY_DIR}/ja/d88cut.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
  else()
    install(FILES ${PROJECT_BINARY_DIR}/ja/d88cut.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
  endif()
  install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # NOTICES: the notices of the static libraries the tool is linked with
  # (libarchive's, when its static library is there).
  d88cut_static_notices(d88cut_notices LibArchive::LibArchive)
  if(d88cut_notices)
    d88cut_write_notices(${PROJECT_BINARY_DIR}/NOTICES ${d88cut_notices})
    install(FILES ${PROJECT_BINARY_DIR}/NOTICES DESTINATION ${CMAKE_INSTALL_DOCDIR})
    set(D88CUT_NOTICES_COMMENT "Comment: usr/bin/d88cut is linked with static libraries; their\n copyright notices and licenses are in /usr/share/doc/d88cut/NOTICES.\n The browser page, usr/share/d88cut/d88cut.html, holds the notices of\n the libraries built into it in its source.")
  else()
    set(D88CUT_NOTICES_COMMENT "Comment: The browser page, usr/share/d88cut/d88cut.html, holds the\n notices of the libraries built into it in its source.")
  endif()

  # Debian's copyright file (machine-readable format) takes the copyright line
  # and the license text from LICENSE; the changelog's top entry takes the
  # project version (when a release follows, its entry goes on top and the
  # one below keeps its version written out). Only the .deb installs them:
  # the component is left out of a plain `cmake --install`.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
  if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(Permission is hereby granted.*)$")
    message(FATAL_ERROR "LICENSE: no copyright line followed by the MIT license text")
  endif()
  set(D88CUT_COPYRIGHT "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" text)
  # A license text in the copyright file: each line indented by one space,
  # an empty line written as " .".
  string(REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n" "\n " text "${text}")
  set(D88CUT_LICENSE_TEXT " ${text}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/debian/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Debian EXCLUDE_FROM_ALL)
  if(D88CUT_GZIP)
    d88cut_gzip(${PROJECT_BINARY_DIR}/debian/changelog)
    install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz
      DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Debian EXCLUDE_FROM_ALL)
  endif()
endif()

# The browser page, d88cut.html (web/): in share/d88cut/ on Linux, beside
# d88cut.exe on Windows. The packages always hold it: unless D88CUT_WEB_PAGE
# names a page built elsewhere, cpack first builds it with emscripten in
# web-page/ of this build tree (cmake/web_page.cmake; the web_page target
# does the same) and stops without emscripten, or without the page named.
# `cmake --install` installs the page when there is one and goes on without
# it otherwise: the one named, else this tree's, else one built by hand in
# build-web/ of the source tree.
if(NOT EMSCRIPTEN)
  set(D88CUT_WEB_PAGE "" CACHE FILEPATH
    "A browser page (d88cut.html of an emscripten build) to install and pack; empty: cpack builds one in web-page/")
  set(D88CUT_PAGE_DIR ${PROJECT_BINARY_DIR}/web-page)
  if(NOT D88CUT_WEB_PAGE STREQUAL "" AND NOT EXISTS "${D88CUT_WEB_PAGE}")
    message(STATUS "The browser page is not built (no ${D88CUT_WEB_PAGE}): installing goes on without it, "
      "cpack stops until it is there")
  endif()
  add_custom_target(web_page
    COMMAND ${CMAKE_COMMAND} -DD88CUT_SOURCE_DIR=${PROJECT_SOURCE_DIR} -DD88CUT_PAGE_DIR=${D88CUT_PAGE_DIR}
      -P ${PROJECT_SOURCE_DIR}/cmake/web_page.cmake
    COMMENT "Building the browser page with emscripten in ${D88CUT_PAGE_DIR}"
    VERBATIM)
  if(WIN32)
    set(destination .)
  else()
    set(destination ${CMAKE_INSTALL_DATADIR}/d88cut)
  endif()
  # What install(FILES ... OPTIONAL) would do, but choosing the page when
  # installing, and without making the folder when there is none.
  install(CODE "set(page \"${D88CUT_WEB_PAGE}\")
if(page STREQUAL \"\")
  set(page \"${D88CUT_PAGE_DIR}/d88cut.html\")
  if(NOT EXISTS \"\${page}\")
    set(page \"${PROJECT_SOURCE_DIR}/build-web/d88cut.html\")
  endif()
endif()
if(EXISTS \"\${page}\")
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${destination}\" TYPE FILE FILES \"\${page}\" RENAME d88cut.html)
endif()")
endif()

# --- CPack ------------------------------------------------------------------
# Every CPACK_ value reaches cpack as written here.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME d88cut)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the d88cut authors")
set(CPACK_PACKAGE_CONTACT "${D88CUT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "cut fifty files out of one known disk in a D88 floppy image")
set(CPACK_PACKAGE_DESCRIPTION
"d88cut cuts fifty files out of one known floppy disk held in a D88 disk
image. It is for people who keep and replay old software from disk images:
run it once on an image and get the files byte for byte, or a clear word of
what went wrong, never a silently wrong file.

The tool walks through the disks of the image (a D88 file may hold several
disks back to back), recognises the known disk by a 17-byte signature in its
identification sector, and writes the files OPMDRV, PSGDRV, MA000 to MA023
and MB000 to MB023 into the current directory.

The same tool comes as a web page, /usr/share/d88cut/d88cut.html, that cuts
images in a browser without sending them anywhere.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    list(APPEND CPACK_GENERATOR DEB)
  endif()
endif()

# The .deb: Debian's file name (d88cut_VERSION_ARCH.deb), dependencies from
# dpkg-shlibdeps, and the Debian component on top of everything else.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${D88CUT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries the tool loads only when libarchive first calls them, which
# dpkg-shlibdeps cannot see.
if(D88CUT_LIBRARIES_ON_DEMAND)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "zlib1g (>= 1:1.2.3.3.dfsg-1), libbz2-1.0, liblzma5 (>= 5.4.1), libzstd1 (>= 1.5.2), libnettle8 (>= 3.8.1)")
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/cpack_options.cmake.in
  ${PROJECT_BINARY_DIR}/CPackOptions.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackOptions.cmake)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build[^/]*/" "/out/")

include(CPack)
