#include "framework/datetime.h"

#include "base/code_page_936.h"
#include "base/digits.h"

namespace fw {
namespace {

// One character of code page 936: a single byte, or a lead byte with its trail byte.
bool IsOneCharacter(std::string_view s) {
  if (s.size() == 1) return true;
  return s.size() == 2 && base::IsGbkLeadByte(static_cast<unsigned char>(s[0])) &&
         base::IsGbkTrailByte(static_cast<unsigned char>(s[1]));
}

// At least two digits where doubled (a value below 0, which no clock gives, as 0).
void AppendNumber(std::string& out, int value, bool twoDigits) { out += base::Padded(value, twoDigits ? 2 : 1); }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

FormatSettings MakeFormatSettings(bool settingRead, std::string_view setting) {
  FormatSettings settings;
  // A setting that was read but is empty replaces the default ":", so "h:nn" at 9:05 gives "905".
  if (settingRead && (setting.empty() || IsOneCharacter(setting))) settings.timeSeparator = std::string(setting);
  return settings;
}

std::string FormatDateTime(std::string_view format, const base::LocalTime& t, const FormatSettings& settings) {
  std::string out;
  bool afterHour = false;  // m and mm mean the minute only right after an hour token
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = Lower(format[i]);
    const bool doubled = i + 1 < format.size() && Lower(format[i + 1]) == c;
    if (c == 'h' || c == 'n' || c == 's' || c == 'm') {
      int value = t.second;
      if (c == 'h') value = t.hour;
      else if (c == 'n' || (c == 'm' && afterHour)) value = t.minute;
      else if (c == 'm') value = t.month;
      AppendNumber(out, value, doubled);
      afterHour = c == 'h';
      i += doubled ? 2 : 1;
    } else if (c == ':') {
      out += settings.timeSeparator;
      ++i;
    } else if (c == '"' || c == '\'') {
      const std::size_t close = format.find(format[i], i + 1);
      const std::size_t end = close == std::string_view::npos ? format.size() : close;
      out.append(format.data() + i + 1, end - i - 1);
      i = close == std::string_view::npos ? format.size() : close + 1;
    } else {
      out += format[i];
      ++i;
    }
  }
  return out;
}

}  // namespace fw
