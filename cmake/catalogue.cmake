# The catalogue of words, compiled from the PO files into tables of the
# tool: run as a script (cmake -P) with
#
#   POT      the template, po/d88cut.pot: the English sentences and the
#            name (msgctxt) of each
#   PO_DIR   the directory of the translations, one LANGUAGE.po each
#   OUT_DIR  where catalogue_keys.h and catalogue_tables.cpp are written
#
# Every text goes into the tables as byte escapes in each encoding the
# tool writes (Shift_JIS, UTF-8, EUC-JP), made here with the host's iconv,
# so that the tool converts nothing at run time. A sentence a translation
# lacks, or marks fuzzy, is said in English.
cmake_minimum_required(VERSION 3.16)

foreach(input POT PO_DIR OUT_DIR)
  if(NOT DEFINED ${input})
    message(FATAL_ERROR "catalogue.cmake: ${input} is not given")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/po_reader.cmake)

# What separates the texts in the file given to iconv.
string(ASCII 1 separator)

# The name iconv gives the tool's `encoding` ("" for UTF-8, as po/ is).
function(iconv_name encoding out)
  set(name "")
  if(encoding STREQUAL "shiftJis")
    set(name CP932)
  elseif(encoding STREQUAL "eucJp")
    set(name EUC-JP)
  endif()
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

# The texts `texts` (a list of names of variables) in `encoding` ("" for
# UTF-8 as they are), as C string literals of byte escapes, one array
# `array` of them into `out`.
function(encoded_array texts encoding array out)
  set(joined "")
  set(first ON)
  foreach(variable IN LISTS texts)
    if(NOT first)
      string(APPEND joined "${separator}")
    endif()
    set(first OFF)
    string(APPEND joined "${${variable}}")
  endforeach()
  set(plain "${OUT_DIR}/catalogue_${array}.utf8")
  file(WRITE "${plain}" "${joined}")
  set(bytes "${plain}")
  if(NOT encoding STREQUAL "")
    set(bytes "${OUT_DIR}/catalogue_${array}.bytes")
    execute_process(COMMAND iconv -f UTF-8 -t ${encoding} INPUT_FILE "${plain}" OUTPUT_FILE "${bytes}"
      RESULT_VARIABLE failed ERROR_VARIABLE why)
    if(failed)
      message(FATAL_ERROR "catalogue.cmake: iconv cannot write ${array} in ${encoding}: ${why}")
    endif()
  endif()
  file(READ "${bytes}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  string(REPLACE "\\x01" ";" literals "${escaped}")
  set(code "const char* const ${array}[] = {\n")
  foreach(literal IN LISTS literals)
    # Lines of at most 32 bytes (four characters each).
    string(LENGTH "${literal}" length)
    set(at 0)
    set(pieces "")
    while(at LESS length)
      string(SUBSTRING "${literal}" ${at} 128 piece)
      if(NOT pieces STREQUAL "")
        string(APPEND pieces "\n        ")
      endif()
      string(APPEND pieces "\"${piece}\"")
      math(EXPR at "${at} + 128")
    endwhile()
    if(pieces STREQUAL "")
      set(pieces "\"\"")
    endif()
    string(APPEND code "    ${pieces},\n")
  endforeach()
  string(APPEND code "};\n")
  set(${out} "${code}" PARENT_SCOPE)
endfunction()

po_read("${POT}" pot)
# The page's words (names starting page.) go into the page, not the tool.
list(FILTER pot_names EXCLUDE REGEX "^page[.]")
if(pot_names STREQUAL "")
  message(FATAL_ERROR "${POT}: no entry")
endif()
list(LENGTH pot_names count)

# The names, checked to be names the source can give.
set(keys "")
foreach(name IN LISTS pot_names)
  if(NOT name MATCHES "^[a-z][A-Za-z0-9]*$")
    message(FATAL_ERROR "${POT}: '${name}' is not a name of a sentence (letters and digits, first a small letter)")
  endif()
  string(APPEND keys "    ${name},\n")
endforeach()

# English: the template's own sentences, two forms each.
set(english "")
foreach(name IN LISTS pot_names)
  set(en_${name}_0 "${pot_${name}_msgid}")
  set(en_${name}_1 "${pot_${name}_msgid}")
  if(NOT pot_${name}_msgid_plural STREQUAL "")
    set(en_${name}_1 "${pot_${name}_msgid_plural}")
  endif()
  list(APPEND english en_${name}_0 en_${name}_1)
endforeach()
# English in each encoding too: its fixed Japanese texts are bytes of each.
set(tables "")
foreach(encoding shiftJis utf8 eucJp)
  iconv_name(${encoding} iconvName)
  encoded_array("${english}" "${iconvName}" en_${encoding} code)
  string(APPEND tables "${code}")
endforeach()
set(languages "    {\"en\", PluralRule::notOne, {en_shiftJis, en_utf8, en_eucJp}},\n")

file(GLOB translations "${PO_DIR}/*.po")
list(SORT translations)
foreach(path IN LISTS translations)
  get_filename_component(language "${path}" NAME_WE)
  if(NOT language MATCHES "^[a-z][a-z][a-z]?$")
    message(FATAL_ERROR "${path}: a translation is named by its language's code, such as ja.po")
  endif()
  # Each translation its own variables, so that none takes another's.
  set(tr po_${language})
  po_read("${path}" ${tr})
  po_plural_rule("${${tr}_header}" "${path}" rule)
  set(texts "")
  foreach(name IN LISTS pot_names)
    foreach(form 0 1)
      set(text "${${tr}_${name}_msgstr${form}}")
      if(text STREQUAL "" AND form STREQUAL "1")
        set(text "${${tr}_${name}_msgstr0}")
      endif()
      if(text STREQUAL "" OR ${tr}_${name}_fuzzy OR NOT "${${tr}_${name}_msgid}" STREQUAL "${pot_${name}_msgid}")
        set(text "${en_${name}_${form}}")
      endif()
      set(${language}_${name}_${form} "${text}")
      list(APPEND texts ${language}_${name}_${form})
    endforeach()
  endforeach()
  foreach(encoding shiftJis utf8 eucJp)
    iconv_name(${encoding} iconvName)
    encoded_array("${texts}" "${iconvName}" ${language}_${encoding} code)
    string(APPEND tables "${code}")
  endforeach()
  string(APPEND languages
    "    {\"${language}\", PluralRule::${rule}, {${language}_shiftJis, ${language}_utf8, ${language}_eucJp}},\n")
endforeach()

set(notice "// Made by cmake/catalogue.cmake from the files of po/; not to be edited.\n")
file(WRITE "${OUT_DIR}/catalogue_keys.h"
  "${notice}#ifndef D88CUT_CATALOGUE_KEYS_H\n#define D88CUT_CATALOGUE_KEYS_H\n\n"
  "// The sentences of the catalogue, by the name each has in po/d88cut.pot.\n"
  "enum class Text {\n${keys}};\n\nconstexpr int textCount = ${count};\n\n#endif\n")
file(WRITE "${OUT_DIR}/catalogue_tables.cpp"
  "${notice}#include \"catalogue.h\"\n\nnamespace {\n\n"
  "// Two forms of each sentence, in the order of Text.\n${tables}\n}  // namespace\n\n"
  "const CatalogueLanguage catalogueLanguages[] = {\n${languages}};\n"
  "const int catalogueLanguageCount = sizeof catalogueLanguages / sizeof catalogueLanguages[0];\n")
