#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fw {

// The form description is UTF-8; every text handed to the A-functions is code page 936, the code
// page the program works in whatever the system's ANSI code page is.
std::string Utf8ToAnsi(std::string_view utf8);
// A code page 936 text as UTF-16 with its terminating NUL, for the W-functions (a vector: the
// library's wide strings would bring their own, larger, copy of the string code).
std::vector<wchar_t> Widen(std::string_view ansi);

}  // namespace fw
