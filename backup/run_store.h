#pragma once

// The one thing the program keeps between its runs: the last daily time it handled and what came
// of it, so that a daily time that passed while the program was not running, or the workstation
// slept, is noticed. Kept per user, written only while the daily backup is on.

#include <cstddef>
#include <string>

#include "backup/schedule.h"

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

class RunStore {
 public:
  virtual ~RunStore() = default;
  // False when there is no record, or none that can be read.
  virtual bool Load(HandledDaily& record) = 0;
  // Failures are not reported: the program then works from what it has in memory.
  virtual void Save(const HandledDaily& record) = 0;
};

}  // namespace backup
