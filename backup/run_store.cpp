#include "backup/run_store.h"

#include <cstdio>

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
  if (at + count > text.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!IsDigit(text[i])) return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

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
  char text[HandledDailyMaxLength + 1];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d %s", t.year % 10000, t.month % 100,
                t.day % 100, t.hour % 100, t.minute % 100, word);
  return text;
}

bool ParseHandledDaily(const std::string& text, HandledDaily& record) {
  // "YYYY-MM-DD HH:MM word"
  if (text.size() > HandledDailyMaxLength || text.size() < 18) return false;
  LocalTime t;
  if (!Digits(text, 0, 4, t.year) || text[4] != '-' || !Digits(text, 5, 2, t.month) || text[7] != '-' ||
      !Digits(text, 8, 2, t.day) || text[10] != ' ' || !Digits(text, 11, 2, t.hour) || text[13] != ':' ||
      !Digits(text, 14, 2, t.minute) || text[16] != ' ') {
    return false;
  }
  if (t.year < 1970 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) ||
      t.hour > 23 || t.minute > 59) {
    return false;
  }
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
