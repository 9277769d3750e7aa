#include "framework/name_match.h"

#include "base/code_page_936.h"

namespace fw {

namespace {

std::size_t Width(std::string_view text, std::size_t at) {
  return base::IsGbkLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The classic walk: at a mismatch, the last * takes one more character of the name.
bool Matches(std::string_view name, std::string_view pattern) {
  std::size_t n = 0;
  std::size_t p = 0;
  std::size_t starPattern = std::string_view::npos;
  std::size_t starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starPattern = ++p;
      starName = n;
      continue;
    }
    if (p < pattern.size()) {
      const std::size_t nameWidth = Width(name, n);
      const std::size_t patternWidth = Width(pattern, p);
      const bool same = pattern[p] == '?' ||
                        (nameWidth == patternWidth &&
                         (nameWidth == 1 ? Lower(name[n]) == Lower(pattern[p]) : name.substr(n, 2) == pattern.substr(p, 2)));
      if (same) {
        n += nameWidth;
        p += pattern[p] == '?' ? 1 : patternWidth;
        continue;
      }
    }
    if (starPattern == std::string_view::npos) return false;
    starName += Width(name, starName);
    n = starName;
    p = starPattern;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool NameMatches(std::string_view name, std::string_view pattern) {
  if (Matches(name, pattern)) return true;
  const std::size_t size = pattern.size();
  return size >= 2 && pattern.substr(size - 2) == ".*" && name.find('.') == std::string_view::npos &&
         Matches(name, pattern.substr(0, size - 2));
}

}  // namespace fw
