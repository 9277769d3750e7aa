#pragma once

// The site's group policy for the daily backup, read from the same key under HKEY_LOCAL_MACHINE
// and HKEY_CURRENT_USER (PolicyKeyPath):
//   AutoTime   REG_SZ     a daily time as the one time rule reads it ("02:30", "2:30", full-width
//                         digits and colon too; spaces and tabs around it are ignored), or "off"
//                         in any case: the daily backup on at that time, or off
//   CatchUp    REG_DWORD  1: a missed daily time is caught up once (as /catchup); 0: never
//   WakeToRun  REG_DWORD  1: the computer is woken for the daily time; 0: never
// Each value on its own: the machine's where it is there, else the user's, as policies go. Then,
// value by value: the policy, over the command line, over the window's own (its default or what
// the operator set). While AutoTime is in force the toggle and the boxes are the organisation's.
//
// A value that is not what its name takes (another type, an empty text, 25:99, a number, 2 for a
// DWORD) is refused: that value keeps what it had (its last good policy value, or, with none, the
// command line's or the window's), so a refusal never switches the backup off. Each refused value
// is reported once, until the registry holds something else for that name. An AutoTime that is
// there, refused or not, keeps the toggle and the boxes the organisation's: the administrator set
// it, whatever time it keeps.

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

enum class PolicyName { AutoTime, CatchUp, WakeToRun };
inline constexpr int PolicyNameCount = 3;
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

// The three values of both hives.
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

// What one policy value does, once read.
struct PolicySetting {
  bool set = false;  // the policy gives this value
  Hive hive = Hive::Machine;
  bool on = false;  // AutoTime: the daily backup on at time (false: off); CatchUp, WakeToRun: 1
  TimeOfDay time;
};

struct EffectivePolicy {
  PolicySetting autoTime;
  PolicySetting catchUp;
  PolicySetting wakeToRun;
  // The registry holds an AutoTime, in force or refused: the toggle and the boxes are the
  // organisation's either way.
  bool autoTimeGiven = false;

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
  bool byPolicy = false;  // it is the policy's BackupFiles (else /expect's)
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
AppliedDaily Resolve(const EffectivePolicy& policy, const DailySetting& own);
// Where the daily backup comes from without a policy, as the events name it: command-line, window.
const char* OriginWord(DailySetting::Origin origin);

// Why a value was refused; the event names it with these words, which never change meaning.
enum class RefusalReason {
  WrongType,        // "wrong-type": not REG_SZ (AutoTime), not REG_DWORD (CatchUp, WakeToRun)
  WrongSize,        // "wrong-size": a REG_DWORD that is not 4 bytes
  Empty,            // "empty": an AutoTime of nothing but spaces
  TooLong,          // "too-long": an AutoTime over MaxAutoTimeBytes, or more than the reader takes
  BadTime,          // "bad-time": an AutoTime that is neither a time nor off
  TimeNeverComes,   // "time-never-comes": the form of a time, one that never comes (25:99)
  NotZeroOrOne,     // "not-0-or-1": a REG_DWORD of another number
};

struct Refusal {
  Hive hive = Hive::Machine;
  PolicyName name = PolicyName::AutoTime;
  std::uint32_t type = 0;
  RefusalReason reason = RefusalReason::WrongType;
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
    bool changed = false;       // what the policy gives differs from the reading before
    // To write, in order: 1400 or 1402 if changed or an AutoTime is gone (1402 when nothing of the
    // policy is left, a refused AutoTime included), a 1401 per refused value not reported before.
    std::vector<Event> events;
  };

  // A reading at start, or after Windows announced a change of policy. own: the daily backup as
  // the program has it without a policy.
  Result Read(const PolicyReading& reading, const DailySetting& own);

  const EffectivePolicy& Effective() const { return effective_; }
  // With what is in force now.
  AppliedDaily Resolve(const DailySetting& own) const { return backup::Resolve(effective_, own); }

 private:
  // What was last refused for each name, so that it is reported once.
  struct Reported {
    bool any = false;
    Hive hive = Hive::Machine;
    std::uint32_t type = 0;
    bool tooLong = false;
    std::string data;
  };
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
//        %6 what that value keeps (AutoTime: HH:MM or off; the others: on or off)
//        %7 where that comes from: policy (its last good value), command-line, window
//   1402 PolicyRemoved (Information): %1 the daily backup now (HH:MM or off) %2 where from
//        (command-line, window) %3 catch-up now %4 wake now (as 1400's)
Event PolicyAppliedEvent(const EffectivePolicy& policy, const AppliedDaily& applied);
Event PolicyRefusedEvent(const Refusal& refusal, const EffectivePolicy& policy, const AppliedDaily& applied);
Event PolicyRemovedEvent(const AppliedDaily& applied);

}  // namespace backup
