/*
 * Turns raw registry values into the daily backup and backup file settings the program runs, and
 * into the events that tell of them. GroupPolicy::Read picks a hive for each value, passes it to
 * the reader for its name and takes it over only when that reader accepts it; a refused value
 * leaves the setting from the reading before. Resolve then lays the settings in force over the
 * program's own. The events are built last, because they show the outcome. Three things carry over
 * between readings: the settings in force, whether an AutoTime is there, and the last refusal of
 * each name.
 */
#include "backup/policy.h"

#include <string_view>

#include "backup/ascii.h"
#include "base/code_page_936.h"

namespace backup {

// The enum value is the index, so the table has to stay in PolicyName's order. The array's size is
// fixed, so a name added without its text here would give a null pointer.
const char* NameOf(PolicyName name) {
  static const char* const names[PolicyNameCount] = {AutoTimeValueName,   CatchUpValueName,           WakeToRunValueName,
                                                     BackupFilesValueName, MinBackupKBValueName,
                                                     MaxBackupAgeHoursValueName, MinFreeMBValueName};
  return names[static_cast<int>(name)];
}

// Two settings that are not set are equal whatever their other fields hold, and the time counts
// only while on. The hive counts too: the same time moved from the user's hive to the machine's is
// a difference, and so a change that gets reported.
bool operator==(const PolicySetting& a, const PolicySetting& b) {
  if (a.set != b.set) return false;
  if (!a.set) return true;
  return a.hive == b.hive && a.on == b.on && a.number == b.number &&
         (!a.on || (a.time.hour == b.time.hour && a.time.minute == b.time.minute));
}

namespace {

// Lets the loops below go through the settings by number. The order must be PolicyName's, and each
// name needs its entry: a missing one would be a null member pointer, which SettingOf would then
// follow.
PolicySetting EffectivePolicy::* const kSettings[PolicyNameCount] = {
    &EffectivePolicy::autoTime,    &EffectivePolicy::catchUp,           &EffectivePolicy::wakeToRun,
    &EffectivePolicy::backupFiles, &EffectivePolicy::minBackupKB,       &EffectivePolicy::maxBackupAgeHours,
    &EffectivePolicy::minFreeMB};

PolicySetting& SettingOf(EffectivePolicy& policy, PolicyName name) { return policy.*kSettings[static_cast<int>(name)]; }

const PolicySetting& SettingOf(const EffectivePolicy& policy, PolicyName name) {
  return policy.*kSettings[static_cast<int>(name)];
}

// The values from..to (names in PolicyName's order) alike.
bool SameValues(const EffectivePolicy& a, const EffectivePolicy& b, int from, int to) {
  // The range is half open: 0 to DailyPolicyNameCount compares AutoTime, CatchUp and WakeToRun and
  // stops before BackupFiles.
  for (int i = from; i < to; ++i) {
    if (!(SettingOf(a, static_cast<PolicyName>(i)) == SettingOf(b, static_cast<PolicyName>(i)))) return false;
  }
  return true;
}

// A number the policy sets, else the program's own.
std::uint32_t NumberOr(const PolicySetting& setting, std::uint32_t own) { return setting.set ? setting.number : own; }

}  // namespace

// The pattern is compared only where BackupFiles is on, since a text left from an earlier state
// has no effect then. Looking at a's flag alone is enough: SameValues has already found both
// sides' settings alike.
bool operator==(const EffectivePolicy& a, const EffectivePolicy& b) {
  return SameValues(a, b, 0, PolicyNameCount) && a.autoTimeGiven == b.autoTimeGiven &&
         (!a.backupFiles.on || a.backupFilesPattern == b.backupFilesPattern);
}

// Starts from a copy of own and replaces only what the policy sets, so origin and the rest of own
// reach the events unchanged.
AppliedDaily Resolve(const EffectivePolicy& policy, const DailySetting& own, const Environment* environment) {
  AppliedDaily applied;
  applied.daily = own;
  // A refused AutoTime with no good value before it has set false but autoTimeGiven true, and
  // still takes the toggle from the operator.
  applied.managed = policy.autoTimeGiven || policy.autoTime.set;
  if (policy.autoTime.set) {
    applied.daily.on = policy.autoTime.on;
    // A policy of "off" carries no time, so the program's own time stays in place, although the
    // backup is off.
    if (policy.autoTime.on) applied.daily.time = policy.autoTime.time;
  }
  if (policy.catchUp.set) applied.daily.catchUp = policy.catchUp.on;
  if (policy.wakeToRun.set) applied.daily.wake = policy.wakeToRun.on;
  BackupFilesSetting& files = applied.files;
  // With a policy of "off" neither branch below fills written. It stays empty, no pattern is
  // checked and set stays false, which is how the policy's off overrides /expect.
  files.byPolicy = policy.backupFiles.set;
  if (!files.byPolicy) {
    files.written = own.expect;
  } else if (policy.backupFiles.on) {
    files.written = policy.backupFilesPattern;
  }
  if (!files.written.empty()) {
    files.pattern = CheckPattern(files.written, TextEncoding::CodePage936, environment);
    // A pattern with a problem leaves set false, while written keeps the text and pattern keeps
    // the problem found.
    files.set = files.pattern.problem == PatternProblem::None;
  }
  files.minBackupKB = NumberOr(policy.minBackupKB, DefaultMinBackupKB);
  files.maxBackupAgeHours = NumberOr(policy.maxBackupAgeHours, DefaultMaxBackupAgeHours);
  files.minFreeMB = NumberOr(policy.minFreeMB, 0);
  return applied;
}

namespace {

// Goes from the last byte to the first, so the first byte ends up lowest: 1A 00 00 00 gives 26.
// The result holds eight bytes; the callers check for a size of 4 or 8 first.
std::uint64_t LittleEndian(const std::string& bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

// Up to the stored terminators: the registry keeps a text with one, or none, or more.
std::string_view TextOf(const std::string& data) {
  // Only zeros at the end are cut, so one between two strings of a REG_MULTI_SZ stays and is shown
  // as '?'. The view points into data, which must outlive it.
  std::size_t end = data.size();
  while (end > 0 && data[end - 1] == '\0') --end;
  return std::string_view(data.data(), end);
}

bool IsText(std::uint32_t type) {
  return type == registry_type::String || type == registry_type::ExpandString || type == registry_type::MultiString;
}

// A text of code page 936 as an event may show it (see Refusal::shown).
std::string ShownText(std::string_view text) {
  // Walks character by character, so that a two-byte character is kept or left out whole.
  std::string shown;
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    bool printable = c >= 0x20 && c != 0x7F;
    std::size_t length = 1;
    if (c >= 0x80) {
      // A lead byte at the very end gets 0 as its second byte, which is no GBK trail byte, so it
      // is shown as '?' and nothing past the end is read.
      const unsigned char second = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
      printable = base::IsGbkLeadByte(c) && base::IsGbkTrailByte(second);
      // When the pair is not valid, length stays 1: only the first byte becomes '?', and the next
      // one is looked at on its own.
      if (printable) length = 2;
    }
    // Tested before appending: with 63 bytes shown, a two-byte character would make 65, over the
    // limit of 64, so "..." takes its place. The dots come on top of the limit.
    if (shown.size() + length > ShownPolicyValueBytes) {
      shown += "...";
      break;
    }
    if (printable) {
      shown.append(text.data() + at, length);
    } else {
      shown += '?';
    }
    at += length;
  }
  return shown;
}

std::string ShownBytes(const std::string& data) {
  std::string shown;
  for (std::size_t i = 0; i < data.size(); ++i) {
    // Each byte after the first takes a space and two digits. After 21 bytes 62 characters are
    // written, and the next would make 65, so longer data ends there with "...".
    if (shown.size() + 3 > ShownPolicyValueBytes) {
      shown += "...";
      break;
    }
    const unsigned char c = static_cast<unsigned char>(data[i]);
    if (i > 0) shown += ' ';
    shown += "0123456789abcdef"[c >> 4];
    shown += "0123456789abcdef"[c & 0xF];
  }
  return shown;
}

// A DWORD or QWORD of the wrong size falls through to the hex bytes, so the event shows what was
// really stored. Empty data, or a text of terminators alone, comes out as "-".
std::string Shown(const RawValue& value) {
  std::string shown;
  if (value.tooLong) {
    // Nothing of it was read.
  } else if (IsText(value.type)) {
    shown = ShownText(TextOf(value.data));
  } else if ((value.type == registry_type::Dword && value.data.size() == 4) ||
             (value.type == registry_type::Qword && value.data.size() == 8)) {
    shown = Decimal(LittleEndian(value.data));
  } else {
    shown = ShownBytes(value.data);
  }
  return shown.empty() ? "-" : shown;
}

const char* TypeWord(std::uint32_t type) {
  switch (type) {
    case 0: return "REG_NONE";
    case registry_type::String: return "REG_SZ";
    case registry_type::ExpandString: return "REG_EXPAND_SZ";
    case registry_type::Binary: return "REG_BINARY";
    case registry_type::Dword: return "REG_DWORD";
    case 5: return "REG_DWORD_BIG_ENDIAN";
    case 6: return "REG_LINK";
    case registry_type::MultiString: return "REG_MULTI_SZ";
    case registry_type::Qword: return "REG_QWORD";
  }
  // Null tells TypeName to write the number instead: type 8 becomes "type 8".
  return nullptr;
}

std::string TypeName(std::uint32_t type) {
  const char* word = TypeWord(type);
  if (word) return word;
  std::string name = "type ";
  name += Decimal(type);
  return name;
}

const char* ReasonWord(RefusalReason reason) {
  switch (reason) {
    case RefusalReason::WrongType: return "wrong-type";
    case RefusalReason::WrongSize: return "wrong-size";
    case RefusalReason::Empty: return "empty";
    case RefusalReason::TooLong: return "too-long";
    case RefusalReason::BadTime: return "bad-time";
    case RefusalReason::TimeNeverComes: return "time-never-comes";
    case RefusalReason::NotZeroOrOne: return "not-0-or-1";
    case RefusalReason::OutOfRange: return "out-of-range";
    // A bad pattern has no single word here; PolicyRefusedEvent takes the word of its
    // PatternProblem instead.
    case RefusalReason::BadPattern: break;
  }
  return "-";
}

const char* HiveWord(Hive hive) { return hive == Hive::Machine ? "HKLM" : "HKCU"; }

// One value read as its name takes it: true with the setting, or false with the reason.
bool ReadAutoTime(const RawValue& value, PolicySetting& setting, RefusalReason& reason) {
  if (value.type != registry_type::String) {
    reason = RefusalReason::WrongType;
    return false;
  }
  const std::string_view stored = TextOf(value.data);
  // The length is tested before trimming, so 65 spaces are too long rather than empty. A value the
  // reader found too long arrives with empty data, and without the tooLong test it would be
  // reported as empty.
  if (value.tooLong || stored.size() > MaxAutoTimeBytes) {
    reason = RefusalReason::TooLong;
    return false;
  }
  const std::string text = Trimmed(stored);
  if (text.empty()) {
    reason = RefusalReason::Empty;
    return false;
  }
  // Must come before the time is read, as "off" is not a time and would be refused as one.
  if (SameWord(text, "off")) {
    setting.on = false;
    return true;
  }
  switch (ReadWrittenTime(text, TextEncoding::CodePage936, setting.time)) {
    case TimeReading::Valid:
      setting.on = true;
      return true;
    case TimeReading::NotATime:
      reason = RefusalReason::BadTime;
      return false;
    case TimeReading::NeverComes:
      reason = RefusalReason::TimeNeverComes;
      return false;
  }
  return false;
}

// The DWORDs: CatchUp and WakeToRun 0 or 1 (on: 1), the others in their range.
bool ReadNumber(const RawValue& value, PolicyName name, PolicySetting& setting, RefusalReason& reason) {
  // Both ends taken, in PolicyName's order from CatchUp.
  static const std::uint32_t lowest[] = {0, 0, 0, 1, 0, 0};
  // The third pair belongs to BackupFiles, which is not read here; it only keeps the later names
  // at their index. MinBackupKB is 4 in PolicyName, so it uses index 3, the range 1 to
  // MinBackupKBHighest.
  static const std::uint32_t highest[] = {1, 1, 0, MinBackupKBHighest, MaxBackupAgeHoursHighest, MinFreeMBHighest};
  const int at = static_cast<int>(name) - 1;
  if (value.type != registry_type::Dword) {
    reason = RefusalReason::WrongType;
    return false;
  }
  if (value.tooLong || value.data.size() != 4) {
    reason = RefusalReason::WrongSize;
    return false;
  }
  const std::uint64_t number = LittleEndian(value.data);
  if (number < lowest[at] || number > highest[at]) {
    // Relies on CatchUp and WakeToRun standing before the other numbers in PolicyName. CatchUp 2
    // gives "not-0-or-1", MinBackupKB 0 gives "out-of-range".
    reason = name <= PolicyName::WakeToRun ? RefusalReason::NotZeroOrOne : RefusalReason::OutOfRange;
    return false;
  }
  setting.number = static_cast<std::uint32_t>(number);
  // Only CatchUp and WakeToRun are used through on; the other numbers are taken from number.
  setting.on = number == 1;
  return true;
}

// BackupFiles: a pattern as /expect takes it, checked in the program's environment, or off.
bool ReadPattern(const RawValue& value, const Environment* environment, PolicySetting& setting, std::string& pattern,
                 Refusal& refusal) {
  if (value.type != registry_type::String && value.type != registry_type::ExpandString) {
    refusal.reason = RefusalReason::WrongType;
    return false;
  }
  if (value.tooLong) {
    refusal.reason = RefusalReason::TooLong;
    return false;
  }
  pattern = Trimmed(TextOf(value.data));
  // Settled before the check, so that the word "off" is not judged as a pattern.
  setting.on = !SameWord(pattern, "off");
  if (!setting.on) return true;
  refusal.pattern = CheckPattern(pattern, TextEncoding::CodePage936, environment).problem;
  // Set in advance, also for a good pattern; the caller looks at the reason only when this returns
  // false.
  refusal.reason = RefusalReason::BadPattern;
  return refusal.pattern == PatternProblem::None;
}

const char* OnOff(bool on) { return on ? "on" : "off"; }

std::string DailyWord(const DailySetting& daily) { return daily.on ? WrittenTime(daily.time) : "off"; }

// What now runs: the daily backup (HH:MM or off), catch-up and wake, which run only with it.
void AddNow(Event& event, const AppliedDaily& applied) {
  // Pushes three strings in a fixed order, which the event texts count on. With the daily backup
  // off, catch-up and wake are written as off even where their own settings are on.
  event.strings.push_back(DailyWord(applied.daily));
  event.strings.push_back(OnOff(applied.daily.on && applied.daily.catchUp));
  event.strings.push_back(OnOff(applied.daily.on && applied.daily.wake));
}

}  // namespace

const char* OriginWord(DailySetting::Origin origin) {
  return origin == DailySetting::Origin::CommandLine ? "command-line" : "window";
}

GroupPolicy::Result GroupPolicy::Read(const PolicyReading& reading, const DailySetting& own) {
  Result result;
  Refusal refused[PolicyNameCount];
  int refusedCount = 0;
  // Starting from what is in force is what makes a refused value keep its last good setting: the
  // loop simply does not touch it.
  EffectivePolicy next = effective_;
  std::string pattern;  // BackupFiles, as read
  for (int i = 0; i < PolicyNameCount; ++i) {
    const PolicyName name = static_cast<PolicyName>(i);
    PolicySetting& setting = SettingOf(next, name);
    Reported& reported = reported_[i];
    // Presence alone decides. A machine value that is then refused still hides the user's, which
    // is not tried in its place.
    const Hive hive = reading.At(Hive::Machine, name).present ? Hive::Machine : Hive::User;
    const RawValue& value = reading.At(hive, name);
    // Taken before the value is judged, so a refused AutoTime counts as given.
    if (name == PolicyName::AutoTime) next.autoTimeGiven = value.present;
    if (!value.present) {
      setting = PolicySetting();
      // Forgetting the refusal means that the same bad value, removed and later put back, is
      // reported again.
      reported = Reported();
      continue;
    }
    PolicySetting read;
    read.set = true;
    read.hive = hive;
    // The slot counts only once refusedCount is raised below. After a good value or a refusal
    // already reported, the next name writes over it. At most one slot is used per name, so the
    // array suffices.
    Refusal& refusal = refused[refusedCount];
    const bool good = name == PolicyName::AutoTime      ? ReadAutoTime(value, read, refusal.reason)
                      : name == PolicyName::BackupFiles ? ReadPattern(value, environment_, read, pattern, refusal)
                                                        : ReadNumber(value, name, read, refusal.reason);
    if (good) {
      setting = read;
      if (name == PolicyName::BackupFiles) next.backupFilesPattern.swap(pattern);
      reported = Reported();
      continue;
    }
    // Refused: the setting stays what it was.
    if (reported.any && reported.hive == hive && reported.type == value.type && reported.tooLong == value.tooLong &&
        reported.data == value.data) {
      // The same refused value as last time: its setting stays and no event is added. A change of
      // hive, type or data would count as a new refusal.
      continue;
    }
    reported.any = true;
    reported.hive = hive;
    reported.type = value.type;
    reported.tooLong = value.tooLong;
    reported.data = value.data;
    ++refusedCount;
    refusal.hive = hive;
    refusal.name = name;
    refusal.type = value.type;
    refusal.shown = Shown(value);
  }
  // Must be worked out while effective_ still holds the reading before. BackupFiles and the
  // numbers are left out: their changes reach applied but write no 1400.
  result.changed = !SameValues(next, effective_, 0, DailyPolicyNameCount);
  // A refused AutoTime gone gives the toggle back, also where no value of it was ever in force.
  const bool released = effective_.autoTimeGiven && !next.autoTimeGiven;
  effective_ = next;
  // The namespace is needed, as the member Resolve would otherwise hide the free function.
  result.applied = backup::Resolve(effective_, own, environment_);
  if (result.changed || released) {
    // When an AutoTime goes while CatchUp is still set, this is a 1400; when nothing of the three
    // is left, a 1402.
    const bool left = effective_.Any() || effective_.autoTimeGiven;
    result.events.push_back(left ? PolicyAppliedEvent(effective_, result.applied) : PolicyRemovedEvent(result.applied));
  }
  // Built after Resolve, so that each refusal can name the value that is kept and where it comes
  // from.
  for (int i = 0; i < refusedCount; ++i) result.events.push_back(PolicyRefusedEvent(refused[i], effective_, result.applied));
  return result;
}

Event PolicyAppliedEvent(const EffectivePolicy& policy, const AppliedDaily& applied) {
  Event event;
  event.id = event_id::PolicyApplied;
  event.level = EventLevel::Information;
  for (int i = 0; i < DailyPolicyNameCount; ++i) {
    const PolicyName name = static_cast<PolicyName>(i);
    const PolicySetting& setting = SettingOf(policy, name);
    std::string word = "-";
    // AutoTime in force is written as its time; AutoTime off, CatchUp and WakeToRun are written as
    // on or off.
    if (setting.set) word = name == PolicyName::AutoTime && setting.on ? WrittenTime(setting.time) : OnOff(setting.on);
    event.strings.push_back(word);
    event.strings.push_back(setting.set ? HiveWord(setting.hive) : "-");
  }
  AddNow(event, applied);
  return event;
}

Event PolicyRefusedEvent(const Refusal& refusal, const EffectivePolicy& policy, const AppliedDaily& applied) {
  Event event;
  event.id = event_id::PolicyValueRefused;
  event.level = EventLevel::Warning;
  const BackupFilesSetting& files = applied.files;
  std::string kept;
  // Where what is kept comes from without a policy value: the daily backup's own, /expect's, or the
  // program's default.
  const char* from = OriginWord(applied.daily.origin);
  switch (refusal.name) {
    case PolicyName::AutoTime: kept = DailyWord(applied.daily); break;
    // Shows the setting itself, even while the daily backup is off, unlike the "now" strings of
    // AddNow.
    case PolicyName::CatchUp: kept = OnOff(applied.daily.catchUp); break;
    case PolicyName::WakeToRun: kept = OnOff(applied.daily.wake); break;
    case PolicyName::BackupFiles:
      kept = files.set ? files.written : "off";
      from = files.set ? "command-line" : "default";
      break;
    default: {
      static std::uint32_t BackupFilesSetting::* const numbers[] = {
          &BackupFilesSetting::minBackupKB, &BackupFilesSetting::maxBackupAgeHours, &BackupFilesSetting::minFreeMB};
      // The three numbers follow each other in PolicyName, so the distance from MinBackupKB is the
      // index: MaxBackupAgeHours gives 1. A name added after them needs an entry in this table.
      kept = Decimal(files.*numbers[static_cast<int>(refusal.name) - static_cast<int>(PolicyName::MinBackupKB)]);
      from = "default";
    }
  }
  event.strings = {HiveWord(refusal.hive),
                   NameOf(refusal.name),
                   refusal.shown,
                   TypeName(refusal.type),
                   refusal.reason == RefusalReason::BadPattern ? WordOf(refusal.pattern) : ReasonWord(refusal.reason),
                   kept,
                   SettingOf(policy, refusal.name).set ? "policy" : from};
  return event;
}

Event PolicyRemovedEvent(const AppliedDaily& applied) {
  Event event;
  event.id = event_id::PolicyRemoved;
  event.level = EventLevel::Information;
  AddNow(event, applied);
  // AddNow pushed time, catch-up and wake; the origin goes in at index 1 to become the second
  // string.
  event.strings.insert(event.strings.begin() + 1, OriginWord(applied.daily.origin));
  return event;
}

}  // namespace backup
