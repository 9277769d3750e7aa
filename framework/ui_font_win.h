#pragma once

#include <string>

#include "base/handles_win.h"

namespace fw {

// A form font of the given name and height. DEFAULT_CHARSET is resolved to the charset of the
// ANSI code page as Windows itself would, so that Wine picks a font with the Chinese glyphs.
base::UniqueFont CreateUiFont(const std::string& name, int height, int charset);

}  // namespace fw
