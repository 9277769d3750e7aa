#include "backup/schedule.h"

#include "backup/daily_minute.h"
#include "backup/time_of_day.h"

namespace backup {

const char* const StartAutoBackupCaption = "启动自动备份";  // start automatic backup
const char* const StopAutoBackupCaption = "关闭自动备份";   // stop automatic backup
const char* const StatusClockPrefix = "当前时间:";          // current time (ASCII colon)
// enter a valid time: hour 00-23, minute 00-59
const char* const InvalidTimeMessage = "请输入有效的时间：时 00-23，分 00-59。";
const char* const ManagedHint = "由管理员设置";  // set by the administrator

namespace {

constexpr char Backspace = 8;
// Readings this far apart mean sleep or a large clock correction: nothing is caught up.
constexpr std::int64_t CatchUpLimit = 3 * 3600;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The target as the tick compares it: exactly two ASCII digits each, as the switch-on leaves them.
bool ParseTarget(const std::string& hour, const std::string& minute, int& h, int& m) {
  TimeOfDay time;
  if (hour.size() != 2 || minute.size() != 2 ||
      ReadHourMinute(hour, minute, MinuteDigits::Two, TextEncoding::CodePage936, time) != TimeReading::Valid) {
    return false;
  }
  h = time.hour;
  m = time.minute;
  return true;
}

}  // namespace

void FilterTimeKey(char& key) {
  if (!IsDigit(key) && key != Backspace) key = '\0';
}

bool NormalizeTimeBoxes(std::string& hour, std::string& minute) {
  TimeOfDay time;
  if (ReadHourMinute(hour, minute, MinuteDigits::OneOrTwo, TextEncoding::CodePage936, time) != TimeReading::Valid) {
    return false;
  }
  hour = TwoDigits(time.hour);
  minute = TwoDigits(time.minute);
  return true;
}

DailySchedule::DailySchedule(ScheduleView& view, Clock& clock, std::int32_t& autoBackupOff)
    : view_(view), clock_(clock), autoBackupOff_(autoBackupOff) {}

bool DailySchedule::Toggle() {
  if (autoBackupOff_ == 1) return SwitchOn();
  SwitchOff();
  return true;
}

bool DailySchedule::SwitchOn() {
  std::string hour = view_.BoxText(TimeBox::Hour);
  std::string minute = view_.BoxText(TimeBox::Minute);
  const std::string hourAsTyped = hour;
  const std::string minuteAsTyped = minute;
  if (!NormalizeTimeBoxes(hour, minute)) return false;
  if (hour != hourAsTyped) view_.SetBoxText(TimeBox::Hour, hour);
  if (minute != minuteAsTyped) view_.SetBoxText(TimeBox::Minute, minute);

  autoBackupOff_ = 0;
  view_.SetToggleCaption(StopAutoBackupCaption);
  view_.SetBoxEnabled(TimeBox::Hour, false);
  view_.SetBoxEnabled(TimeBox::Minute, false);
  // The switch-on is the first reading: a target minute already begun starts nothing today.
  previousReading_ = WallSeconds(clock_.Now());
  if (!view_.SetTimerEnabled(true)) {
    // Without ticks the window must not claim a running schedule.
    SwitchOff();
  }
  return true;
}

void DailySchedule::SwitchOff() {
  autoBackupOff_ = 1;
  view_.SetToggleCaption(StartAutoBackupCaption);
  view_.SetBoxEnabled(TimeBox::Hour, true);
  view_.SetBoxEnabled(TimeBox::Minute, true);
  view_.SetTimerEnabled(false);
}

ScheduleTick DailySchedule::Tick() {
  ScheduleTick tick;
  if (autoBackupOff_ == 1) return tick;  // a tick left in the queue after the switch-off
  WriteStatusClock();
  tick.ticked = true;
  tick.reading = clock_.Now();
  const std::int64_t now = WallSeconds(tick.reading);
  const std::int64_t previous = previousReading_;
  previousReading_ = now;

  int h = 0;
  int m = 0;
  if (!ParseTarget(view_.BoxText(TimeBox::Hour), view_.BoxText(TimeBox::Minute), h, m)) return tick;
  // A clock set back, or readings too far apart, catch nothing up.
  if (now <= previous || now - previous >= CatchUpLimit) {
    if (now != previous) tick.due = ScheduleTick::Due::ReadingsApart;
    return tick;
  }

  // The latest beginning of the target minute at or before now; the gap is under a day, so it
  // is the only one that can lie after the previous reading.
  const std::int64_t targetStart = DailyMinuteAtOrBefore(now, h, m);
  if (targetStart <= previous || StartedBefore(targetStart)) return tick;

  RememberStart(targetStart);
  tick.due = ScheduleTick::Due::Start;
  tick.scheduled = FromWallSeconds(targetStart);
  return tick;
}

bool DailySchedule::Target(int& hour, int& minute) {
  return ParseTarget(view_.BoxText(TimeBox::Hour), view_.BoxText(TimeBox::Minute), hour, minute);
}

void DailySchedule::MarkStarted(const LocalTime& scheduled) {
  LocalTime minuteStart = scheduled;
  minuteStart.second = 0;
  const std::int64_t start = WallSeconds(minuteStart);
  if (!StartedBefore(start)) RememberStart(start);
}

bool DailySchedule::TakeMinuteNow(const LocalTime& scheduled) {
  if (!On()) return false;
  LocalTime minuteStart = scheduled;
  minuteStart.second = 0;
  const std::int64_t start = WallSeconds(minuteStart);
  if (StartedBefore(start)) return false;
  RememberStart(start);
  return true;
}

void DailySchedule::WriteStatusClock() {
  std::string text = StatusClockPrefix + clock_.FormatHourMinute(clock_.Now());
  if (managed_) {
    text += "  ";
    text += ManagedHint;
  }
  view_.SetStatusText(text);
}

void DailySchedule::SetManaged(bool managed) {
  managed_ = managed;
  view_.SetToggleEnabled(!managed);
  view_.SetBoxEnabled(TimeBox::Hour, !managed && !On());
  view_.SetBoxEnabled(TimeBox::Minute, !managed && !On());
  WriteStatusClock();
}

bool DailySchedule::StartedBefore(std::int64_t targetStart) const {
  for (int i = 0; i < recentStartsUsed_; ++i) {
    if (recentStarts_[i] == targetStart) return true;
  }
  for (int i = 0; i < spansUsed_; ++i) {
    if (targetStart >= spans_[i].from && targetStart <= spans_[i].to) return true;
  }
  return false;
}

void DailySchedule::RememberStart(std::int64_t targetStart) {
  if (recentStartsUsed_ < RecentStartCount) {
    recentStarts_[recentStartsUsed_++] = targetStart;
    return;
  }
  // Full: the one remembered longest goes into the spans.
  Forget(recentStarts_[oldestRecent_]);
  recentStarts_[oldestRecent_] = targetStart;
  oldestRecent_ = (oldestRecent_ + 1) % RecentStartCount;
}

void DailySchedule::Forget(std::int64_t start) {
  for (int i = 0; i < spansUsed_; ++i) {
    Span& span = spans_[i];
    if (start >= span.from - SecondsPerDay && start <= span.to + SecondsPerDay) {
      if (start < span.from) span.from = start;
      if (start > span.to) span.to = start;
      return;
    }
  }
  if (spansUsed_ == SpanCount) {
    // Out of spans (many separate set-backs): join the two closest, so that what has run still
    // never runs again; only the days between them are given up.
    int a = 0;
    int b = 1;
    std::int64_t smallestGap = INT64_MAX;
    for (int i = 0; i < SpanCount; ++i) {
      for (int j = i + 1; j < SpanCount; ++j) {
        const std::int64_t gap = spans_[i].from > spans_[j].to ? spans_[i].from - spans_[j].to
                                                               : spans_[j].from - spans_[i].to;
        if (gap < smallestGap) {
          smallestGap = gap;
          a = i;
          b = j;
        }
      }
    }
    if (spans_[b].from < spans_[a].from) spans_[a].from = spans_[b].from;
    if (spans_[b].to > spans_[a].to) spans_[a].to = spans_[b].to;
    spans_[b] = spans_[--spansUsed_];
  }
  spans_[spansUsed_++] = Span{start, start};
}

}  // namespace backup
