#pragma once

// The backup files watched, where the site says where its backups land (a pattern in force):
// a run whose script ended with 0 is told once a look into the folder has found its new file (or
// not); the newest backup's age is looked at (at start, at each policy reading, every hour) and
// warned of; the free space there is looked at as each daily run starts. Every look goes off the
// window's thread, one at a time, its answer handed back as a run's end is. Without a pattern
// nothing is looked at and nothing is held.

#include <cstdint>
#include <list>
#include <string>

#include "backup/backup_files.h"
#include "backup/clock.h"
#include "backup/event.h"
#include "backup/launcher.h"
#include "backup/policy.h"
#include "backup/run_record.h"
#include "backup/runs.h"

namespace backup {

// A look that has not answered this long (a share that hangs) is given up: the runs waiting for
// it are told the folder could not be read, with ERROR_TIMEOUT. Well past the network's own
// timeouts (an unreachable share answers 53 or 64 within a minute or two), short enough that a
// night's result is known the same night.
constexpr int LookBoundSeconds = 300;
constexpr std::uint32_t LookTimedOut = 1460;  // ERROR_TIMEOUT
// The age is looked at once an hour; what a script left running, once a minute while a run's
// end waits for it.
constexpr int AgeLookSeconds = 3600;
constexpr int LeftoverLookSeconds = 60;
// A warning of the age is repeated at most once a day while it stays so.
constexpr int AgeWarningRepeatSeconds = 24 * 3600;

// What a look found, as FileLook's owner hands it back (base/newest_files.h).
using LookAnswer = base::LookAnswer;

// What the watch needs of the system: the look off the window's thread, its timer, and a file's
// time as the workstation's clock showed it.
class FileLook {
 public:
  virtual ~FileLook() = default;
  // Starts a look into pattern's folder for its last part (with the free space where asked); its
  // answer comes to BackupControl::FilesLooked. 0: started; otherwise the Windows error (a look
  // still going: ERROR_BUSY).
  virtual std::uint32_t Start(const CheckedPattern& pattern, std::uint64_t minimumSize, bool freeSpace) = 0;
  // BackupControl::FilesTimerFired once, seconds from now (each call replaces the one before; 0:
  // none).
  virtual void SetTimer(std::uint32_t seconds) = 0;
  virtual LocalTime Shown(FileTime written) = 0;
};

// What the watch says that is no run's end: an event (id 0: none), a balloon, and the tip's
// second line as it now stands (empty: none).
struct FilesNotice {
  Event event;
  Balloon balloon;
  std::string tipLine;
};

class FilesReporter {
 public:
  virtual ~FilesReporter() = default;
  virtual void Report(const FilesNotice& notice) = 0;
};

// The notices' events, each with its own strings:
//   1206 BackupTooOld (Warning), 1207 BackupFreshAgain (Information): %1 the pattern  %2 what:
//        old, none, folder-unreadable (1206), fresh (1207)  %3 the newest backup (its folder and
//        name)  %4 its size in bytes  %5 its last write  %6 its age in whole hours  %7
//        MaxBackupAgeHours  %8 the Windows error
//   1208 BackupSpaceLow (Warning): %1 the pattern  %2 why: below-minimum, below-newest  %3 the
//        free bytes  %4 MinFreeMB  %5 the newest backup's size in bytes
// "-" where a fact does not apply.

class FilesWatch {
 public:
  // ends: where a held end is told once checked (the owner's); notices: the rest.
  FilesWatch(FileLook& look, Launcher& launcher, Clock& clock, RunReporter& ends, FilesReporter& notices);
  FilesWatch(const FilesWatch&) = delete;
  FilesWatch& operator=(const FilesWatch&) = delete;

  // The setting in force, at start and after each policy reading: the age is looked at now. Taken
  // away, the ends held are told as they are, unchecked.
  void Set(const BackupFilesSetting& setting);
  // A run's end, before it is told: true when it is held (its script ended with 0 and a pattern
  // is in force), to be told checked once a look has answered; where its script left a process
  // running, the look waits for it to end, at most until StuckHours after the run's start.
  bool Hold(const RunRecord& end);
  // A daily or catch-up run has started: the free space is looked at, beside it.
  void DailyStarted();
  void Answered(const LookAnswer& answer);
  void TimerFired();

 private:
  struct Held {
    Held(const RunRecord& end, std::int64_t at) : record(end), since(at), waiting(end.leftProcessId != 0) {}
    RunRecord record;
    std::int64_t since;  // when its look was wanted: the bound counts from here
    bool waiting;        // for what its script left running
    bool inLook = false;  // the look going covers it
  };
  enum class Look { None, Going, GivenUp };

  // What is due now is done: a look started, looks given up, the timer set for what comes next.
  void Next();
  // What an answer is for: the ends its look covered and those waiting for a look since before
  // or earlier, told in order; the age (full: a look at the age, else only a fresh backup
  // counts); the free space.
  void Serve(const LookAnswer& answer, bool age, bool space, std::int64_t before);
  // The same for a folder not read (error: why).
  void Unread(std::uint32_t error, bool age, std::int64_t before);
  void LookedAtAge(const FilesSeen& files, bool full);
  // An event (id 0: none) and a balloon (texts: its title and text, with facts put in; null:
  // none), with the tip's line as it stands.
  void Notice(Event event, const char* const* texts, const TextFacts* facts);
  std::int64_t Now();

  FileLook& look_;
  Launcher& launcher_;
  Clock& clock_;
  RunReporter& ends_;
  FilesReporter& notices_;
  BackupFilesSetting setting_;
  std::list<Held> held_;
  Look going_ = Look::None;
  std::int64_t lookStarted_ = 0;
  bool lookAge_ = false;    // what the look going covers
  bool lookSpace_ = false;
  bool ageWanted_ = false;  // for the next look
  bool spaceWanted_ = false;
  std::int64_t nextAge_ = 0;
  // The age warned of, since when, and the tip's line.
  bool warned_ = false;
  std::int64_t warnedAt_ = 0;
  std::string line_;
};

}  // namespace backup
