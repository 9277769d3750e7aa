#include "framework/name_match.h"

#include "base/code_page_936.h"

namespace fw {

namespace {

// The bytes of the character at p, end the end of its text.
std::size_t Width(const char* p, const char* end) {
  return base::IsGbkLeadByte(static_cast<unsigned char>(*p)) && p + 1 < end ? 2 : 1;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The classic walk: at a mismatch, the last * takes one more character of the name.
bool Matches(const char* n, const char* nameEnd, const char* p, const char* patternEnd) {
  const char* star = nullptr;  // just after the last *
  const char* starName = n;    // where the name stood when it was met
  while (n < nameEnd) {
    if (p < patternEnd && *p == '*') {
      star = ++p;
      starName = n;
      continue;
    }
    const std::size_t width = Width(n, nameEnd);
    if (p < patternEnd &&
        (*p == '?' || (width == Width(p, patternEnd) && (width == 1 ? Lower(*n) == Lower(*p) : n[0] == p[0] && n[1] == p[1])))) {
      p += *p == '?' ? 1 : width;
      n += width;
      continue;
    }
    if (!star) return false;
    starName += Width(starName, nameEnd);
    n = starName;
    p = star;
  }
  while (p < patternEnd && *p == '*') ++p;
  return p == patternEnd;
}

}  // namespace

bool NameMatches(std::string_view name, std::string_view pattern) {
  const char* n = name.data();
  const char* p = pattern.data();
  const std::size_t size = pattern.size();
  if (Matches(n, n + name.size(), p, p + size)) return true;
  return size >= 2 && p[size - 2] == '.' && p[size - 1] == '*' && name.find('.') == std::string_view::npos &&
         Matches(n, n + name.size(), p, p + size - 2);
}

}  // namespace fw
