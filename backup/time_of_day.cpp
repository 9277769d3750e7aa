#include "backup/time_of_day.h"

#include "backup/digits.h"
#include "base/code_page_936.h"

namespace backup {

namespace {

// What one character of a time is.
enum class TimeCharacter { Digit, Colon, Other };

// The character at text[at]: what it is, its digit value, and its length in bytes (never 0).
// Full-width forms: code page 936 A3 B0..B9 (digits) and A3 BA (colon); UTF-8 EF BC 90..99 and
// EF BC 9A (U+FF10..U+FF1A). In code page 936 a lead byte takes the next one with it, so that
// the second byte of a character is never read as a character of its own.
TimeCharacter Next(std::string_view text, std::size_t at, TextEncoding encoding, int& digit, std::size_t& length) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  length = 1;
  if (c >= '0' && c <= '9') {
    digit = c - '0';
    return TimeCharacter::Digit;
  }
  if (c == ':') return TimeCharacter::Colon;
  if (c < 0x80) return TimeCharacter::Other;
  if (encoding == TextEncoding::CodePage936) {
    if (!base::IsGbkLeadByte(c) || at + 1 >= text.size()) return TimeCharacter::Other;
    length = 2;
    const unsigned char second = static_cast<unsigned char>(text[at + 1]);
    if (c != 0xA3 || second < 0xB0 || second > 0xBA) return TimeCharacter::Other;
    digit = second - 0xB0;
    return second == 0xBA ? TimeCharacter::Colon : TimeCharacter::Digit;
  }
  if (c != 0xEF || at + 2 >= text.size() || static_cast<unsigned char>(text[at + 1]) != 0xBC) {
    return TimeCharacter::Other;
  }
  length = 3;
  const unsigned char third = static_cast<unsigned char>(text[at + 2]);
  if (third < 0x90 || third > 0x9A) return TimeCharacter::Other;
  digit = third - 0x90;
  return third == 0x9A ? TimeCharacter::Colon : TimeCharacter::Digit;
}

// Between minDigits and maxDigits digits, the whole text.
bool ReadNumber(std::string_view text, TextEncoding encoding, int minDigits, int maxDigits, int& value) {
  int digits = 0;
  value = 0;
  for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
    int digit = 0;
    if (Next(text, at, encoding, digit, length) != TimeCharacter::Digit || ++digits > maxDigits) return false;
    value = value * 10 + digit;
  }
  return digits >= minDigits;
}

}  // namespace

TimeReading ReadHourMinute(std::string_view hour, std::string_view minute, MinuteDigits minuteDigits,
                           TextEncoding encoding, TimeOfDay& time) {
  int h = 0;
  int m = 0;
  if (!ReadNumber(hour, encoding, 1, 2, h) ||
      !ReadNumber(minute, encoding, minuteDigits == MinuteDigits::Two ? 2 : 1, 2, m)) {
    return TimeReading::NotATime;
  }
  if (h > 23 || m > 59) return TimeReading::NeverComes;
  time.hour = h;
  time.minute = m;
  return TimeReading::Valid;
}

TimeReading ReadWrittenTime(std::string_view text, TextEncoding encoding, TimeOfDay& time) {
  for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
    int digit = 0;
    if (Next(text, at, encoding, digit, length) == TimeCharacter::Colon) {
      const std::string_view hour(text.data(), at);
      const std::string_view minute(text.data() + at + length, text.size() - at - length);
      return ReadHourMinute(hour, minute, MinuteDigits::Two, encoding, time);
    }
  }
  return TimeReading::NotATime;
}

std::string TwoDigits(int value) { return Padded(value, 2); }

std::string WrittenTime(const TimeOfDay& time) {
  LocalTime t;
  t.hour = time.hour;
  t.minute = time.minute;
  return TimeText(t, TimeField::Hour, TimeField::Minute);
}

}  // namespace backup
