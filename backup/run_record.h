#pragma once

// One small value per backup run (or per daily time that did not run), and the three places it
// is shown: the tray icon's tip, a balloon, and an event in the Windows event log. Each view is a
// pure function of the record, so what the operator sees and what the site's monitoring reads
// never disagree.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "backup/backup_files.h"
#include "backup/clock.h"
#include "backup/event.h"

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
  // With a pattern in force, a run whose script ended with 0: no new backup file of the minimum
  // size where the backups land (fileCheck says what there is instead); or that folder could not
  // be read (windowsError; ERROR_TIMEOUT for a look that did not answer in LookBoundSeconds).
  NoNewBackupFile,
  BackupFolderUnreadable,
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
  // Copied by one function (run_record.cpp): left inline, its 300 bytes were made again in
  // several places of the program's link-time optimised code. Moved as the members move.
  RunRecord() = default;
  RunRecord(const RunRecord&);
  RunRecord(RunRecord&&) = default;
  RunRecord& operator=(const RunRecord&) = default;
  RunRecord& operator=(RunRecord&&) = default;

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
  // FolderUnreadable: the working folder; checked: the pattern looked for (code page 936).
  std::string folder;
  std::uint32_t run = 0;           // the launcher's number for it (0: nothing started)
  // A 0-exit end with a pattern in force, its file checked (Succeeded, NoNewBackupFile,
  // BackupFolderUnreadable): what the look found and the file's time as the workstation's clock
  // showed it.
  bool checked = false;
  RunFileCheck fileCheck;
  LocalTime fileTime;
};

// Started and not ended: Running, or CaughtUp for a catch-up run.
bool Going(const RunRecord& record);
// A run's end: its interpreter's exit code read (and, with a pattern, its file checked).
bool Ended(const RunRecord& record);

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
// A 0-exit end, its backup file checked in folder for pattern (fileTime: the file's time shown).
RunRecord CheckedRun(const RunRecord& ended, const CheckedPattern& pattern, const RunFileCheck& check,
                     const LocalTime& fileTime);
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

// What the views share: texts joined in one go, "12-19 02:30" as the tip and the balloons show a
// time, and a text cut to at most maxBytes of code page 936 without splitting a character.
std::string Cat(std::initializer_list<std::string_view> parts);
std::string MonthDayTime(const LocalTime& t);
std::string CutGbk(const std::string& text, std::size_t maxBytes);
// A text with its facts put in: a byte 1..9 of pattern stands for facts[that byte] (code page 936
// never uses bytes under 0x40 inside a character, and 10 and 13 are the line's end).
constexpr int TextFactCount = 9;
using TextFacts = std::string[TextFactCount + 1];
std::string Expand(const char* pattern, const TextFacts& facts);

// The tip of the tray icon (at most TipBytes bytes of code page 936): the last daily run.
constexpr std::size_t TipBytes = 63;
extern const char* const IdleTip;  // before the first daily run: "Veldrane-数据备份"
// Empty for a record that changes no tip (a record in the future).
std::string TipText(const RunRecord& daily);
// The tip with a second line (none: the tip alone), cut to TipBytes at a character.
std::string TipWithLine(const std::string& tip, const std::string& line);
// A file's size as the tip and the balloons show it: "512 B", "1.0 KB", "2.1 GB" (units of 1024,
// as Explorer counts them; one decimal, cut, never rounded up to a unit it has not reached).
std::string SizeText(std::uint64_t bytes);

// A balloon: what happened, when, and what to do (code page 936). shown false: no balloon.
struct Balloon {
  bool shown = false;
  std::string title;  // at most 63 bytes
  std::string text;   // at most 255 bytes
};
Balloon BalloonFor(const RunRecord& record);

// Every run's event has the same insertion strings, "-" where a fact does not apply:
//   %1 script  %2 trigger (button, daily, catchup)  %3 scheduled time  %4 started  %5 ended
//   %6 process id  %7 exit code (decimal)  %8 exit code (hex, 0x........)  %9 seconds
//   %10 Windows error (decimal)  %11 what else: why skipped (previous-run, other-session),
//   a missed day's catch-up (catchup, none), an exit code's name ("a command in the script was
//   not found"), the working folder that could not be read (code page 936, as Windows gave it),
//   left-running and the process id a script left going (after the exit code's name, if any),
//   on a start's event only, lock-overridden (started while an earlier daily run or a holder
//   of the machine-wide object still went), or system-restarted (a result unknown: the system
//   started after the run did)
// A 0-exit end checked for its file (a pattern in force: 1100, 1105, 1106) has five more:
//   %12 the pattern looked for  %13 what was found (found, nothing, empty-file, older-file,
//   smaller-file, folder-unreadable)  %14 that file's name (in the pattern's folder)  %15 its size in bytes
//   %16 its last write, as the workstation's clock showed it
constexpr int EventStringCount = 11;
constexpr int CheckedEventStringCount = 16;

Event EventFor(const RunRecord& record);

}  // namespace backup
