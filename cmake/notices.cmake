# The notices of the libraries built into a binary form of the tool: the
# licenses of libarchive, zlib, bzip2 and the MinGW-w64 runtime ask that a
# binary carry their copyright notices, and liblzma's says it is in the
# public domain. One text file holds them, each under a line naming the
# library and where its notice comes from.

# d88cut_write_notices(FILE ENTRY...): writes FILE from ENTRY items of the
# form "LIBRARY=PATH", PATH a license or Debian copyright file; LIBRARY, the
# line above its notice, names the library and where it comes from. A PATH that
# is missing stops the configuration: a binary must not go out without the
# notice its license asks for.
function(d88cut_write_notices file)
  set(text "")
  foreach(entry IN LISTS ARGN)
    string(FIND "${entry}" "=" split)
    string(SUBSTRING "${entry}" 0 ${split} library)
    math(EXPR split "${split} + 1")
    string(SUBSTRING "${entry}" ${split} -1 path)
    if(NOT EXISTS "${path}")
      message(FATAL_ERROR "the notice of ${library}, which the tool is built with, is missing: ${path}")
    endif()
    file(READ "${path}" notice)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
    set(text "${text}${library}:\n\n${notice}\n\n")
  endforeach()
  file(WRITE "${file}.part" "${text}")
  configure_file("${file}.part" "${file}" COPYONLY)
endfunction()

# d88cut_copyright_of(FILE OUT): the Debian copyright file of the package
# that installed FILE, as dpkg-query tells; empty when none is known.
function(d88cut_copyright_of file out)
  set(${out} "" PARENT_SCOPE)
  find_program(D88CUT_DPKG_QUERY dpkg-query)
  mark_as_advanced(D88CUT_DPKG_QUERY)
  if(NOT D88CUT_DPKG_QUERY)
    return()
  endif()
  get_filename_component(real "${file}" REALPATH)
  execute_process(COMMAND ${D88CUT_DPKG_QUERY} -S "${real}"
    OUTPUT_VARIABLE owner ERROR_QUIET RESULT_VARIABLE status)
  if(status EQUAL 0 AND owner MATCHES "^([^:,]+)")
    set(copyright "/usr/share/doc/${CMAKE_MATCH_1}/copyright")
    if(EXISTS "${copyright}")
      set(${out} "${copyright}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

# d88cut_static_notices(OUT TARGET): for TARGET, an imported library, and
# each library it brings, when it is a static one (.a): an entry
# "NAME=COPYRIGHT" with the Debian copyright file of the package that
# installed it. A static library no package owns is named in a warning.
function(d88cut_static_notices out target)
  set(entries "")
  get_target_property(location ${target} IMPORTED_LOCATION)
  get_target_property(brought ${target} INTERFACE_LINK_LIBRARIES)
  set(archives ${location})
  if(brought)
    list(APPEND archives ${brought})
  endif()
  foreach(archive IN LISTS archives)
    if(NOT archive MATCHES "\\.a$")
      continue()
    endif()
    get_filename_component(name "${archive}" NAME_WE)
    d88cut_copyright_of("${archive}" copyright)
    if(copyright STREQUAL "")
      message(WARNING "${archive} is built into the tool, and no copyright file of it was found for the notices")
    else()
      list(APPEND entries "${name}, from Debian's binary package (its copyright file)=${copyright}")
    endif()
  endforeach()
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()
