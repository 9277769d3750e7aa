#pragma once

// The few ASCII rules shared by what reads the program's command line and the installer's
// properties: the spaces between and around words, and switch and value names in any case. And
// the one rule of code page 936 they and the program's texts need: which bytes form a character.

#include <string>
#include <string_view>

namespace backup {

// A space or a tab: what separates and surrounds words.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The whole text is `word`, ASCII letters in any case (never a prefix of it, nor it a prefix).
inline bool SameWord(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (AsciiLower(text[i]) != AsciiLower(word[i])) return false;
  }
  return true;
}

// Without the blanks around it.
inline std::string Trimmed(std::string_view text) {
  std::size_t from = 0;
  std::size_t to = text.size();
  while (from < to && IsBlank(text[from])) ++from;
  while (to > from && IsBlank(text[to - 1])) --to;
  return std::string(text.data() + from, to - from);
}

// Code page 936: a byte 81-FE starts a two-byte character, whose second byte is 40-7E or 80-FE.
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

}  // namespace backup
