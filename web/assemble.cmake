# Puts the page together: the template with its style, the page's words, the zip library, the
# tool (emscripten's script holding the WebAssembly), the worker's script
# (its spool and its folder names first) and the page's script written into it inline, so that the one file needs
# nothing else.
#
#   cmake -DTEMPLATE=page.html -DSTYLE=page.css -DWORDS=page_words.js -DSCRIPT=page.js -DWORKER=worker.js
#         -DSPOOL=spool.js -DNAMES=names.js -DTOOL=d88cut_page.js -DZIP=fflate.js -DZIP_LICENSE=LICENSE -DNOTICES=notices.txt
#         -DCUT_TABLE=cutter/cut_table.cpp -DVERSION=1.0.0 -DOUTPUT=d88cut.html -P assemble.cmake

cmake_minimum_required(VERSION 3.16)

foreach(input IN ITEMS TEMPLATE STYLE WORDS SCRIPT WORKER SPOOL NAMES TOOL ZIP ZIP_LICENSE NOTICES CUT_TABLE)
  if(NOT EXISTS "${${input}}")
    message(FATAL_ERROR "assemble: ${input} '${${input}}' does not exist")
  endif()
endforeach()

file(READ "${TEMPLATE}" page)
file(READ "${STYLE}" style)
file(READ "${SCRIPT}" script)
# The page's words (cmake/page_words.cmake) come before its script.
file(READ "${WORDS}" words)
set(script "${words}\n${script}")
file(READ "${SPOOL}" spool)
file(READ "${NAMES}" names)
file(READ "${WORKER}" worker)
set(worker "${spool}\n${names}\n${worker}")
file(READ "${TOOL}" tool)
file(READ "${ZIP}" zip)
file(READ "${ZIP_LICENSE}" zip_license)
file(READ "${NOTICES}" notices)

# The tool's script holds libarchive, zlib, bzip2 and liblzma: their
# notices go before it.
string(REPLACE "*/" "* /" notices "${notices}")
set(tool "/* The tool is compiled with these libraries:\n${notices}*/\n${tool}")

# The names of the files cut, from the cut table.
include(${CMAKE_CURRENT_LIST_DIR}/cut_names.cmake)
d88cut_cut_names("${CUT_TABLE}" cut_names cut_count)

# Text inside a <script> or <style> element ends at the first "</script" or
# "</style"; none of the inlined texts may hold one.
foreach(text IN ITEMS style script worker tool zip)
  string(TOLOWER "${${text}}" lower)
  foreach(end IN ITEMS "</script" "</style" "<!--")
    string(FIND "${lower}" "${end}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "assemble: the ${text} text holds '${end}' at ${at}; it cannot be inlined")
    endif()
  endforeach()
endforeach()

string(REPLACE "*/" "* /" zip_license "${zip_license}")
set(zip "/* fflate, from the npm registry (web/package-lock.json):\n${zip_license}*/\n${zip}")

# Every placeholder is in the template; those of the texts exactly once.
foreach(pair IN ITEMS "@VERSION@=VERSION" "@CUT_NAMES@=cut_names" "@STYLE@=style" "@ZIP@=zip" "@SCRIPT@=script" "@WORKER@=worker" "@TOOL@=tool")
  string(FIND "${pair}" "=" split)
  string(SUBSTRING "${pair}" 0 ${split} placeholder)
  math(EXPR split "${split} + 1")
  string(SUBSTRING "${pair}" ${split} -1 variable)
  string(FIND "${page}" "${placeholder}" first)
  string(FIND "${page}" "${placeholder}" last REVERSE)
  if(first EQUAL -1 OR (NOT variable STREQUAL "VERSION" AND NOT first EQUAL last))
    message(FATAL_ERROR "assemble: ${placeholder} is not in ${TEMPLATE} as often as it should be")
  endif()
  # The tool's script comes last, so nothing in it is taken for a
  # placeholder.
  string(REPLACE "${placeholder}" "${${variable}}" page "${page}")
endforeach()

file(WRITE "${OUTPUT}.part" "${page}")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
