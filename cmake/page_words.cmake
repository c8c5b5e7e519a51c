# The page's words, made from the PO files into a table of the page's
# script: run as a script (cmake -P) with
#
#   POT      the template, po/d88cut.pot, whose entries named page.NAME
#            are the page's English
#   PO_DIR   the directory of the translations, one LANGUAGE.po each
#   OUTPUT   the script written: const pageWords = {LANGUAGE: {plural,
#            texts: {NAME: [one, other]}}}
#
# A sentence a translation lacks, or marks fuzzy, is said in English, as
# the tool does.
cmake_minimum_required(VERSION 3.16)

foreach(input POT PO_DIR OUTPUT)
  if(NOT DEFINED ${input})
    message(FATAL_ERROR "page_words.cmake: ${input} is not given")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/po_reader.cmake)

# A text as a JavaScript string literal that can sit inside <script>.
function(js_string text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "<" "\\u003c" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

po_read("${POT}" pot)
list(FILTER pot_names INCLUDE REGEX "^page[.]")
if(pot_names STREQUAL "")
  message(FATAL_ERROR "${POT}: no entry named page.NAME")
endif()

# One language's table: its translation's variables start with `prefix`
# ("" for English, the template's own sentences).
function(language_table code rule prefix out)
  set(rows "")
  foreach(name IN LISTS pot_names)
    set(one "${pot_${name}_msgid}")
    set(other "${one}")
    if(NOT pot_${name}_msgid_plural STREQUAL "")
      set(other "${pot_${name}_msgid_plural}")
    endif()
    if(NOT prefix STREQUAL "" AND NOT ${prefix}_${name}_fuzzy
       AND "${${prefix}_${name}_msgid}" STREQUAL "${pot_${name}_msgid}"
       AND NOT "${${prefix}_${name}_msgstr0}" STREQUAL "")
      set(one "${${prefix}_${name}_msgstr0}")
      set(other "${one}")
      if(NOT "${${prefix}_${name}_msgstr1}" STREQUAL "")
        set(other "${${prefix}_${name}_msgstr1}")
      endif()
    endif()
    string(REGEX REPLACE "^page[.]" "" key "${name}")
    js_string("${one}" one)
    js_string("${other}" other)
    string(APPEND rows "      \"${key}\": [${one}, ${other}],\n")
  endforeach()
  set(${out} "  \"${code}\": {\n    plural: \"${rule}\",\n    texts: {\n${rows}    },\n  },\n" PARENT_SCOPE)
endfunction()

language_table(en notOne "" table)
set(languages "${table}")
file(GLOB translations "${PO_DIR}/*.po")
list(SORT translations)
foreach(path IN LISTS translations)
  get_filename_component(language "${path}" NAME_WE)
  po_read("${path}" po_${language})
  po_plural_rule("${po_${language}_header}" "${path}" rule)
  language_table(${language} ${rule} po_${language} table)
  string(APPEND languages "${table}")
endforeach()

file(WRITE "${OUTPUT}.part"
  "// Made by cmake/page_words.cmake from the files of po/; not to be edited.\n"
  "const pageWords = {\n${languages}};\n")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
