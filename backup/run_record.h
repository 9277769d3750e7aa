#pragma once

// One small value per backup run (or per daily time that did not run), and the three places it
// is shown: the tray icon's tip, a balloon, and an event in the Windows event log. Each view is a
// pure function of the record, so what the operator sees and what the site's monitoring reads
// never disagree.

#include <cstdint>
#include <string>
#include <vector>

#include "backup/clock.h"

namespace backup {

// Which run: the 立即备份 button's (expdata.cmd) or the daily one (autoexpdata.cmd).
enum class RunKind { Button, Daily };

// What started it: the operator, the daily minute, or the catch-up of a missed day.
enum class Trigger { Button, Daily, CatchUp };

enum class Outcome {
  Running,         // started, not ended yet
  Succeeded,       // ended with exit code 0
  Failed,          // ended with another exit code
  ScriptNotFound,  // the script is not in the working folder: nothing was started
  NotStarted,      // the system refused to start the interpreter (windowsError)
  Skipped,         // a daily minute while a daily run is still going: nothing was started
  PossiblyStuck,   // a daily run still going after StuckHours; never ended by the program
  Missed,          // a daily time that passed while the program was not running or asleep
  CaughtUp,        // a missed day's catch-up run, started and not ended yet
  FolderUnreadable,  // the working folder could not be read (windowsError, folder): nothing was started
  ResultUnknown,   // a daily run whose end no copy of the program saw (ended, killed, machine down)
  FutureRecord,    // the last daily time kept lies after today: taken as no record
};


// Why a daily minute started nothing.
enum class SkipReason {
  None,
  PreviousRunGoing,  // this program's previous daily run is still going
  HeldElsewhere,     // another session's (or an earlier start's) daily run holds the machine-wide object
};

// A daily run still going this long is reported once as possibly stuck. A backup of the
// payment system's data takes minutes to an hour or two; six hours is well past any good night
// and still before the working day's first hour.
constexpr int StuckHours = 6;

struct RunRecord {
  RunKind kind = RunKind::Daily;
  Trigger trigger = Trigger::Daily;
  Outcome outcome = Outcome::Running;
  SkipReason skip = SkipReason::None;
  LocalTime scheduled;  // the daily time it was for; for the button: when it was pressed
  LocalTime started;    // when it started (or was found not startable / skipped / missed)
  LocalTime ended;      // when its end was seen (Succeeded, Failed)
  std::uint32_t processId = 0;
  std::uint64_t processCreated = 0;  // the interpreter's creation time, as the launcher gave it
  std::uint32_t exitCode = 0;
  std::uint32_t windowsError = 0;  // NotStarted
  std::int64_t seconds = 0;        // how long it ran (Succeeded, Failed, PossiblyStuck)
  bool catchUpPlanned = false;     // Missed: a catch-up run will follow
  bool lockOverridden = false;     // started while an earlier daily run or another holder of the object still went
  std::uint32_t leftProcessId = 0;  // ended: a process the script started that still goes (0: none)
  bool systemRestarted = false;    // ResultUnknown: the system started after the run did
  std::string folder;              // FolderUnreadable: the working folder, code page 936
};

// Started and not ended: Running, or CaughtUp for a catch-up run.
bool Going(const RunRecord& record);

// The script a run's kind starts, as the command line names it.
const char* ScriptOf(RunKind kind);

// The records, from what the launcher reported. A started run with the CatchUp trigger is
// CaughtUp, otherwise Running.
RunRecord StartedRun(RunKind kind, Trigger trigger, const LocalTime& scheduled, const LocalTime& now,
                     std::uint32_t processId);
RunRecord ScriptNotFoundRun(RunKind kind, Trigger trigger, const LocalTime& scheduled, const LocalTime& now);
RunRecord NotStartedRun(RunKind kind, Trigger trigger, const LocalTime& scheduled, const LocalTime& now,
                        std::uint32_t windowsError);
RunRecord FolderUnreadableRun(RunKind kind, Trigger trigger, const LocalTime& scheduled, const LocalTime& now,
                              std::uint32_t windowsError, const std::string& folder);
RunRecord SkippedRun(const LocalTime& scheduled, const LocalTime& now, SkipReason reason,
                     Trigger trigger = Trigger::Daily);
// A started run's end: exit code and how long it ran.
RunRecord EndedRun(const RunRecord& started, const LocalTime& now, std::uint32_t exitCode, std::int64_t seconds);
RunRecord StuckRun(const RunRecord& started, std::int64_t seconds);
RunRecord MissedRun(const LocalTime& scheduled, const LocalTime& now, bool catchUpPlanned);
// An earlier copy's daily run (or catch-up) for scheduled that is no longer going, its end unseen;
// noticed at now.
RunRecord ResultUnknownRun(Trigger trigger, const LocalTime& scheduled, const LocalTime& now, std::uint32_t processId,
                           bool systemRestarted);
// The daily time kept, stored, lies on a date after now's.
RunRecord FutureRecordRun(const LocalTime& stored, const LocalTime& now);

// What a known exit code means, in the operator's words and in English; empty when it has no
// name of its own (1, 3 ...: the script's own reasons).
std::string ExitCodeName(std::uint32_t exitCode);         // code page 936
std::string ExitCodeNameEnglish(std::uint32_t exitCode);

// The tip of the tray icon (at most TipBytes bytes of code page 936): the last daily run.
constexpr std::size_t TipBytes = 63;
extern const char* const IdleTip;  // before the first daily run: "Veldrane-数据备份"
// Empty for a record that changes no tip (a record in the future).
std::string TipText(const RunRecord& daily);

// A balloon: what happened, when, and what to do (code page 936). shown false: no balloon.
struct Balloon {
  bool shown = false;
  std::string title;  // at most 63 bytes
  std::string text;   // at most 255 bytes
};
Balloon BalloonFor(const RunRecord& record);

// An event of the Application log. IDs never change meaning and are never reused; the message
// table (res/messages.mc) holds their texts with the insertion strings below.
enum class EventLevel { Information, Warning, Error };

namespace event_id {
constexpr std::uint32_t ButtonRunStarted = 1000;
constexpr std::uint32_t DailyRunStarted = 1001;
constexpr std::uint32_t RunSucceeded = 1100;
constexpr std::uint32_t RunFailed = 1101;
constexpr std::uint32_t ScriptNotFound = 1102;
constexpr std::uint32_t RunNotStarted = 1103;
constexpr std::uint32_t WorkingFolderUnreadable = 1104;
constexpr std::uint32_t DailyRunSkipped = 1200;
constexpr std::uint32_t DailyRunPossiblyStuck = 1201;
constexpr std::uint32_t DailyRunMissed = 1202;
constexpr std::uint32_t MissedDayCaughtUp = 1203;
constexpr std::uint32_t DailyRunResultUnknown = 1204;
constexpr std::uint32_t FutureRecord = 1205;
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

// Every event has the same insertion strings, "-" where a fact does not apply:
//   %1 script  %2 trigger (button, daily, catchup)  %3 scheduled time  %4 started  %5 ended
//   %6 process id  %7 exit code (decimal)  %8 exit code (hex, 0x........)  %9 seconds
//   %10 Windows error (decimal)  %11 what else: why skipped (previous-run, other-session),
//   a missed day's catch-up (catchup, none), an exit code's name ("a command in the script was
//   not found"), the working folder that could not be read (code page 936, as Windows gave it),
//   left-running and the process id a script left going (after the exit code's name, if any),
//   on a start's event only, lock-overridden (started while an earlier daily run or a holder
//   of the machine-wide object still went), or system-restarted (a result unknown: the system
//   started after the run did)
constexpr int EventStringCount = 11;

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

Event EventFor(const RunRecord& record);

// An event's number in decimal digits ("9009").
std::string Decimal(std::uint64_t value);

// "2026-12-19 02:30:00", the events' time form.
std::string EventTime(const LocalTime& t);

}  // namespace backup
