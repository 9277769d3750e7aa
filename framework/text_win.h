#pragma once

#include <string>
#include <string_view>

namespace fw {

// The form description is UTF-8; every text handed to the A-functions is code page 936, the code
// page the program works in whatever the system's ANSI code page is.
std::string Utf8ToAnsi(std::string_view utf8);

}  // namespace fw
