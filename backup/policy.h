#pragma once

// The site's group policy for the daily backup and its backup files, read from the same key
// under HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER (PolicyKeyPath):
//   AutoTime   REG_SZ     a daily time as the one time rule reads it ("02:30", "2:30", full-width
//                         digits and colon too; spaces and tabs around it are ignored), or "off"
//                         in any case: the daily backup on at that time, or off
//   CatchUp    REG_DWORD  1: a missed daily time is caught up once (as /catchup); 0: never
//   WakeToRun  REG_DWORD  1: the computer is woken for the daily time; 0: never
//   BackupFiles        REG_SZ or REG_EXPAND_SZ  where the backups land, as /expect takes it
//                         (CheckPattern, its %NAME% expanded by the program in its own
//                         environment, whichever type holds it), or "off" in any case: none is
//                         looked at, whatever /expect says
//   MinBackupKB        REG_DWORD  the smallest backup that counts, 1..4194304 KiB (4 GiB)
//   MaxBackupAgeHours  REG_DWORD  0..8760 hours (a year); 0: the newest backup's age is not watched
//   MinFreeMB          REG_DWORD  0..4194304 MiB (4 TiB); 0: the free space is not checked
// Each value on its own: the machine's where it is there, else the user's, as policies go. Then,
// value by value: the policy, over the command line, over the window's own (its default or what
// the operator set), over the program's defaults. While AutoTime is in force the toggle and the
// boxes are the organisation's.
//
// A value that is not what its name takes (another type, an empty text, 25:99, a number, 2 for a
// DWORD, a relative pattern, MinBackupKB 0) is refused: that value keeps what it had (its last good
// policy value, or, with none, the command line's, the window's or the default), so a refusal
// never switches the backup off. Each refused value is reported once, until the registry holds
// something else for that name. An AutoTime that is there, refused or not, keeps the toggle and
// the boxes the organisation's: the administrator set it, whatever time it keeps.
//
// 1400 and 1402 are the daily backup's (AutoTime, CatchUp, WakeToRun) and name nothing else: a
// policy without them writes them exactly as before the backup files' values came, and so does
// one with them (an event's text names fixed insertion strings; a string more would leave "%10"
// in every 1400 already logged). The backup files' values are told in 1401 when refused, and in
// what the program does with them.

#include <cstdint>
#include <string>
#include <vector>

#include "backup/backup_files.h"
#include "backup/event.h"
#include "backup/time_of_day.h"

namespace backup {

// The key, below HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, and its values' names.
inline constexpr char PolicyKeyPath[] = "Software\\Policies\\Veldrane\\VeldraneBackup";
inline constexpr char AutoTimeValueName[] = "AutoTime";
inline constexpr char CatchUpValueName[] = "CatchUp";
inline constexpr char WakeToRunValueName[] = "WakeToRun";
inline constexpr char BackupFilesValueName[] = "BackupFiles";
inline constexpr char MinBackupKBValueName[] = "MinBackupKB";
inline constexpr char MaxBackupAgeHoursValueName[] = "MaxBackupAgeHours";
inline constexpr char MinFreeMBValueName[] = "MinFreeMB";

// The daily backup's three first: 1400 names those.
enum class PolicyName { AutoTime, CatchUp, WakeToRun, BackupFiles, MinBackupKB, MaxBackupAgeHours, MinFreeMB };
inline constexpr int PolicyNameCount = 7;
inline constexpr int DailyPolicyNameCount = 3;
const char* NameOf(PolicyName name);

enum class Hive { Machine, User };  // HKLM, HKCU

// The registry's value types, as Windows numbers them.
namespace registry_type {
constexpr std::uint32_t String = 1;        // REG_SZ
constexpr std::uint32_t ExpandString = 2;  // REG_EXPAND_SZ
constexpr std::uint32_t Binary = 3;        // REG_BINARY
constexpr std::uint32_t Dword = 4;         // REG_DWORD
constexpr std::uint32_t MultiString = 7;   // REG_MULTI_SZ
constexpr std::uint32_t Qword = 11;        // REG_QWORD
}  // namespace registry_type

// One value as the registry holds it, never trusted.
struct RawValue {
  bool present = false;
  std::uint32_t type = 0;
  // Its bytes as stored; a text as Windows' A functions give it (code page 936), with whatever
  // terminators it was stored with.
  std::string data;
  // Longer than the reader takes: data is empty.
  bool tooLong = false;
};

// The values of both hives.
struct PolicyReading {
  RawValue machine[PolicyNameCount];
  RawValue user[PolicyNameCount];

  RawValue& At(Hive hive, PolicyName name) {
    return (hive == Hive::Machine ? machine : user)[static_cast<int>(name)];
  }
  const RawValue& At(Hive hive, PolicyName name) const {
    return (hive == Hive::Machine ? machine : user)[static_cast<int>(name)];
  }
};

// The longest AutoTime text read as a time; a longer one is refused as too long.
constexpr std::size_t MaxAutoTimeBytes = 64;
// The most bytes of a refused value an event shows before "...".
constexpr std::size_t ShownPolicyValueBytes = 64;
// The numbers' ranges, both ends taken (MinBackupKB's lowest is 1: an empty file is no backup).
constexpr std::uint32_t MinBackupKBHighest = 4194304;        // 4 GiB
constexpr std::uint32_t MaxBackupAgeHoursHighest = 8760;     // a year
constexpr std::uint32_t MinFreeMBHighest = 4194304;          // 4 TiB

// What one policy value does, once read.
struct PolicySetting {
  bool set = false;  // the policy gives this value
  Hive hive = Hive::Machine;
  bool on = false;  // AutoTime: the daily backup on at time (false: off); CatchUp, WakeToRun: 1;
                    // BackupFiles: a pattern (EffectivePolicy::backupFilesPattern; false: off)
  TimeOfDay time;
  std::uint32_t number = 0;  // the DWORDs
};

struct EffectivePolicy {
  PolicySetting autoTime;
  PolicySetting catchUp;
  PolicySetting wakeToRun;
  PolicySetting backupFiles;
  std::string backupFilesPattern;  // backupFiles on: as stored, without the blanks around it
  PolicySetting minBackupKB;
  PolicySetting maxBackupAgeHours;
  PolicySetting minFreeMB;
  // The registry holds an AutoTime, in force or refused: the toggle and the boxes are the
  // organisation's either way.
  bool autoTimeGiven = false;

  // The policy sets something of the daily backup.
  bool Any() const { return autoTime.set || catchUp.set || wakeToRun.set; }
};
bool operator==(const PolicySetting& a, const PolicySetting& b);
bool operator==(const EffectivePolicy& a, const EffectivePolicy& b);
inline bool operator!=(const EffectivePolicy& a, const EffectivePolicy& b) { return !(a == b); }

// The daily backup as the program has it without a policy: from the command line at start, later
// as the operator set it in the window.
struct DailySetting {
  enum class Origin { Window, CommandLine };
  bool on = false;
  TimeOfDay time{12, 0};
  bool catchUp = false;
  bool wake = false;
  Origin origin = Origin::Window;
  // /expect: where the backups land, as written (empty: none).
  std::string expect;
};

// Where the site's backups land and what counts as one, as the program runs it: the policy's
// BackupFiles, MinBackupKB, MaxBackupAgeHours and MinFreeMB over /expect and the defaults.
// Without a pattern nothing is looked at.
struct BackupFilesSetting {
  bool set = false;      // a pattern is in force
  bool byPolicy = false;  // it is the policy's BackupFiles (else /expect's); without set: its off
  std::string written;   // as given, for the events
  CheckedPattern pattern;  // checked and expanded in the program's environment
  std::uint32_t minBackupKB = DefaultMinBackupKB;
  std::uint32_t maxBackupAgeHours = DefaultMaxBackupAgeHours;
  std::uint32_t minFreeMB = 0;  // 0: the free space is not checked
};

// What the program runs: the policy's values over own's. managed: the policy gives an AutoTime
// (in force, or refused and keeping what it had), so the toggle and the time boxes are the
// organisation's, not the operator's.
struct AppliedDaily {
  DailySetting daily;
  bool managed = false;
  BackupFilesSetting files;
};
// environment: the program's, in which the pattern in force is checked and expanded (none: only
// as written).
AppliedDaily Resolve(const EffectivePolicy& policy, const DailySetting& own, const Environment* environment);
// Where the daily backup comes from without a policy, as the events name it: command-line, window.
const char* OriginWord(DailySetting::Origin origin);

// Why a value was refused; the event names it with these words, which never change meaning.
enum class RefusalReason {
  WrongType,        // "wrong-type": not REG_SZ (AutoTime), not REG_SZ or REG_EXPAND_SZ
                    // (BackupFiles), not REG_DWORD (the others)
  WrongSize,        // "wrong-size": a REG_DWORD that is not 4 bytes
  Empty,            // "empty": an AutoTime of nothing but spaces
  TooLong,          // "too-long": an AutoTime over MaxAutoTimeBytes, or more than the reader takes
  BadTime,          // "bad-time": an AutoTime that is neither a time nor off
  TimeNeverComes,   // "time-never-comes": the form of a time, one that never comes (25:99)
  NotZeroOrOne,     // "not-0-or-1": a CatchUp or WakeToRun of another number
  OutOfRange,       // "out-of-range": MinBackupKB, MaxBackupAgeHours, MinFreeMB outside their range
  BadPattern,       // a BackupFiles that CheckPattern refuses: its word (WordOf: "relative", ...)
};

struct Refusal {
  Hive hive = Hive::Machine;
  PolicyName name = PolicyName::AutoTime;
  std::uint32_t type = 0;
  RefusalReason reason = RefusalReason::WrongType;
  PatternProblem pattern = PatternProblem::None;  // BadPattern: why
  // The value as an event may show it (code page 936): a text as stored, a byte that is no
  // printable character (control characters, a terminator inside, a lead byte without its
  // second) as '?', cut at a character after ShownPolicyValueBytes with "..." added; a DWORD or
  // QWORD in decimal; other data as hex bytes; "-" where there is nothing to show.
  std::string shown;
};

// The policy as the program has read it: what is in force, value by value, and which refusals it
// has reported.
class GroupPolicy {
 public:
  struct Result {
    AppliedDaily applied;       // what the program runs from now on
    bool changed = false;       // what the policy gives the daily backup differs from the reading before
    // To write, in order: 1400 or 1402 if changed or an AutoTime is gone (1402 when nothing of the
    // policy is left, a refused AutoTime included), a 1401 per refused value not reported before.
    std::vector<Event> events;
  };

  // environment: the program's, in which BackupFiles and /expect are expanded and checked (none:
  // only as written).
  explicit GroupPolicy(const Environment* environment = nullptr) : environment_(environment) {}

  // A reading at start, or after Windows announced a change of policy. own: the daily backup as
  // the program has it without a policy.
  Result Read(const PolicyReading& reading, const DailySetting& own);

  const EffectivePolicy& Effective() const { return effective_; }
  // With what is in force now.
  AppliedDaily Resolve(const DailySetting& own) const { return backup::Resolve(effective_, own, environment_); }

 private:
  // What was last refused for each name, so that it is reported once.
  struct Reported {
    bool any = false;
    Hive hive = Hive::Machine;
    std::uint32_t type = 0;
    bool tooLong = false;
    std::string data;
  };
  const Environment* environment_;
  EffectivePolicy effective_;
  Reported reported_[PolicyNameCount];
};

// The events, each with insertion strings of its own:
//   1400 PolicyApplied (Information): %1 AutoTime (HH:MM, off, - when not set) %2 its hive (HKLM,
//        HKCU, -) %3 CatchUp (on, off, -) %4 its hive %5 WakeToRun (on, off, -) %6 its hive
//        %7 the daily backup now (HH:MM or off) %8 catch-up now (on, off) %9 wake now (on, off);
//        catch-up and wake run only with the daily backup: off while it is off
//   1401 PolicyValueRefused (Warning): %1 hive %2 value name %3 the value (Refusal::shown)
//        %4 its type (REG_SZ, REG_DWORD, ..., or type N) %5 why (RefusalReason's word)
//        %6 what that value keeps (AutoTime: HH:MM or off; CatchUp, WakeToRun: on or off;
//        BackupFiles: the pattern as written, or off; the numbers: in decimal)
//        %7 where that comes from: policy (its last good value), command-line, window, default
//        (the program's own: no pattern, 1, 26, 0)
//   1402 PolicyRemoved (Information): %1 the daily backup now (HH:MM or off) %2 where from
//        (command-line, window) %3 catch-up now %4 wake now (as 1400's)
Event PolicyAppliedEvent(const EffectivePolicy& policy, const AppliedDaily& applied);
Event PolicyRefusedEvent(const Refusal& refusal, const EffectivePolicy& policy, const AppliedDaily& applied);
Event PolicyRemovedEvent(const AppliedDaily& applied);

}  // namespace backup
