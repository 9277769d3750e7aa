#pragma once

// Which bytes of a code page 936 (GBK) text form one character: the rule every cut and check of
// the program's texts keeps to.

#include <cstddef>
#include <string_view>

namespace base {

// A byte 81-FE starts a two-byte character, whose second byte is 40-7E or 80-FE.
inline bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
inline bool IsGbkTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFE); }

// The length of the longest start of text, at most maxBytes, that splits no two-byte character.
inline std::size_t GbkCutLength(std::string_view text, std::size_t maxBytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t width = IsGbkLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
    if (end + width > maxBytes) break;
    end += width;
  }
  return end < text.size() ? end : text.size();
}

}  // namespace base
