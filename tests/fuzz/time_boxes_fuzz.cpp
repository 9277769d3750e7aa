// The key filter and the check of the time boxes, on any bytes; then the toggle and a few ticks
// with whatever the boxes hold.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "backup/schedule.h"
#include "backup/time_of_day.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What a valid box is, written plainly: one or two digits (ASCII, or code page 936's full-width
// A3 B0..B9), at most max; its value in `value`.
bool Valid(const std::string& text, int max, int& value) {
  std::string digits;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (IsDigit(text[i])) {
      digits += text[i];
    } else if (c == 0xA3 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0xB0 &&
               static_cast<unsigned char>(text[i + 1]) <= 0xB9) {
      digits += static_cast<char>('0' + static_cast<unsigned char>(text[++i]) - 0xB0);
    } else {
      return false;
    }
  }
  if (digits.empty() || digits.size() > 2) return false;
  value = std::atoi(digits.c_str());
  return value <= max;
}

class View : public backup::ScheduleView {
 public:
  std::string hour, minute;
  int messages = 0;
  bool timer = false;
  bool refuseTimer = false;

  void SetToggleCaption(const std::string&) override {}
  void SetToggleEnabled(bool) override {}
  void SetBoxEnabled(backup::TimeBox, bool) override {}
  std::string BoxText(backup::TimeBox box) override { return box == backup::TimeBox::Hour ? hour : minute; }
  void SetBoxText(backup::TimeBox box, const std::string& text) override {
    (box == backup::TimeBox::Hour ? hour : minute) = text;
  }
  bool SetTimerEnabled(bool enabled) override {
    timer = enabled && !refuseTimer;
    return !(enabled && refuseTimer);
  }
  void SetStatusText(const std::string&) override {}
  void ShowMessage(const std::string&) override { ++messages; }
};

class Clock : public backup::Clock {
 public:
  backup::LocalTime now;
  backup::LocalTime Now() override { return now; }
  std::string FormatHourMinute(const backup::LocalTime&) override { return "00:00"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Every byte as a typed character.
  for (std::size_t i = 0; i < size; ++i) {
    const char typed = static_cast<char>(data[i]);
    char key = typed;
    backup::FilterTimeKey(key);
    Check(key == (IsDigit(typed) || typed == 8 ? typed : '\0'));
  }

  // "hour\nminute\nrest": the two boxes (a paste can put anything there); a '!' in the rest
  // makes the system refuse the timer.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t first = text.find('\n');
  const std::size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
  const std::string hourTyped = text.substr(0, first);
  const std::string minuteTyped =
      first == std::string::npos ? std::string() : text.substr(first + 1, second - first - 1);
  const bool refuseTimer = second != std::string::npos && text.find('!', second) != std::string::npos;
  std::string hour = hourTyped;
  std::string minute = minuteTyped;
  int h = 0, m = 0;
  const bool valid = Valid(hourTyped, 23, h) && Valid(minuteTyped, 59, m);
  Check(backup::NormalizeTimeBoxes(hour, minute) == valid);
  if (valid) {
    Check(hour == backup::TwoDigits(h) && minute == backup::TwoDigits(m));
  } else {
    Check(hour == hourTyped && minute == minuteTyped);
  }

  View view;
  Clock clock;
  std::int32_t flag = 1;
  backup::DailySchedule schedule(view, clock, flag);
  view.hour = hourTyped;
  view.minute = minuteTyped;
  view.refuseTimer = refuseTimer;
  clock.now.hour = 11;
  clock.now.minute = 59;
  // Refused only for the time, which the owner then says; the schedule shows nothing itself.
  Check(schedule.Toggle() == valid);
  Check(flag == ((valid && !view.refuseTimer) ? 0 : 1));
  Check(view.messages == 0);
  Check(view.timer == (flag == 0));
  // Two hours of ticks on time from 12:00: a target in them starts exactly once.
  std::size_t starts = 0;
  for (int m = 0; m < 120; ++m) {
    clock.now.hour = 12 + m / 60;
    clock.now.minute = m % 60;
    if (schedule.Tick().due == backup::ScheduleTick::Due::Start) ++starts;
  }
  const bool due = flag == 0 && (h == 12 || h == 13);
  Check(starts == (due ? 1u : 0u));
  return 0;
}
