/*
 * Checks the time text in two halves: MakeFormatSettings turns a setting into a separator, and
 * FormatDateTime writes a time with that separator in place of an unquoted ':' in the format.
 * Tables of cases drive each half alone. The last test joins them, so that the effect of a setting
 * is seen in the finished text.
 */
#include "framework/datetime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SeparatorCase {
  bool settingRead;
  std::string setting;
  std::string separator;
};

// Read as empty, the setting is a value of its own and gives no separator. Not read, it gives ":"
// whatever the string holds, even a usable ".".
TEST(MakeFormatSettings, TakesOneCharacterOtherwiseFallsBack) {
  const SeparatorCase cases[] = {
      {true, ":", ":"},
      {true, ".", "."},
      {true, "", ""},
      {true, "\xA3\xBA", "\xA3\xBA"},  // a full-width colon in code page 936 is one character
      {true, "..", ":"},
      {true, "h:", ":"},
      {true, "\xA3\xBA.", ":"},
      {true, "\xA3\x7F", ":"},  // not a double-byte character
      {false, "", ":"},
      {false, ".", ":"},
  };
  for (const SeparatorCase& c : cases) {
    EXPECT_EQ(fw::MakeFormatSettings(c.settingRead, c.setting).timeSeparator, c.separator)
        << "setting \"" << c.setting << "\" read " << c.settingRead;
  }
}

struct FormatCase {
  const char* format;
  int hour, minute, second;
  std::string separator;
  const char* text;
};

TEST(FormatDateTime, FormatsTheTimeTokens) {
  const FormatCase cases[] = {
      {"hh:mm", 0, 0, 0, ":", "00:00"},
      {"hh:mm", 23, 59, 59, ":", "23:59"},
      {"hh:mm", 9, 5, 0, ":", "09:05"},
      {"hh:mm", 12, 0, 0, ":", "12:00"},
      {"h:m", 9, 5, 0, ":", "9:5"},
      {"hh:nn:ss", 7, 8, 9, ":", "07:08:09"},
      {"h:n:s", 7, 8, 9, ":", "7:8:9"},
      {"HH:NN", 14, 30, 0, ":", "14:30"},
      {"hh:mm", 2, 30, 0, ".", "02.30"},
      {"hh:mm", 2, 30, 0, "", "0230"},
      {"hh:mm", 2, 30, 0, "\xA3\xBA", "02\xA3\xBA" "30"},
      {"hh-nn", 2, 30, 0, ".", "02-30"},
      {"hh 'h:mm' nn", 2, 30, 0, ".", "02 h:mm 30"},
      {"\"at\" hh:mm", 2, 30, 0, ":", "at 02:30"},
      {"hh'open", 2, 30, 0, ":", "02open"},
      {"mm", 2, 30, 0, ":", "03"},       // no hour before it: the month
      {"hh:ss mm", 2, 30, 5, ":", "02:05 03"},
  };
  for (const FormatCase& c : cases) {
    base::LocalTime t;
    // The month is 3 while the rows that expect it have minute 30, so "03" can only be the month.
    // In "hh:ss mm" the ss stands between hour and mm, and mm is the month again.
    t.year = 2026;
    t.month = 3;
    t.day = 14;
    t.hour = c.hour;
    t.minute = c.minute;
    t.second = c.second;
    fw::FormatSettings settings;
    settings.timeSeparator = c.separator;
    EXPECT_EQ(fw::FormatDateTime(c.format, t, settings), c.text)
        << "format \"" << c.format << "\" separator \"" << c.separator << "\"";
  }
}

TEST(FormatDateTime, UsesTheSeparatorMadeFromTheSetting) {
  base::LocalTime t;
  t.hour = 12;
  EXPECT_EQ(fw::FormatDateTime("hh:mm", t, fw::MakeFormatSettings(true, ".")), "12.00");
  EXPECT_EQ(fw::FormatDateTime("hh:mm", t, fw::MakeFormatSettings(true, "")), "1200");
  // Two characters are not cut to the first one: the whole setting is dropped for ":".
  EXPECT_EQ(fw::FormatDateTime("hh:mm", t, fw::MakeFormatSettings(true, " h")), "12:00");
  EXPECT_EQ(fw::FormatDateTime("hh:mm", t, fw::MakeFormatSettings(false, ".")), "12:00");
}

}  // namespace
