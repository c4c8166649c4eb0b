# Writes a C++ source that holds the language text files as byte arrays, so that the texts are
# part of the program. Run at build time:
#   cmake -DGERMAN=<de.txt> -DENGLISH=<en.txt> -DOUTPUT=<file.cpp> -P EmbedTexts.cmake

function(vindle_embed_bytes variable file out)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  set(${out} "${${out}}extern const unsigned char ${variable}[] = {\n    ${bytes}0x00};\n")
  set(${out} "${${out}}extern const std::size_t ${variable}Size = ${size};\n\n")
  set(${out} "${${out}}" PARENT_SCOPE)
endfunction()

foreach(argument GERMAN ENGLISH OUTPUT)
  if(NOT DEFINED ${argument})
    message(FATAL_ERROR "EmbedTexts.cmake: ${argument} is not set")
  endif()
endforeach()

set(source "// Generated from resources/lang by EmbedTexts.cmake; do not edit.\n#include <cstddef>\n\nnamespace lang::detail {\n\n")
vindle_embed_bytes(germanTexts "${GERMAN}" source)
vindle_embed_bytes(englishTexts "${ENGLISH}" source)
set(source "${source}}  // namespace lang::detail\n")

# Rewrite the file only when it changes, so that an unchanged table compiles nothing again.
file(WRITE "${OUTPUT}.new" "${source}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
