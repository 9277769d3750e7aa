#pragma once

// What every part needs to write an event of the Application log: the event, its level, its ID,
// the writer it goes to, and the digits of its strings (Decimal, EventTime: backup/digits.h).
// Each part makes its own events and says their strings beside them.

#include <cstdint>
#include <string>
#include <vector>

#include "backup/digits.h"

namespace backup {

// IDs never change meaning and are never reused; the message table (res/messages.mc) holds
// their texts, and the header of the part that writes each one its insertion strings.
enum class EventLevel { Information, Warning, Error };

namespace event_id {
constexpr std::uint32_t ButtonRunStarted = 1000;
constexpr std::uint32_t DailyRunStarted = 1001;
constexpr std::uint32_t RunSucceeded = 1100;
constexpr std::uint32_t RunFailed = 1101;
constexpr std::uint32_t ScriptNotFound = 1102;
constexpr std::uint32_t RunNotStarted = 1103;
constexpr std::uint32_t WorkingFolderUnreadable = 1104;
// A 0-exit end, a pattern in force: no new backup file; the backup folder could not be read.
constexpr std::uint32_t NoNewBackupFile = 1105;
constexpr std::uint32_t BackupFolderUnreadable = 1106;
constexpr std::uint32_t DailyRunSkipped = 1200;
constexpr std::uint32_t DailyRunPossiblyStuck = 1201;
constexpr std::uint32_t DailyRunMissed = 1202;
constexpr std::uint32_t MissedDayCaughtUp = 1203;
constexpr std::uint32_t DailyRunResultUnknown = 1204;
constexpr std::uint32_t FutureRecord = 1205;
// Not a run's: the newest backup file too old, none, or its folder unreadable; a fresh one again;
// the free space where the backups land (their own strings, backup/files_watch.h).
constexpr std::uint32_t BackupTooOld = 1206;
constexpr std::uint32_t BackupFreshAgain = 1207;
constexpr std::uint32_t BackupSpaceLow = 1208;
// Not a run's: a command line that was not understood (its own strings, backup/command_line.h).
constexpr std::uint32_t CommandLineRefused = 1300;
// Not a run's: waking the computer for the daily backup (their own strings, backup/wake.h).
constexpr std::uint32_t WakeNotSupported = 1500;
constexpr std::uint32_t WakeTimerRefused = 1501;
// The operator's switch on and off (their own strings, backup/operator_events.h).
constexpr std::uint32_t SwitchedOnByOperator = 1301;
constexpr std::uint32_t SwitchedOffByOperator = 1302;
// The program ended with the daily backup on: by the operator's 退出, by Windows (their own
// strings, backup/program_end.h).
constexpr std::uint32_t EndedByOperator = 1303;
constexpr std::uint32_t EndedByWindows = 1304;
// The site's group policy: applied, a value refused, removed (their own strings, backup/policy.h).
constexpr std::uint32_t PolicyApplied = 1400;
constexpr std::uint32_t PolicyValueRefused = 1401;
constexpr std::uint32_t PolicyRemoved = 1402;
}  // namespace event_id

struct Event {
  std::uint32_t id = 0;
  EventLevel level = EventLevel::Information;
  std::vector<std::string> strings;  // ASCII, or code page 936 where a folder or a command line is named
};

// Where the events that are no run's go (the event log).
class EventWriter {
 public:
  virtual ~EventWriter() = default;
  virtual void Write(const Event& event) = 0;
};

}  // namespace backup
