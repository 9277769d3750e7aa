#pragma once

// What the program keeps between its runs: the last daily time it handled and what came of it, so
// that a daily time that passed while the program was not running, or the workstation slept, is
// noticed; the daily run going; since when the machine-wide object has been held. Kept per user,
// written while the daily backup is on, and by a daily run that goes on after it was switched off.

#include <cstddef>
#include <cstdint>
#include <string>

#include "backup/run_record.h"

namespace backup {

// What came of a daily time. The words are the stored form and never change meaning.
enum class DailyOutcome {
  Adopted,        // "adopted": taken as handled without running (the first start, a switch-on)
  Started,        // "started": the daily run was started at its minute
  Succeeded,      // "succeeded"
  Failed,         // "failed"
  ScriptNotFound, // "notfound"
  NotStarted,     // "notstarted": the system refused to start it
  Skipped,        // "skipped": the previous daily run was still going
  PossiblyStuck,  // "stuck"
  Missed,         // "missed": it passed unhandled
  CaughtUp,       // "caughtup": the missed day's catch-up run was started
};

// A daily run whose script ended with 0 but left no new backup file, or whose backup folder could
// not be read, is stored as "failed", not as a word of its own: a copy of the program that does
// not know a word reads the whole value as no record, and would then run that daily time again
// when started inside its minute, and take the next daily time it sees passed as handled, never
// as missed. "failed" tells every copy what the days need: the script was started for that
// minute, so it is neither run again nor caught up, and it did not succeed. What the look found
// is in the run's event.
constexpr DailyOutcome NoNewBackupFileOutcome = DailyOutcome::Failed;

struct HandledDaily {
  LocalTime scheduled;  // the daily time: its date, hour and minute (second 0)
  DailyOutcome outcome = DailyOutcome::Adopted;
};

// The stored form, ASCII: "2026-12-19 02:30 succeeded".
std::string FormatHandledDaily(const HandledDaily& record);
// Only exactly that form, with a real date, hour 00-23, minute 00-59 and a known word; anything
// else (a foreign or damaged value) is false, and the caller takes it as no record at all.
bool ParseHandledDaily(const std::string& text, HandledDaily& record);
// The longest value ParseHandledDaily accepts; a store reads no more than this.
constexpr std::size_t HandledDailyMaxLength = 32;

// The daily run going when the program last wrote it, so that a later copy can follow it again or
// report that its end was never seen. Its interpreter is named by process id and creation time
// together (the system's 100 ns units since 1601, UTC): an id alone is reused by Windows.
struct GoingRun {
  std::uint32_t processId = 0;
  std::uint64_t created = 0;
  LocalTime scheduled;  // the daily time it was started for (second 0)
  Trigger trigger = Trigger::Daily;  // Daily or CatchUp
};

// The stored form, ASCII: "4321 133476543210000000 2026-12-19 02:30 daily" (or "catchup").
std::string FormatGoingRun(const GoingRun& run);
// Only exactly that form, with a process id and a creation time above 0; anything else is false.
bool ParseGoingRun(const std::string& text, GoingRun& run);
constexpr std::size_t GoingRunMaxLength = 56;

// The moment the machine-wide object of the daily run was first seen held without a break since
// (backup/runs.h), local time to the second, ASCII: "2026-12-19 02:30:00".
std::string FormatHeldSince(const LocalTime& since);
// Only exactly that form, with a real date and time; anything else is false.
bool ParseHeldSince(const std::string& text, LocalTime& since);
constexpr std::size_t HeldSinceMaxLength = 19;

class RunStore {
 public:
  virtual ~RunStore() = default;
  // False when there is no record, or none that can be read.
  virtual bool Load(HandledDaily& record) = 0;
  // Failures are not reported: the program then works from what it has in memory.
  virtual void Save(const HandledDaily& record) = 0;
  // The daily run going; false when none is (the value empty, missing or unreadable).
  virtual bool LoadGoing(GoingRun& run) = 0;
  virtual void SaveGoing(const GoingRun& run) = 0;
  // No daily run goes any more (its end was seen or reported unknown): the value is emptied.
  virtual void ClearGoing() = 0;
  // Since when the machine-wide object has been held; false when it was seen free (the value
  // empty, missing or unreadable). Nothing checks here whether the moment has come yet.
  virtual bool LoadHeldSince(LocalTime& since) = 0;
  virtual void SaveHeldSince(const LocalTime& since) = 0;
  // Seen free: the value is emptied.
  virtual void ClearHeldSince() = 0;
};

}  // namespace backup
