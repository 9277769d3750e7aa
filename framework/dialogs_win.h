#pragma once

#include <string>

namespace fw {

// A modal message with the single button "OK", captioned with the application title, centred on
// the screen. The program's other windows take no input meanwhile; timers go on ticking.
void ShowMessage(const std::string& text);

}  // namespace fw
