#pragma once

#include <string>
#include <string_view>

namespace fw {

// The form description is UTF-8; every text handed to the A-functions is code page 936, the code
// page the program works in whatever the system's ANSI code page is.
std::string Utf8ToAnsi(std::string_view utf8);
// A code page 936 text as UTF-16, for the W-functions.
std::wstring Widen(std::string_view ansi);

}  // namespace fw
