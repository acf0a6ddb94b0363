# Writes page_data.h: each file given in FILES as a std::string_view over a byte array named
# after the file (index.html -> index_html). Run by the build whenever a page file changes.
#   cmake -DOUTPUT=page_data.h -DFILES=a|b -P embed_page.cmake
set(text "// Made by the build from panel/page/; do not edit.\n#pragma once\n\n#include <string_view>\n\n")
string(APPEND text "namespace kalvesta::panel::page_data {\n")
string(REPLACE "|" ";" FILES "${FILES}")
foreach(file IN LISTS FILES)
  get_filename_component(name ${file} NAME)
  string(MAKE_C_IDENTIFIER ${name} id)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR bytes "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," body "${hex}")
  string(APPEND text "inline constexpr char ${id}_bytes[] = {${body}};\n")
  string(APPEND text "inline constexpr std::string_view ${id}{${id}_bytes, ${bytes}};\n")
endforeach()
string(APPEND text "} // namespace kalvesta::panel::page_data\n")
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
