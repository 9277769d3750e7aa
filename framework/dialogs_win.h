#pragma once

#include <string>

namespace fw {

// A modal message with the single button "OK", captioned with the application title, centred on
// the screen. The program's other windows take no input meanwhile; timers go on ticking. The
// title and text are code page 936; where that is not the system's ANSI code page they are shown
// converted to UTF-16, so they read right whatever it is.
void ShowMessage(const std::string& text);

// A modal message for a text that must read right whatever the system's ANSI code page is (the
// texts above are code page 936): the system's message box in UTF-16, with the warning icon and
// its "OK", owned by the application window.
void ShowWideMessage(const wchar_t* caption, const wchar_t* text);

}  // namespace fw
