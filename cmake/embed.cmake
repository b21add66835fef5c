# Writes a header of string literals, one a file, for files that go into the
# program whole (the page's style and script):
#   cmake -DOUTPUT=page_assets.h -DNAMES=kA,kB -DFILES=a.css,b.js -P embed.cmake
set(text "// Made at build time by cmake/embed.cmake; not to be edited.\n#pragma once\n\n#include <string_view>\n\n")
string(REPLACE "," ";" names "${NAMES}")
string(REPLACE "," ";" files "${FILES}")
foreach(name file IN ZIP_LISTS names files)
  file(READ "${file}" content)
  string(FIND "${content}" ")embed\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} holds the literal's delimiter")
  endif()
  string(APPEND text "inline constexpr std::string_view ${name} = R\"embed(${content})embed\";\n")
endforeach()
file(WRITE "${OUTPUT}.new" "${text}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
