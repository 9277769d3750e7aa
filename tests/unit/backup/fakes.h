#pragma once

// Fakes for the seams of the backup control: the window, the clock, the launcher, the store of
// the last daily time and the catch-up timer.

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "backup/backup_control.h"
#include "backup/backup_files.h"
#include "backup/files_watch.h"
#include "backup/launcher.h"
#include "backup/run_store.h"
#include "backup/runs.h"
#include "backup/schedule.h"
#include "backup/wake.h"

namespace backup_test {

// Variables as a workstation's environment may hold them; ExpandEnvironmentStrings' rule: a
// reference to a variable that is not set comes back as written.
class FakeEnvironment : public backup::Environment {
 public:
  std::string Expanded(const std::string& text) const override {
    if (text.size() < 2 || text.front() != '%' || text.back() != '%') return text;
    const auto found = values.find(text.substr(1, text.size() - 2));
    return found == values.end() ? text : found->second;
  }
  std::map<std::string, std::string> values = {
      {"COMPUTERNAME", "WS01"},
      {"BACKUPDIR", "D:\\backup"},
      {"SUB", "a/b"},             // a slash, taken for a backslash
      {"TRAILING", "dumps\\"},    // a backslash at its end: doubled in the path, read as one
      {"WILD", "exp*"},
      {"BAR", "x|y"},
      {"NOTHING", ""},
      {"LONGNAME", std::string(251, 'n')},
      {"S", "s"},
      {"UP", ".."},               // a step back up: a pattern with it is no full path
  };
};

using backup::LocalTime;
using backup::ShowMode;
using backup::TimeBox;

// Seconds since 1970-01-01 and back, kept apart from the code under test.
inline std::int64_t ToSeconds(const LocalTime& t) {
  // Counts whole days first: full years, full months, then day - 1. Years before 1970 are not
  // handled, as the loop would add nothing. 2027-03-15 gives 20819 days for the years, 59 for
  // January and February and 14 more, 20892 in all.
  std::int64_t days = 0;
  for (int y = 1970; y < t.year; ++y) days += (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 366 : 365;
  static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = t.year % 4 == 0 && (t.year % 100 != 0 || t.year % 400 == 0);
  for (int m = 1; m < t.month; ++m) days += monthDays[m - 1] + (m == 2 && leap ? 1 : 0);
  days += t.day - 1;
  return days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

inline LocalTime FromSeconds(std::int64_t s) {
  LocalTime t;
  // s must not be negative: division truncates towards zero, so the remainder, and with it the
  // time of day, could turn negative.
  std::int64_t days = s / 86400;
  std::int64_t rest = s % 86400;
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  int y = 1970;
  for (;;) {
    const int len = (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 366 : 365;
    // Strictly less, since days counts from zero: day 365 is already 1 January 1971.
    if (days < len) break;
    days -= len;
    ++y;
  }
  t.year = y;
  static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
  int m = 1;
  for (;; ++m) {
    // February has 29 days in a leap year, so a remainder of 59 is 29 February there and 1 March
    // otherwise.
    const int len = monthDays[m - 1] + (m == 2 && leap ? 1 : 0);
    if (days < len) break;
    days -= len;
  }
  t.month = m;
  t.day = static_cast<int>(days) + 1;
  return t;
}

inline LocalTime At(int year, int month, int day, int hour, int minute, int second) {
  LocalTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  return t;
}

// "2027-03-15 09:00:00"
inline std::string Second(const LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

// Every call is logged, in order, so the order of the toggle's steps can be checked.
class FakeView : public backup::ScheduleView {
 public:
  std::string caption = "\xC6\xF4\xB6\xAF\xD7\xD4\xB6\xAF\xB1\xB8\xB7\xDD";  // 启动自动备份
  std::string hour = "12";
  std::string minute = "00";
  bool toggleEnabled = true;
  bool hourEnabled = true;
  bool minuteEnabled = true;
  bool timerEnabled = false;
  bool refuseTimer = false;
  int refuseTimers = 0;  // the next enables that are refused, then none
  std::string status;
  std::vector<std::string> messages;
  std::vector<std::string> calls;
  bool logCalls = true;  // off for long runs

  void SetToggleCaption(const std::string& text) override {
    caption = text;
    Log("caption");
  }
  void SetToggleEnabled(bool enabled) override {
    toggleEnabled = enabled;
    Log(enabled ? "enable toggle" : "disable toggle");
  }
  void SetBoxEnabled(TimeBox box, bool enabled) override {
    (box == TimeBox::Hour ? hourEnabled : minuteEnabled) = enabled;
    Log(std::string(enabled ? "enable " : "disable ") + Name(box));
  }
  std::string BoxText(TimeBox box) override { return box == TimeBox::Hour ? hour : minute; }
  void SetBoxText(TimeBox box, const std::string& text) override {
    (box == TimeBox::Hour ? hour : minute) = text;
    Log(std::string("text ") + Name(box) + " " + text);
  }
  bool SetTimerEnabled(bool enabled) override {
    Log(enabled ? "timer on" : "timer off");
    const bool refused = enabled && (refuseTimer || refuseTimers > 0);
    if (enabled && refuseTimers > 0) --refuseTimers;
    timerEnabled = enabled && !refused;
    return !refused;
  }
  void SetStatusText(const std::string& text) override {
    status = text;
    Log("status");
  }
  void ShowMessage(const std::string& text) override {
    messages.push_back(text);
    Log("message");
    if (whileMessageShown) std::exchange(whileMessageShown, nullptr)();
  }
  // What reaches the form while the next message is shown: its box is modal, and its loop
  // hands the form the messages that come meanwhile (a policy refresh, a run's end, a tick).
  std::function<void()> whileMessageShown;

 private:
  void Log(std::string call) {
    if (logCalls) calls.push_back(std::move(call));
  }
  static const char* Name(TimeBox box) { return box == TimeBox::Hour ? "hour" : "minute"; }
};

// Returns queued readings first, then the current time.
class FakeClock : public backup::Clock {
 public:
  LocalTime now = At(2027, 3, 15, 9, 0, 0);
  std::deque<LocalTime> queued;
  std::string separator = ":";
  int reads = 0;

  void Set(const LocalTime& t) { now = t; }
  // Goes through seconds so that the carry is right: one second after 23:59:59 on 31 December is
  // midnight of the next year.
  void Advance(std::int64_t seconds) { now = FromSeconds(ToSeconds(now) + seconds); }

  LocalTime Now() override {
    ++reads;
    if (!queued.empty()) {
      // Copied before pop_front, which destroys the element. Queued readings leave now unchanged.
      LocalTime t = queued.front();
      queued.pop_front();
      return t;
    }
    return now;
  }
  std::string FormatHourMinute(const LocalTime& t) override {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d", t.hour);
    std::string text = buffer;
    text += separator;
    std::snprintf(buffer, sizeof buffer, "%02d", t.minute);
    return text + buffer;
  }
};

// Starts what it is asked to, numbering the runs; tests say which runs are still going, which
// scripts are missing and whether the machine-wide object is held elsewhere. A run started with
// the machine-wide object holds it while it is going (its interpreter, or what it left running).
class FakeLauncher : public backup::Launcher {
 public:
  struct Started {
    std::string commandLine;
    ShowMode mode;
    bool machineWide;
  };
  std::vector<Started> started;
  std::vector<std::uint32_t> going;  // runs still going
  bool scriptMissing = false;
  std::uint32_t refuseWith = 0;      // a Windows error: the start fails
  bool heldElsewhere = false;
  std::uint32_t folderUnreadable = 0;  // a Windows error: the working folder cannot be read
  std::uint32_t nextRun = 1;
  std::vector<std::uint32_t> holding;  // runs started with the machine-wide object
  // The processes of earlier copies' runs that still go, by id and creation time, and how long
  // each has gone; whether the system started again since those that are gone.
  struct Earlier {
    std::uint32_t processId;
    std::uint64_t created;
    std::int64_t seconds;
  };
  std::vector<Earlier> earlier;
  bool restartedSince = false;
  std::vector<std::uint32_t> followedAgain;  // the runs FollowAgain gave

  backup::StartReport Start(const char* commandLine, const char*, ShowMode mode, bool machineWide) override {
    backup::StartReport report;
    using Kind = backup::StartReport::Kind;
    if (folderUnreadable != 0) {
      report.kind = Kind::FolderUnreadable;
      report.windowsError = folderUnreadable;
      report.folder = "D:\\veldrane";
    } else if (scriptMissing) {
      report.kind = Kind::ScriptNotFound;
    } else if (machineWide && MachineWideHeld()) {
      report.kind = Kind::HeldElsewhere;
    } else if (refuseWith != 0) {
      report.kind = Kind::NotStarted;
      report.windowsError = refuseWith;
    } else {
      started.push_back({commandLine, mode, machineWide});
      report.kind = Kind::Started;
      report.run = nextRun++;
      report.processId = 1000 + report.run;
      if (machineWide) holding.push_back(report.run);
      report.created = 133000000000000000ull + report.run;
    }
    return report;
  }
  bool StillGoing(std::uint32_t run) override {
    for (std::uint32_t r : going) {
      if (r == run) return true;
    }
    return false;
  }
  bool MachineWideHeld() override {
    for (std::uint32_t r : holding) {
      if (StillGoing(r)) return true;
    }
    return heldElsewhere;
  }
  backup::FollowReport FollowAgain(std::uint32_t processId, std::uint64_t created) override {
    backup::FollowReport report;
    using Kind = backup::FollowReport::Kind;
    report.kind = restartedSince ? Kind::EndedSinceRestart : Kind::Ended;
    for (const Earlier& e : earlier) {
      if (e.processId != processId || e.created != created) continue;
      report.kind = Kind::Following;
      report.run = nextRun++;
      report.seconds = e.seconds;
      followedAgain.push_back(report.run);
    }
    return report;
  }
};

// What the reporter, the store and the wake timer were told, in one order, where a test asks
// for it: "1202 2026-12-18 02:30" (a record's event and its daily time), "LastDaily ...",
// "LastDailyRun ..." and "DailyRunHeldSince ..." ("-": emptied), "awake on", "wake set ...".
using Journal = std::vector<std::string>;

// Keeps every record reported, and the missed days, catch-ups and stored days lying ahead among
// them by their daily time ("2026-12-19 02:30").
class FakeReporter : public backup::RunReporter {
 public:
  struct Missed {
    std::string day;
    bool catchUpPlanned;
  };
  std::vector<backup::RunRecord> records;
  std::vector<Missed> missed;
  std::vector<std::string> caughtUp;
  std::vector<std::string> future;  // the stored daily times reported as lying ahead
  Journal* journal = nullptr;

  void Report(const backup::RunRecord& record) override {
    records.push_back(record);
    const std::string day = backup::EventTime(record.scheduled).substr(0, 16);
    if (record.outcome == backup::Outcome::Missed) missed.push_back({day, record.catchUpPlanned});
    if (record.outcome == backup::Outcome::CaughtUp) caughtUp.push_back(day);
    if (record.outcome == backup::Outcome::FutureRecord) future.push_back(day);
    if (journal) journal->push_back(backup::Decimal(backup::EventFor(record).id) + " " + day);
  }
};

// The last daily time handled and the daily run going, kept as the registry keeps them.
class FakeStore : public backup::RunStore {
 public:
  bool present = false;
  std::string text;
  int saves = 0;
  std::string going;  // the run going, as stored; empty: none
  std::string heldSince;  // since when the machine-wide object is held, as stored; empty: free
  int heldSaves = 0;
  Journal* journal = nullptr;

  bool Load(backup::HandledDaily& record) override { return present && backup::ParseHandledDaily(text, record); }
  void Save(const backup::HandledDaily& record) override {
    present = true;
    text = backup::FormatHandledDaily(record);
    ++saves;
    Note("LastDaily", text);
  }
  bool LoadGoing(backup::GoingRun& run) override { return backup::ParseGoingRun(going, run); }
  void SaveGoing(const backup::GoingRun& run) override {
    going = backup::FormatGoingRun(run);
    Note("LastDailyRun", going);
  }
  void ClearGoing() override {
    going.clear();
    Note("LastDailyRun", going);
  }
  bool LoadHeldSince(LocalTime& since) override { return backup::ParseHeldSince(heldSince, since); }
  void SaveHeldSince(const LocalTime& since) override {
    heldSince = backup::FormatHeldSince(since);
    ++heldSaves;
    Note("DailyRunHeldSince", heldSince);
  }
  void ClearHeldSince() override {
    heldSince.clear();
    ++heldSaves;
    Note("DailyRunHeldSince", heldSince);
  }

 private:
  void Note(const char* value, const std::string& text) {
    if (journal) journal->push_back(std::string(value) + " " + (text.empty() ? "-" : text));
  }
};

// The one-shot catch-up timer: whether it is set, and when it was last started.
class FakeCatchUpTimer : public backup::CatchUpTimer {
 public:
  bool timerOn = false;
  bool refuseTimer = false;
  int timersStarted = 0;
  LocalTime timerStartedAt;
  FakeClock* clock = nullptr;

  bool Start() override {
    if (refuseTimer) return false;
    timerOn = true;
    ++timersStarted;
    if (clock) timerStartedAt = clock->Now();
    return true;
  }
  void Stop() override { timerOn = false; }
};

// The timer that wakes the computer: what it was asked, in order ("set 2027-01-02 02:29:00",
// "cancel"), and what it answers.
class FakeWakeTimer : public backup::WakeTimer {
 public:
  std::vector<std::string> calls;
  Result result = Result::Set;
  std::uint32_t error = 0;
  Journal* journal = nullptr;

  Result SetAt(const LocalTime& at, std::uint32_t& e) override {
    char text[48];
    std::snprintf(text, sizeof text, "set %04d-%02d-%02d %02d:%02d:%02d", at.year, at.month, at.day, at.hour,
                  at.minute, at.second);
    calls.push_back(text);
    if (journal) journal->push_back(std::string("wake ") + text);
    e = error;
    return result;
  }
  void Cancel() override {
    calls.push_back("cancel");
    if (journal) journal->push_back("wake cancel");
  }
  // The requests to keep the computer awake, in order: "on", "off".
  std::vector<std::string> awake;
  void KeepAwake(bool on) override {
    awake.push_back(on ? "on" : "off");
    if (journal) journal->push_back(on ? "awake on" : "awake off");
  }
  // The calls since the last look, joined by '|'.
  std::string Take() {
    std::string out;
    for (const std::string& c : calls) out += (out.empty() ? "" : "|") + c;
    calls.clear();
    return out;
  }
};

// Keeps every event that is no run's (the group policy's, the operator's switch).
class FakeEvents : public backup::EventWriter {
 public:
  std::vector<backup::Event> written;
  void Write(const backup::Event& event) override { written.push_back(event); }
  std::vector<std::uint32_t> Ids() const {
    std::vector<std::uint32_t> ids;
    for (const backup::Event& e : written) ids.push_back(e.id);
    return ids;
  }
};

// The looks into the backup files' folder, answered by the test (FilesLooked), and their timer.
// The workstation's clock shows file times at UTC+8, as in Beijing.
class FakeFileLook : public backup::FileLook {
 public:
  struct Asked {
    std::string folder;
    std::string name;
    std::uint64_t minimumSize;
    bool freeSpace;
  };
  std::vector<Asked> asked;     // every look started, in order
  std::uint32_t refuseWith = 0;  // a Windows error: the next starts are refused
  bool going = false;            // a look started and not answered yet (the test answers it)
  std::uint32_t timer = 0;       // the timer's seconds (0: none)
  int timersSet = 0;

  std::uint32_t Start(const backup::CheckedPattern& pattern, std::uint64_t minimumSize, bool freeSpace) override {
    if (refuseWith != 0) return refuseWith;
    if (going) return 170;  // ERROR_BUSY: the watch never asks while one goes
    asked.push_back({pattern.folder, pattern.name, minimumSize, freeSpace});
    going = true;
    return 0;
  }
  void SetTimer(std::uint32_t seconds) override {
    timer = seconds;
    ++timersSet;
  }
  LocalTime Shown(backup::FileTime written) override {
    return FromSeconds(static_cast<std::int64_t>(written / backup::FileTimeSecond) - kSecondsFrom1601To1970 + 8 * 3600);
  }
  static constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
};

// What the backup files' watch said that is no run's end, in order.
class FakeNotices : public backup::FilesReporter {
 public:
  std::vector<backup::FilesNotice> notices;
  std::string tipLine;  // the tip's second line as it stands
  void Report(const backup::FilesNotice& notice) override {
    notices.push_back(notice);
    tipLine = notice.tipLine;
  }
  // The events among them (id 0: none left out).
  std::vector<backup::Event> Events() const {
    std::vector<backup::Event> events;
    for (const backup::FilesNotice& n : notices) {
      if (n.event.id != 0) events.push_back(n.event);
    }
    return events;
  }
};

}  // namespace backup_test
