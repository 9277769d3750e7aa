#include "framework/ui_font_win.h"

namespace fw {

base::UniqueFont CreateUiFont(const std::string& name, int height, int charset) {
  if (charset == DEFAULT_CHARSET) {
    CHARSETINFO info;
    if (TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<UINT_PTR>(GetACP())), &info, TCI_SRCCODEPAGE)) {
      charset = static_cast<int>(info.ciCharset);
    }
  }
  return base::UniqueFont(CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, static_cast<DWORD>(charset),
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                DEFAULT_PITCH | FF_DONTCARE, name.c_str()));
}

}  // namespace fw
