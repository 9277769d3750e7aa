/*
 * Turns numbers and local times into ASCII decimal text, with every function here going through
 * one digit writer that pads with zeros but never truncates.
 */
#include "backup/digits.h"

namespace backup {

namespace {

// value's digits after out, at least width of them (at most 20: 2^64 has 20).
void AppendDigits(std::string& out, std::uint64_t value, int width) {
  char buffer[20];
  char* const end = buffer + sizeof buffer;
  // Filled from the end, since the division yields the lowest digit first: 305 gives 5, 0, 3.
  char* p = end;
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (p > buffer && end - p < width) *--p = '0';
  out.append(p, end);
}

// Without this, -1 would convert to 2^64 - 1 and print as twenty digits.
std::uint64_t NotBelowZero(int value) { return value < 0 ? 0 : static_cast<std::uint64_t>(value); }

}  // namespace

std::string Decimal(std::uint64_t value) {
  std::string out;
  AppendDigits(out, value, 1);
  return out;
}

std::string Padded(int value, int width) {
  std::string out;
  AppendDigits(out, NotBelowZero(value), width);
  return out;
}

std::string TimeText(const LocalTime& t, TimeField from, TimeField to) {
  // Both arrays are indexed by TimeField's value, so their order must match it; Hour to Minute at
  // 9:05 gives "09:05".
  const int values[] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
  const char before[] = {'-', '-', '-', ' ', ':', ':'};  // what stands before each field but the first
  std::string out;
  for (int f = static_cast<int>(from); f <= static_cast<int>(to); ++f) {
    if (f != static_cast<int>(from)) out += before[f];
    AppendDigits(out, NotBelowZero(values[f]), f == static_cast<int>(TimeField::Year) ? 4 : 2);
  }
  return out;
}

std::string EventTime(const LocalTime& t) { return TimeText(t, TimeField::Year, TimeField::Second); }

}  // namespace backup
