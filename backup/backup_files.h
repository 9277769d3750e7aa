#pragma once

// Where the site's backups land, and what a look there says of them: a run's new file, the
// newest backup's age, the disk's free space. A backup counts when its file is there, not when a
// script said 0. The look itself is the caller's (Win32, off the window's thread); these rules
// judge its answer.
//
// Times are the file system's own: UTC, in 100 ns units since 1601 (a FILETIME's value). The
// rules compare them with a run's start and a look's moment in the same units, never as local
// wall-clock times: on the night the clocks go back an hour, a file written at 02:50 summer time
// lies before a run started at 02:10 winter time, and a backup 25 wall-clock hours old across
// the spring change is 26 hours old. The local time is only for showing a file's time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "backup/time_of_day.h"
#include "base/newest_files.h"

namespace backup {

// ---------------------------------------------------------------------------------------------
// The pattern

// What a pattern may not be; the events name it with these words, which never change meaning.
enum class PatternProblem {
  None,
  Empty,               // "empty": nothing but spaces
  Relative,            // "relative": neither a drive's X:\ nor \\server\share in front; or a . or .. step
  NoFileName,          // "no-file-name": nothing after the last backslash, or only a drive or a share
  WildcardInFolder,    // "wildcard-in-folder": * or ? before the last backslash
  ForbiddenCharacter,  // "forbidden-character": < > " | or a control character; a colon but after the drive letter
  TooLong,             // "too-long": more than MaxPatternLength characters
  UndefinedVariable,   // "undefined-variable": a %NAME% that the program's environment does not set
};
const char* WordOf(PatternProblem problem);

// The longest pattern, in characters as Windows counts them (UTF-16 units; a double-byte
// character of code page 936 is one): MAX_PATH (260) less the terminating NUL, what a
// file-system look is given. The written form is held to it (the installer and the policy keep
// that one, and the installer can check only it) and so is what it expands to (what Windows is
// given); a variable may make a pattern longer or shorter.
constexpr std::size_t MaxPatternLength = 259;

// The program's environment, as Windows expands a text (ExpandEnvironmentStrings: a %NAME% that
// names no variable stays as it was written).
class Environment {
 public:
  virtual ~Environment() = default;
  virtual std::string Expanded(const std::string& text) const = 0;
};

struct CheckedPattern {
  PatternProblem problem = PatternProblem::None;
  // None: the pattern as a look is given it, expanded, with backslashes only and no doubled one;
  // the folder up to and with its last backslash ("D:\backup\", "D:\", "\\server\share\"), as
  // Windows takes it for a folder of either kind; and the last part, the only one with wildcards.
  std::string path;
  std::string folder;
  std::string name;
  // UndefinedVariable: the variable's name, without the percent signs.
  std::string variable;
};

// The one form of a pattern: one full path, on a drive (D:\backup\exp*.dmp, / taken for \) or a
// share (\\server\backup\exp*.dmp), whose last part alone may hold * (any characters) and ?
// (one); spaces and tabs around it are ignored. The written text is checked first, so that a
// variable may stand for a part of the path (\\server\backup\%COMPUTERNAME%-*.dmp) but never for
// its drive or share; then, with an environment, every %NAME% is expanded and the result is
// checked again as the same form. Without one (the installer, which cannot know the environment
// of every user the program runs as) only the written text is checked and the variables stay.
// encoding: how the text's characters are walked and counted: code page 936 for the program,
// UTF-8 for the installer (a second byte of a double-byte character is never taken for a
// backslash or a |).
CheckedPattern CheckPattern(std::string_view written, TextEncoding encoding, const Environment* environment);

// ---------------------------------------------------------------------------------------------
// What a look found

// 100 ns units since 1601-01-01, UTC.
using FileTime = std::uint64_t;
constexpr FileTime FileTimeSecond = 10000000;

// A look into the pattern's folder, the files whose name matches its last part: how many, the
// newest, and the newest of at least the minimum size (a directory never counts, whatever its
// name). The look's own rule, shared with the file-system look that fills it in.
using FilesSeen = base::NewestFiles;
using SeenFile = base::ListedFile;

// The smallest backup that counts: MinBackupKB, 1 unless the site says otherwise, in bytes.
constexpr std::uint32_t DefaultMinBackupKB = 1;
constexpr std::uint64_t MinimumBytes(std::uint32_t kilobytes) { return static_cast<std::uint64_t>(kilobytes) * 1024; }

// ---------------------------------------------------------------------------------------------
// A run's file

// A file's time may be up to this much earlier than the write it records: FAT keeps times to 2 s,
// and the system keeps a file's time and a process's creation time each in its own way.
constexpr FileTime CoarseTimeAllowance = 2 * FileTimeSecond;

struct RunFileCheck {
  enum class Kind {
    Found,             // file: the run's backup
    NotFound,          // "no new backup file"; instead says what there is
    FolderUnreadable,  // windowsError; never taken for "no file"
  };
  // What there is where no new file of the minimum size is: nothing that matches; the newest
  // match, empty; the newest match, written before the run started; the newest match, written
  // since but smaller than the minimum.
  enum class Instead { Nothing, EmptyFile, OlderFile, SmallerFile };
  Kind kind = Kind::NotFound;
  Instead instead = Instead::Nothing;
  SeenFile file;  // Found: the run's file; NotFound, unless Nothing: the file found instead
  std::uint32_t windowsError = 0;
};

// The run's backup: the newest matching file of at least the look's minimum size whose last
// write is at or after runStarted less CoarseTimeAllowance. runStarted: the run's interpreter's
// creation time (the launcher's report), from the same system clock as the files' times.
RunFileCheck CheckRunFile(const FilesSeen& seen, FileTime runStarted);

// ---------------------------------------------------------------------------------------------
// The newest backup's age

// MaxBackupAgeHours, unless the site says otherwise; 0: the age is not watched.
constexpr std::uint32_t DefaultMaxBackupAgeHours = 26;

struct AgeCheck {
  enum class Kind {
    NotWatched,        // maxHours 0
    Fresh,             // the newest backup is younger than maxHours
    Old,               // as old as maxHours, or older
    NoBackup,          // no matching file of the minimum size
    FolderUnreadable,  // windowsError
  };
  Kind kind = Kind::NotWatched;
  std::int64_t hours = 0;  // Fresh, Old: its age in whole hours (0 for a time after the look's)
  SeenFile newest;         // Fresh, Old: the newest backup
  std::uint32_t windowsError = 0;
};

// The newest file of the minimum size, at the look's moment.
AgeCheck CheckBackupAge(const FilesSeen& seen, std::uint32_t maxHours);

// ---------------------------------------------------------------------------------------------
// The disk's free space

enum class FreeSpace {
  Enough,
  NotChecked,      // minFreeMB 0
  BelowNewest,     // less than the newest backup's size: the next one would not fit
  BelowMinimum,    // less than minFreeMB
};

// freeBytes: what the look's folder's volume has free for the program's user. Below the newest
// backup's size (the newest matching file of the minimum size) or below minFreeMB MiB warns;
// exactly as much does not. Only where the site set a minimum (MinFreeMB 0: not checked).
FreeSpace CheckFreeSpace(std::uint64_t freeBytes, std::uint32_t minFreeMB, const FilesSeen& seen);

}  // namespace backup
