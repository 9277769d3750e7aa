/*
 * Converts the last handled daily time to and from the single line of text that is stored for it.
 * FormatHandledDaily writes fixed-width fields and a word for the outcome; ParseHandledDaily
 * checks the same positions, then the ranges, then the word. Both use the Words table, so an
 * outcome written by one is read back by the other.
 */
#include "backup/run_store.h"


namespace backup {

namespace {

struct Word {
  DailyOutcome outcome;
  const char* text;
};

constexpr Word Words[] = {
    {DailyOutcome::Adopted, "adopted"},     {DailyOutcome::Started, "started"},
    {DailyOutcome::Succeeded, "succeeded"}, {DailyOutcome::Failed, "failed"},
    {DailyOutcome::ScriptNotFound, "notfound"}, {DailyOutcome::NotStarted, "notstarted"},
    {DailyOutcome::Skipped, "skipped"},     {DailyOutcome::PossiblyStuck, "stuck"},
    {DailyOutcome::Missed, "missed"},       {DailyOutcome::CaughtUp, "caughtup"},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// count digits at text[at..]; false unless all are digits.
bool Digits(const std::string& text, std::size_t at, std::size_t count, int& value) {
  // Checked first, so the loop never reads past the end of the text.
  if (at + count > text.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!IsDigit(text[i])) return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// Writes exactly digits characters with leading zeros, so 7 in two places is "07". The buffer
// allows at most four.
void Append(std::string& text, int value, int digits) {
  char buffer[4];
  for (int i = digits - 1; i >= 0; --i) {
    buffer[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  text.append(buffer, static_cast<std::size_t>(digits));
}

// month must be 1 to 12, as it indexes the table. 2000 is a leap year, 1900 is not.
int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

std::string FormatHandledDaily(const HandledDaily& record) {
  const char* word = "adopted";
  for (const Word& w : Words) {
    if (w.outcome == record.outcome) word = w.text;
  }
  const LocalTime& t = record.scheduled;
  std::string text;
  text.reserve(HandledDailyMaxLength);
  // Negative fields become 0, because a negative remainder would give characters below '0'.
  Append(text, t.year < 0 ? 0 : t.year, 4);
  text += '-';
  Append(text, t.month < 0 ? 0 : t.month, 2);
  text += '-';
  Append(text, t.day < 0 ? 0 : t.day, 2);
  text += ' ';
  Append(text, t.hour < 0 ? 0 : t.hour, 2);
  text += ':';
  Append(text, t.minute < 0 ? 0 : t.minute, 2);
  text += ' ';
  text += word;
  return text;
}

bool ParseHandledDaily(const std::string& text, HandledDaily& record) {
  // "YYYY-MM-DD HH:MM word"
  if (text.size() > HandledDailyMaxLength || text.size() < 18) return false;
  // Parsed into a local value, so record is left untouched when the text is refused.
  LocalTime t;
  if (!Digits(text, 0, 4, t.year) || text[4] != '-' || !Digits(text, 5, 2, t.month) || text[7] != '-' ||
      !Digits(text, 8, 2, t.day) || text[10] != ' ' || !Digits(text, 11, 2, t.hour) || text[13] != ':' ||
      !Digits(text, 14, 2, t.minute) || text[16] != ' ') {
    return false;
  }
  // The month is tested before DaysInMonth uses it. Hour and minute need no lower test, as Digits
  // accepts no sign.
  if (t.year < 1970 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) ||
      t.hour > 23 || t.minute > 59) {
    return false;
  }
  // The whole rest must equal a known word; even a trailing space makes the value unreadable.
  const std::string word = text.substr(17);
  for (const Word& w : Words) {
    if (word == w.text) {
      record.scheduled = t;
      record.outcome = w.outcome;
      return true;
    }
  }
  return false;
}

}  // namespace backup
