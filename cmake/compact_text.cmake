# cmake -DKIND=form|manifest -DIN=FILE -DOUT=FILE -P compact_text.cmake
# The copy of a text resource the exe carries, without what only a reader of the source needs:
# the indentation and the spaces around '=' and ':' of a form description (its line breaks stay,
# so a parse error names the source's line), the comments and the layout of the manifest.
# The source files stay as they are, readable.
file(READ "${IN}" text)
if(KIND STREQUAL "form")
  string(REGEX REPLACE "\n[ \t]+" "\n" text "${text}")
  # A property's name, then " = ": names are letters, digits, '_' and '.', at the start of a line.
  string(REGEX REPLACE "(^|\n)([A-Za-z0-9_.]+) = " "\\1\\2=" text "${text}")
  string(REGEX REPLACE "(^|\n)(object [A-Za-z0-9_]+): " "\\1\\2:" text "${text}")
elseif(KIND STREQUAL "manifest")
  string(REGEX REPLACE "<!--[^-]*-->" "" text "${text}")
  string(REGEX REPLACE ">[ \t\r\n]+<" "><" text "${text}")
  # An element's attributes written over several lines: one space between them.
  string(REGEX REPLACE "[\r\n]+[ \t]+" " " text "${text}")
  string(REGEX REPLACE "[\r\n]+$" "" text "${text}")
else()
  message(FATAL_ERROR "compact_text.cmake: KIND is form or manifest, not '${KIND}'")
endif()
file(WRITE "${OUT}" "${text}")
