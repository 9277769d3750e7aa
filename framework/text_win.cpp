/*
 * Converts text between UTF-8, code page 936 and UTF-16, calling each Windows conversion twice:
 * once without a buffer to measure, then to fill one of that size.
 */
#include "framework/text_win.h"

#include <windows.h>

#include <vector>

namespace fw {

namespace {
const UINT kProgramCodePage = 936;
}

std::string Utf8ToAnsi(std::string_view utf8) {
  // The API refuses a length of 0, so empty input must not reach it.
  if (utf8.empty()) return std::string();
  const int inLength = static_cast<int>(utf8.size());
  const int wideLength = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, nullptr, 0);
  if (wideLength <= 0) return std::string();
  std::vector<wchar_t> wide(static_cast<size_t>(wideLength));
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, wide.data(), wideLength);
  // The explicit length keeps a NUL out of the count: a Chinese character of 3 UTF-8 bytes is 1
  // wide unit and 2 bytes here.
  const int ansiLength =
      WideCharToMultiByte(kProgramCodePage, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  if (ansiLength <= 0) return std::string();
  std::string ansi(static_cast<size_t>(ansiLength), '\0');
  WideCharToMultiByte(kProgramCodePage, 0, wide.data(), wideLength, &ansi[0], ansiLength, nullptr, nullptr);
  return ansi;
}

std::vector<wchar_t> Widen(std::string_view ansi) {
  const int inLength = static_cast<int>(ansi.size());
  const int wideLength =
      inLength == 0 ? 0 : MultiByteToWideChar(kProgramCodePage, 0, ansi.data(), inLength, nullptr, 0);
  // The extra zeroed element is the terminator; empty or unconvertible input yields just that one.
  std::vector<wchar_t> wide(static_cast<size_t>(wideLength > 0 ? wideLength : 0) + 1, L'\0');
  if (wideLength > 0) MultiByteToWideChar(kProgramCodePage, 0, ansi.data(), inLength, wide.data(), wideLength);
  return wide;
}

}  // namespace fw
