#pragma once

// The few ASCII rules shared by what reads the program's command line and the installer's
// properties: the spaces between and around words, and switch and value names in any case. Which
// bytes of code page 936 form a character is the base's rule (base/code_page_936.h).

#include <cstddef>
#include <string>
#include <string_view>

namespace backup {

// A space or a tab: what separates and surrounds words.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

inline bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A path's separator as Windows reads it.
inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// A byte Windows allows in no file or folder name, at offset `at` of a full path: control
// characters, < > " |, and a colon anywhere but right after the drive letter.
inline bool IsForbiddenInPath(char c, std::size_t at) {
  return static_cast<unsigned char>(c) < 0x20 || c == '<' || c == '>' || c == '"' || c == '|' || (c == ':' && at != 1);
}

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

}  // namespace backup
