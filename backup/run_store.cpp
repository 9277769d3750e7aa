/*
 * Turns three small facts into one-line texts and back: the last daily time handled with its
 * outcome, a daily run still going, and a moment to the second. Each Format function writes one
 * fixed form, and its Parse partner accepts only that form. A Parse function fills the caller's
 * value only after every check has passed, so on false the old value is untouched. Nothing here
 * reads or writes storage itself.
 */
#include "backup/run_store.h"

#include "base/local_time.h"

namespace backup {

namespace {

struct Word {
  DailyOutcome outcome;
  const char* text;
};

// Used in both directions. Changing a word makes texts already stored with it unreadable to
// ParseHandledDaily.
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
  // Checked before value is touched and before any character is read, so callers may pass a
  // position past the end.
  if (at + count > text.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!IsDigit(text[i])) return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// "YYYY-MM-DD HH:MM" at text[at..], a real date and time.
bool ParseMinute(const std::string& text, std::size_t at, LocalTime& t) {
  // The order matters: each Digits call proves the text reaches the separator tested next, so its
  // index is at most size(), where a const string gives a null character. On false, t may be
  // partly filled.
  if (!Digits(text, at, 4, t.year) || text[at + 4] != '-' || !Digits(text, at + 5, 2, t.month) ||
      text[at + 7] != '-' || !Digits(text, at + 8, 2, t.day) || text[at + 10] != ' ' ||
      !Digits(text, at + 11, 2, t.hour) || text[at + 13] != ':' || !Digits(text, at + 14, 2, t.minute)) {
    return false;
  }
  t.second = 0;
  // The month is checked before DaysInMonth is asked about it. 2026-02-29 is refused, 2028-02-29
  // passes.
  return t.year >= 1970 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
         t.day <= base::DaysInMonth(t.year, t.month) && t.hour <= 23 && t.minute <= 59;
}

// "YYYY-MM-DD HH:MM", the stored form of a daily time.
std::string MinuteText(const LocalTime& t) { return TimeText(t, TimeField::Year, TimeField::Minute); }

// Decimal digits from text[at] up to the next space, no leading zero, at most max; at moves past them.
bool ReadNumber(const std::string& text, std::size_t& at, std::uint64_t max, std::uint64_t& value) {
  const std::size_t from = at;
  value = 0;
  while (at < text.size() && IsDigit(text[at])) {
    const std::uint64_t digit = static_cast<std::uint64_t>(text[at] - '0');
    // Tested before multiplying, so value cannot overflow. With max 4294967295 and value
    // 429496729, a next digit 5 passes and 6 is refused.
    if (value > (max - digit) / 10) return false;
    value = value * 10 + digit;
    ++at;
  }
  // "0" passes here and "07" does not; ParseGoingRun refuses zero itself.
  return at > from && !(text[from] == '0' && at - from > 1);
}

}  // namespace

std::string FormatHandledDaily(const HandledDaily& record) {
  // Stays for an outcome that has no word in the table.
  const char* word = "adopted";
  for (const Word& w : Words) {
    if (w.outcome == record.outcome) word = w.text;
  }
  std::string text = MinuteText(record.scheduled);
  text += ' ';
  text += word;
  return text;
}

bool ParseHandledDaily(const std::string& text, HandledDaily& record) {
  // "YYYY-MM-DD HH:MM word"
  if (text.size() > HandledDailyMaxLength || text.size() < 18) return false;
  LocalTime t;
  if (!ParseMinute(text, 0, t) || text[16] != ' ') return false;
  // The whole rest must equal a word, so a trailing space or a capital letter makes the text
  // invalid.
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

std::string FormatGoingRun(const GoingRun& run) {
  std::string text = Decimal(run.processId);
  text += ' ';
  // Stored beside the id because Windows gives process ids out again: the id alone could later
  // mean another process.
  text += Decimal(run.created);
  text += ' ';
  text += MinuteText(run.scheduled);
  text += run.trigger == Trigger::CatchUp ? " catchup" : " daily";
  return text;
}

bool ParseGoingRun(const std::string& text, GoingRun& run) {
  // "pid created YYYY-MM-DD HH:MM daily|catchup"
  if (text.size() > GoingRunMaxLength) return false;
  std::size_t at = 0;
  std::uint64_t id = 0;
  std::uint64_t created = 0;
  // at is compared with the size before text[at++] reads the separator and steps over it.
  if (!ReadNumber(text, at, 0xFFFFFFFFu, id) || id == 0 || at >= text.size() || text[at++] != ' ') return false;
  if (!ReadNumber(text, at, UINT64_MAX, created) || created == 0 || at >= text.size() || text[at++] != ' ') {
    return false;
  }
  LocalTime scheduled;
  // The length test also keeps substr(at + 17) from throwing; an empty word gets past it and is
  // refused below.
  if (text.size() < at + 17 || !ParseMinute(text, at, scheduled) || text[at + 16] != ' ') return false;
  const std::string word = text.substr(at + 17);
  if (word != "daily" && word != "catchup") return false;
  // Loses nothing: ReadNumber was given 0xFFFFFFFF as the limit.
  run.processId = static_cast<std::uint32_t>(id);
  run.created = created;
  run.scheduled = scheduled;
  run.trigger = word == "catchup" ? Trigger::CatchUp : Trigger::Daily;
  return true;
}

std::string FormatHeldSince(const LocalTime& since) { return TimeText(since, TimeField::Year, TimeField::Second); }

bool ParseHeldSince(const std::string& text, LocalTime& since) {
  // "YYYY-MM-DD HH:MM:SS"
  LocalTime t;
  int second = 0;
  if (text.size() != HeldSinceMaxLength || !ParseMinute(text, 0, t) || text[16] != ':' ||
      !Digits(text, 17, 2, second) || second > 59) {
    return false;
  }
  // Set after ParseMinute, which puts the seconds to 0.
  t.second = second;
  since = t;
  return true;
}

}  // namespace backup
