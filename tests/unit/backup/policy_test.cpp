/*
 * Checks how the group policy's registry values are decoded, ranked and reported, by handing
 * made-up readings and a command line's setting straight to GroupPolicy::Read, with no form and no
 * registry. A Read gives back what is in force, whether the daily backup's setting changed, and
 * the events to write. The parameterized suites use a new GroupPolicy for each value, so a refused
 * value can fall back only on the command line or the default. The sequence tests call Read
 * repeatedly on one object, because it remembers the last good values and the refusals already
 * reported; the order of their steps is part of the test.
 */
#include "backup/policy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "backup/operator_events.h"
#include "owner_fixture.h"

namespace backup_test {
namespace {

using backup::AppliedDaily;
using backup::DailySetting;
using backup::GroupPolicy;
using backup::Hive;
using backup::PolicyName;
using backup::PolicyReading;
using backup::RawValue;

// The registry's own type numbers, as the Windows headers define them. Text and Number in the
// fixture write 1 and 4 as bare literals, so those must stay equal to kSz and kDword.
constexpr std::uint32_t kSz = 1;
constexpr std::uint32_t kExpandSz = 2;
constexpr std::uint32_t kBinary = 3;
constexpr std::uint32_t kDword = 4;
constexpr std::uint32_t kMultiSz = 7;
constexpr std::uint32_t kQword = 11;

// A value the reader gave up on for its length: the type is known, the flag is set and data stays
// empty. With no bytes to show, the 1401 event carries "-" in place of the value.
RawValue TooLongForTheReader(std::uint32_t type) {
  RawValue value;
  value.present = true;
  value.type = type;
  value.tooLong = true;
  return value;
}

// The plain start: 12:00, off.
DailySetting Plain() { return DailySetting(); }

// The refusals a reading reported: its 1401 events.
std::vector<backup::Event> Refused(const GroupPolicy::Result& result) {
  std::vector<backup::Event> refused;
  for (const backup::Event& event : result.events) {
    // The event is copied, so the returned list stays valid when the Result was a temporary, as in
    // Refused(policy.Read(...)). Other events, such as a 1400 beside the refusal, are dropped and
    // the order is kept.
    if (event.id == backup::event_id::PolicyValueRefused) refused.push_back(event);
  }
  return refused;
}

// Folds the switch and the time into one text to compare. While the backup is off the stored time
// is hidden: a plain start holds 12:00 but reads "off".
std::string Daily(const AppliedDaily& applied) {
  return applied.daily.on ? backup::WrittenTime(applied.daily.time) : "off";
}

// AutoTime, each kind of value under HKLM, at a start whose command line gave /auto 01:15.
struct AutoTimeCase {
  // Names the row in GoogleTest's output through PrintTo; it plays no part in the check.
  const char* what;
  RawValue value;
  const char* daily;  // what runs: "HH:MM" or "off"
  // Refused: the reason's word, and the value as the event shows it; null when accepted.
  const char* reason;
  // Compared only for refused rows, so accepted ones leave it empty.
  std::string shown;
  // Rows that leave it out are REG_SZ. It is the type's name as the 1401 event spells it, and
  // accepted rows do not use it.
  const char* type = "REG_SZ";
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the struct. Without it a failing row would be printed as raw bytes.
void PrintTo(const AutoTimeCase& c, std::ostream* os) { *os << c.what; }

class AutoTimeValues : public ::testing::TestWithParam<AutoTimeCase> {};

// Each row is the first reading of a new GroupPolicy, so there is no earlier good value: a refusal
// must fall back on the command line's 01:15. Both outcomes give exactly one event, 1400 for an
// accepted value and 1401 for a refused one.
TEST_P(AutoTimeValues, AreAppliedOrRefusedKeepingTheCommandLinesTimeLockedEitherWay) {
  const AutoTimeCase& c = GetParam();
  GroupPolicy policy;
  const GroupPolicy::Result result = policy.Read(Machine(PolicyName::AutoTime, c.value), CommandLine(1, 15));
  EXPECT_EQ(c.daily, Daily(result.applied));
  // Good or refused, the administrator set it: the toggle and the boxes are the organisation's.
  EXPECT_TRUE(result.applied.managed);
  // Accepted rows have to leave here: their reason is null, and building a std::string from it in
  // the list below would be undefined behaviour.
  if (!c.reason) {
    ASSERT_EQ(1u, result.events.size());
    EXPECT_EQ(backup::event_id::PolicyApplied, result.events[0].id);
    return;
  }
  // A refusal is reported but is not a change, since 01:15 was the command line's time before the
  // reading as well.
  EXPECT_FALSE(result.changed);
  // ASSERT, not EXPECT, because events[0] is read next and an empty list must end the test first.
  ASSERT_EQ(1u, result.events.size());
  const backup::Event& event = result.events[0];
  EXPECT_EQ(backup::event_id::PolicyValueRefused, event.id);
  EXPECT_EQ(backup::EventLevel::Warning, event.level);
  // The layout of 1401: hive, value name, the value as shown, type, reason, what is kept and where
  // that comes from. For Text("25:99") it reads HKLM, AutoTime, 25:99, REG_SZ, time-never-comes,
  // 01:15, command-line.
  const std::vector<std::string> expected = {"HKLM", "AutoTime", c.shown, c.type, c.reason, "01:15", "command-line"};
  EXPECT_EQ(expected, event.strings);
}

// Far beyond the 64 bytes that are read, so its event shows the first 64 sevens followed by "...".
const std::string kTenThousand(10000, '7');

// Values with a zero byte inside need the explicit length, since a std::string made from a bare
// literal stops at the first zero: "02:30\0\0" with 7 is five characters and two terminators.
// Trailing terminators are dropped, while a zero in the middle stays and is shown as "?". The type
// is judged before the length, so a binary value that is also too long is reported as wrong-type.
// Only a value with no text at all is shown as "-"; two blanks are refused as empty but shown as
// they are.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AutoTimeValues,
    ::testing::Values(
        AutoTimeCase{"a time", Text("02:30"), "02:30", nullptr, ""},
        AutoTimeCase{"one hour digit", Text("2:30"), "02:30", nullptr, ""},
        AutoTimeCase{"blanks around", Text(" \t23:59 "), "23:59", nullptr, ""},
        AutoTimeCase{"midnight", Text("0:00"), "00:00", nullptr, ""},
        // ０２：３０ in code page 936, as a Chinese input method types it.
        AutoTimeCase{"full-width", Text("\xa3\xb0\xa3\xb2\xa3\xba\xa3\xb3\xa3\xb0"), "02:30", nullptr, ""},
        AutoTimeCase{"no terminator", Raw(kSz, "02:30"), "02:30", nullptr, ""},
        AutoTimeCase{"two terminators", Raw(kSz, std::string("02:30\0\0", 7)), "02:30", nullptr, ""},
        AutoTimeCase{"off", Text("off"), "off", nullptr, ""},
        AutoTimeCase{"OFF", Text("OFF"), "off", nullptr, ""},
        AutoTimeCase{"Off with blanks", Text(" Off "), "off", nullptr, ""},
        AutoTimeCase{"a time that never comes", Text("25:99"), "01:15", "time-never-comes", "25:99"},
        AutoTimeCase{"minute 60", Text("12:60"), "01:15", "time-never-comes", "12:60"},
        AutoTimeCase{"empty", Text(""), "01:15", "empty", "-"},
        AutoTimeCase{"empty without a terminator", Raw(kSz, ""), "01:15", "empty", "-"},
        AutoTimeCase{"only blanks", Text("  "), "01:15", "empty", "  "},
        AutoTimeCase{"a number", Text("230"), "01:15", "bad-time", "230"},
        AutoTimeCase{"one minute digit", Text("02:3"), "01:15", "bad-time", "02:3"},
        AutoTimeCase{"words after it", Text("02:30 daily"), "01:15", "bad-time", "02:30 daily"},
        AutoTimeCase{"offx", Text("offx"), "01:15", "bad-time", "offx"},
        AutoTimeCase{"on", Text("on"), "01:15", "bad-time", "on"},
        // 两点半
        AutoTimeCase{"Chinese words", Text("\xc1\xbd\xb5\xe3\xb0\xeb"), "01:15", "bad-time",
                     "\xc1\xbd\xb5\xe3\xb0\xeb"},
        AutoTimeCase{"a line break", Text("02:30\r\n"), "01:15", "bad-time", "02:30??"},
        AutoTimeCase{"a terminator inside", Raw(kSz, std::string("02:30\0x\0", 8)), "01:15", "bad-time",
                     "02:30?x"},
        AutoTimeCase{"a lead byte without its second", Text("02:30\x81"), "01:15", "bad-time", "02:30?"},
        AutoTimeCase{"10,000 characters", Text(kTenThousand), "01:15", "too-long",
                     std::string(64, '7') + "..."},
        // 63 bytes, then a character of two: the cut does not split it.
        AutoTimeCase{"a character across the cut", Text(std::string(63, 'a') + "\xc1\xbd"), "01:15", "too-long",
                     std::string(63, 'a') + "..."},
        // The limit is the stored text's, blanks counted, terminators not: 64 bytes are read.
        AutoTimeCase{"64 bytes", Text("02:30" + std::string(59, ' ')), "02:30", nullptr, ""},
        AutoTimeCase{"64 bytes without a terminator", Raw(kSz, "02:30" + std::string(59, ' ')), "02:30", nullptr, ""},
        AutoTimeCase{"65 bytes", Text("02:30" + std::string(60, ' ')), "01:15", "too-long",
                     "02:30" + std::string(59, ' ') + "..."},
        AutoTimeCase{"more than the reader takes", TooLongForTheReader(kSz), "01:15", "too-long", "-"},
        AutoTimeCase{"a DWORD", Number(230), "01:15", "wrong-type", "230", "REG_DWORD"},
        AutoTimeCase{"expandable", Raw(kExpandSz, std::string("02:30\0", 6)), "01:15", "wrong-type", "02:30",
                     "REG_EXPAND_SZ"},
        AutoTimeCase{"several texts", Raw(kMultiSz, std::string("02:30\0\0", 7)), "01:15", "wrong-type",
                     "02:30", "REG_MULTI_SZ"},
        AutoTimeCase{"binary", Raw(kBinary, "02:30"), "01:15", "wrong-type", "30 32 3a 33 30", "REG_BINARY"},
        AutoTimeCase{"an unknown type", Raw(42, "x"), "01:15", "wrong-type", "78", "type 42"},
        AutoTimeCase{"too long and binary", TooLongForTheReader(kBinary), "01:15", "wrong-type", "-",
                     "REG_BINARY"}));

// CatchUp and WakeToRun, each kind of value under HKCU, at a start with /auto 01:15 /catchup.
struct SwitchCase {
  const char* what;
  RawValue value;
  // The switch after the reading. Both are on by the command line, so a refused value leaves true;
  // the rows with false prove that an accepted 0 really goes over it.
  bool on;
  const char* reason;  // null: accepted
  // Compared only for refused rows, as is the type; accepted rows fill both with "".
  const char* shown;
  const char* type;
};

// The row's name alone; the SCOPED_TRACE in the test adds which of the two values failed.
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.what; }

class SwitchValues : public ::testing::TestWithParam<SwitchCase> {};

// CatchUp and WakeToRun follow the same rules, so each row is tried under both names, each time
// with a new GroupPolicy so that the first pass leaves nothing remembered for the second.
TEST_P(SwitchValues, AreAppliedOrRefusedKeepingTheCommandLines) {
  const SwitchCase& c = GetParam();
  for (const PolicyName name : {PolicyName::CatchUp, PolicyName::WakeToRun}) {
    SCOPED_TRACE(backup::NameOf(name));
    // Both switches start on, so a refused value that was wrongly taken as 0 would show.
    // CommandLine's third argument is the catch-up; wake is set apart on the next line.
    DailySetting own = CommandLine(1, 15, true);
    own.wake = true;
    PolicyReading reading;
    reading.At(Hive::User, name) = c.value;
    GroupPolicy policy;
    const GroupPolicy::Result result = policy.Read(reading, own);
    // Looks only at the switch under test; the other one stays as the command line has it.
    const bool actual = name == PolicyName::CatchUp ? result.applied.daily.catchUp : result.applied.daily.wake;
    EXPECT_EQ(c.on, actual);
    EXPECT_EQ("01:15", Daily(result.applied));
    // Only AutoTime takes the toggle from the operator. A policy on catch-up or wake alone leaves
    // it theirs.
    EXPECT_FALSE(result.applied.managed);
    ASSERT_EQ(1u, result.events.size());
    // An accepted 1 and a refused value both leave the switch on, so only the event's id tells
    // them apart.
    if (!c.reason) {
      EXPECT_EQ(backup::event_id::PolicyApplied, result.events[0].id);
      // Goes on to WakeToRun; a return here would leave it untested for accepted rows.
      continue;
    }
    // Since the command line set both switches, the kept value is "on" and its source
    // "command-line". The reason is not null here, which the std::string list needs.
    const std::vector<std::string> expected = {"HKCU", backup::NameOf(name), c.shown, c.type, c.reason, "on",
                                               "command-line"};
    EXPECT_EQ(expected, result.events[0].strings);
  }
}

// The checks come in the order type, size, value: a QWORD of zeros is wrong-type, a DWORD of eight
// bytes is wrong-size even where it would read as 1, and only a four-byte DWORD gets as far as
// not-0-or-1. How the value is shown follows the same split: a number of the right size in
// decimal, unsigned (all bits set give 4294967295), and a wrong-sized one as its bytes in
// hexadecimal.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SwitchValues,
    ::testing::Values(SwitchCase{"0", Number(0), false, nullptr, "", ""},
                      SwitchCase{"1", Number(1), true, nullptr, "", ""},
                      SwitchCase{"2", Number(2), true, "not-0-or-1", "2", "REG_DWORD"},
                      SwitchCase{"all bits", Number(0xFFFFFFFFu), true, "not-0-or-1", "4294967295", "REG_DWORD"},
                      SwitchCase{"a text 0", Text("0"), true, "wrong-type", "0", "REG_SZ"},
                      SwitchCase{"an empty text", Text(""), true, "wrong-type", "-", "REG_SZ"},
                      SwitchCase{"a QWORD", Raw(kQword, std::string("\0\0\0\0\0\0\0\0", 8)), true, "wrong-type", "0",
                                 "REG_QWORD"},
                      SwitchCase{"binary", Raw(kBinary, std::string("\0\0\0\0", 4)), true, "wrong-type",
                                 "00 00 00 00", "REG_BINARY"},
                      SwitchCase{"two bytes", Raw(kDword, std::string("\0\0", 2)), true, "wrong-size", "00 00",
                                 "REG_DWORD"},
                      // A REG_DWORD is 4 bytes: 1 as 4 bytes is on, as 8 it is refused.
                      SwitchCase{"1 in four bytes", Raw(kDword, std::string("\1\0\0\0", 4)), true, nullptr, "", ""},
                      SwitchCase{"0 in four bytes", Raw(kDword, std::string("\0\0\0\0", 4)), false, nullptr, "", ""},
                      SwitchCase{"1 in eight bytes", Raw(kDword, std::string("\1\0\0\0\0\0\0\0", 8)), true,
                                 "wrong-size", "01 00 00 00 00 00 00 00", "REG_DWORD"},
                      SwitchCase{"0 in eight bytes", Raw(kDword, std::string(8, '\0')), true, "wrong-size",
                                 "00 00 00 00 00 00 00 00", "REG_DWORD"},
                      SwitchCase{"no bytes", Raw(kDword, ""), true, "wrong-size", "-", "REG_DWORD"}));

// Which hive's value is in force, value by value.
struct HiveCase {
  const char* what;
  RawValue machine;  // not present: absent
  RawValue user;
  // What runs afterwards; 01:15 means that neither hive's value was taken.
  const char* daily;
  const char* hive;  // the hive 1400 names for AutoTime, or "" when nothing is applied
  const char* refusedHive;  // or null
};

void PrintTo(const HiveCase& c, std::ostream* os) { *os << c.what; }

class Hives : public ::testing::TestWithParam<HiveCase> {};

// Both hives are filled in one reading. The choice of hive comes before the value is judged, so a
// bad value under HKLM hides a good one under HKCU.
TEST_P(Hives, TheMachinesValueWinsWhereItIsThere) {
  const HiveCase& c = GetParam();
  PolicyReading reading;
  reading.At(Hive::Machine, PolicyName::AutoTime) = c.machine;
  reading.At(Hive::User, PolicyName::AutoTime) = c.user;
  GroupPolicy policy;
  const GroupPolicy::Result result = policy.Read(reading, CommandLine(1, 15));
  EXPECT_EQ(c.daily, Daily(result.applied));
  // An empty hive text means that nothing is applied. The field is dereferenced, so a row must
  // give "" and not null.
  if (*c.hive) {
    ASSERT_FALSE(result.events.empty());
    EXPECT_EQ(backup::event_id::PolicyApplied, result.events[0].id);
    // The second string of 1400 is the hive AutoTime came from.
    EXPECT_EQ(c.hive, result.events[0].strings[1]);
  } else {
    EXPECT_FALSE(result.changed);
  }
  // Checked for accepted rows too: where HKLM's value is taken, HKCU's is not reported either.
  const std::vector<backup::Event> refused = Refused(result);
  if (c.refusedHive) {
    ASSERT_EQ(1u, refused.size());
    EXPECT_EQ(c.refusedHive, refused[0].strings[0]);
  } else {
    EXPECT_TRUE(refused.empty());
  }
}

// In "machine bad" HKLM has 25:00 and HKCU a good 04:00. The result is the command line's 01:15
// with one refusal naming HKLM, not 04:00.
INSTANTIATE_TEST_SUITE_P(Both, Hives,
                         ::testing::Values(HiveCase{"both", Text("03:00"), Text("04:00"), "03:00", "HKLM", nullptr},
                                           HiveCase{"machine only", Text("03:00"), RawValue(), "03:00", "HKLM", nullptr},
                                           HiveCase{"user only", RawValue(), Text("04:00"), "04:00", "HKCU", nullptr},
                                           HiveCase{"machine off", Text("off"), Text("04:00"), "off", "HKLM", nullptr},
                                           HiveCase{"user off", RawValue(), Text("off"), "off", "HKCU", nullptr},
                                           // The machine's bad value is in force, refused: the user's
                                           // is not taken instead.
                                           HiveCase{"machine bad", Text("25:00"), Text("04:00"), "01:15", "", "HKLM"},
                                           HiveCase{"user bad", RawValue(), Text("25:00"), "01:15", "", "HKCU"},
                                           HiveCase{"neither", RawValue(), RawValue(), "01:15", "", nullptr}));

// Three values from mixed hives in one reading give a single 1400, not one event each. CatchUp is
// set in both hives with opposite values, so the "on" shows that HKLM's 1 won over HKCU's 0.
TEST(GroupPolicy, EachValueComesFromItsOwnHive) {
  PolicyReading reading;
  reading.At(Hive::User, PolicyName::AutoTime) = Text("04:00");
  reading.At(Hive::Machine, PolicyName::CatchUp) = Number(1);
  reading.At(Hive::User, PolicyName::CatchUp) = Number(0);
  reading.At(Hive::User, PolicyName::WakeToRun) = Number(1);
  GroupPolicy policy;
  const GroupPolicy::Result result = policy.Read(reading, Plain());
  ASSERT_EQ(1u, result.events.size());
  // The layout of 1400: value and hive for AutoTime, CatchUp and WakeToRun, then the time,
  // catch-up and wake that run now. A value without a policy would show "-" for both itself and
  // its hive.
  const std::vector<std::string> expected = {"04:00", "HKCU", "on", "HKLM", "on", "HKCU", "04:00", "on", "on"};
  EXPECT_EQ(expected, result.events[0].strings);
  EXPECT_EQ(backup::EventLevel::Information, result.events[0].level);
}

// The policy, then the command line, then the window's own.
struct PrecedenceCase {
  const char* what;
  const char* autoTime;  // null: absent
  int catchUp;           // -1: absent
  // What the program would run without a policy: the command line's setting, or the plain start's.
  DailySetting own;
  const char* daily;
  bool catchUpOn;
  // True wherever AutoTime is present, even when it is refused, and false when only CatchUp is
  // set.
  bool managed;
};

void PrintTo(const PrecedenceCase& c, std::ostream* os) { *os << c.what; }

class Precedence : public ::testing::TestWithParam<PrecedenceCase> {};

// Looks at the setting in force alone; the events for these combinations are checked in other
// tests.
TEST_P(Precedence, PolicyThenCommandLineThenWindow) {
  const PrecedenceCase& c = GetParam();
  PolicyReading reading;
  // A null must leave the value absent. Handing it to Text would build a std::string from a null
  // pointer.
  if (c.autoTime) reading.At(Hive::Machine, PolicyName::AutoTime) = Text(c.autoTime);
  // Without the guard, -1 would be cast to 4294967295 and become a value that is set and refused
  // instead of one that is absent.
  if (c.catchUp >= 0) reading.At(Hive::Machine, PolicyName::CatchUp) = Number(static_cast<std::uint32_t>(c.catchUp));
  GroupPolicy policy;
  const AppliedDaily applied = policy.Read(reading, c.own).applied;
  EXPECT_EQ(c.daily, Daily(applied));
  EXPECT_EQ(c.catchUpOn, applied.daily.catchUp);
  EXPECT_EQ(c.managed, applied.managed);
}

// Each value is ranked by itself: in the first row AutoTime replaces 02:30 with 03:00 while
// /catchup, which no policy touches, stays on. "0230" is refused for want of a colon, so the plain
// start stays off yet is managed.
INSTANTIATE_TEST_SUITE_P(
    Sources, Precedence,
    ::testing::Values(PrecedenceCase{"policy over command line", "03:00", -1, CommandLine(2, 30, true), "03:00", true,
                                     true},
                      PrecedenceCase{"policy off over command line", "off", -1, CommandLine(2, 30), "off", false, true},
                      PrecedenceCase{"policy over the plain start", "03:00", -1, Plain(), "03:00", false, true},
                      PrecedenceCase{"policy catch-up 0 over /catchup", nullptr, 0, CommandLine(2, 30, true), "02:30",
                                     false, false},
                      PrecedenceCase{"policy catch-up 1 without /catchup", nullptr, 1, CommandLine(2, 30), "02:30", true,
                                     false},
                      PrecedenceCase{"no policy: the command line", nullptr, -1, CommandLine(2, 30, true), "02:30",
                                     true, false},
                      PrecedenceCase{"no policy: the plain start", nullptr, -1, Plain(), "off", false, false},
                      // Refused, it keeps what runs, and the switch the organisation's.
                      PrecedenceCase{"a bad time at start: the command line", "25:99", -1, CommandLine(2, 30), "02:30",
                                     false, true},
                      PrecedenceCase{"a bad time at a plain start: off", "0230", -1, Plain(), "off", false, true}));

// One object is read again and again, so each step depends on those before it: 03:00 is good,
// 25:99 is refused and keeps 03:00, an empty text is another refusal, 04:00 is good and clears the
// remembered refusal, and the empty text is then reported afresh.
TEST(GroupPolicy, ABadValueKeepsTheLastGoodOneAndIsReportedOncePerValue) {
  GroupPolicy policy;
  const DailySetting own = CommandLine(1, 15);
  GroupPolicy::Result r = policy.Read(Machine(PolicyName::AutoTime, Text("03:00")), own);
  EXPECT_EQ("03:00", Daily(r.applied));

  r = policy.Read(Machine(PolicyName::AutoTime, Text("25:99")), own);
  EXPECT_EQ("03:00", Daily(r.applied));
  EXPECT_TRUE(r.applied.managed);
  EXPECT_FALSE(r.changed);
  ASSERT_EQ(1u, r.events.size());
  // The kept value is the earlier policy's 03:00, so its source is "policy" and not
  // "command-line", although the command line has a time of its own.
  const std::vector<std::string> kept = {"HKLM", "AutoTime", "25:99", "REG_SZ", "time-never-comes", "03:00", "policy"};
  EXPECT_EQ(kept, r.events[0].strings);

  // Read again, as every announcement of a change makes it: nothing new.
  r = policy.Read(Machine(PolicyName::AutoTime, Text("25:99")), own);
  EXPECT_EQ("03:00", Daily(r.applied));
  EXPECT_TRUE(r.events.empty());

  // Another bad value is reported; so is the same one again after a good one between.
  r = policy.Read(Machine(PolicyName::AutoTime, Text("")), own);
  ASSERT_EQ(1u, Refused(r).size());
  EXPECT_EQ("empty", Refused(r)[0].strings[4]);
  // A good value in between makes the object forget the refused one. Without this step the next
  // empty text would be a repeat and stay unreported.
  r = policy.Read(Machine(PolicyName::AutoTime, Text("04:00")), own);
  EXPECT_EQ("04:00", Daily(r.applied));
  EXPECT_TRUE(r.changed);
  r = policy.Read(Machine(PolicyName::AutoTime, Text("")), own);
  EXPECT_EQ("04:00", Daily(r.applied));
  // Counted through Refused because only the 1401 matters at this step.
  EXPECT_EQ(1u, Refused(r).size());

  // The same bytes in the other hive are another value.
  PolicyReading user;
  user.At(Hive::User, PolicyName::AutoTime) = Text("");
  r = policy.Read(user, own);
  // The hive is part of what identifies a refused value. The time kept is still 04:00, although
  // that came from HKLM and the bad value is now under HKCU.
  EXPECT_EQ(1u, Refused(r).size());
  EXPECT_EQ("04:00", Daily(r.applied));
}

// A value that goes and comes back is another value: reported again, each name on its own.
TEST(GroupPolicy, ARefusedValueRemovedAndBackIsReportedAgain) {
  struct Row {
    PolicyName name;
    // A value that is refused for this name, whatever the reason.
    RawValue bad;
  };
  // The rows fail for different reasons: a time that never comes, a number that is not 0 or 1, a
  // text where a number belongs, a relative path, one below the lowest allowed (0 where 1 is), one
  // above the highest (8761 where 8760 is) and eight bytes instead of four.
  const Row rows[] = {{PolicyName::AutoTime, Text("25:99")},
                      {PolicyName::CatchUp, Number(2)},
                      {PolicyName::WakeToRun, Text("1")},
                      {PolicyName::BackupFiles, Text("backup\\exp*.dmp")},
                      {PolicyName::MinBackupKB, Number(0)},
                      {PolicyName::MaxBackupAgeHours, Number(8761)},
                      {PolicyName::MinFreeMB, Raw(kDword, std::string(8, '\0'))}};
  for (const Row& row : rows) {
    SCOPED_TRACE(backup::NameOf(row.name));
    // Declared before the policy that is given its address, so it is destroyed after it. A new
    // pair for each row keeps one name's refusals out of the next.
    const FakeEnvironment environment;
    GroupPolicy policy(&environment);
    const DailySetting own = CommandLine(1, 15);
    EXPECT_EQ(1u, Refused(policy.Read(Machine(row.name, row.bad), own)).size());
    // The same value read again is silent. This shows that the event further down comes from the
    // value's absence and not from reading it anew.
    EXPECT_TRUE(Refused(policy.Read(Machine(row.name, row.bad), own)).empty());
    // The reading without the value is the step that makes the object forget it. It has to be made
    // even though it reports no refusal itself.
    EXPECT_TRUE(Refused(policy.Read(PolicyReading(), own)).empty());
    const GroupPolicy::Result back = policy.Read(Machine(row.name, row.bad), own);
    ASSERT_EQ(1u, Refused(back).size()) << "back after it was gone";
    EXPECT_EQ(backup::NameOf(row.name), Refused(back)[0].strings[1]);
  }
}

// The same time moving from one hive to the other is applied again, naming the hive it is from now.
TEST(GroupPolicy, TheSameTimeFromTheOtherHiveIsAppliedNamingIt) {
  PolicyReading user;
  user.At(Hive::User, PolicyName::AutoTime) = Text("02:30");
  // Starts as a copy of the HKCU reading, so the second step adds HKLM's value and leaves HKCU's
  // in place.
  PolicyReading both = user;
  both.At(Hive::Machine, PolicyName::AutoTime) = Text("02:30");
  GroupPolicy policy;
  const DailySetting own = Plain();
  struct Step {
    // A reference: the readings are locals declared before the array and outlive it.
    const PolicyReading& reading;
    const char* hive;
  };
  // HKCU alone, then HKLM over it, then HKCU alone again. The time is 02:30 throughout, so a
  // comparison of times alone would miss the second and third steps.
  const Step steps[] = {{user, "HKCU"}, {both, "HKLM"}, {user, "HKCU"}};
  for (const Step& step : steps) {
    const GroupPolicy::Result r = policy.Read(step.reading, own);
    // True although the backup's time has not moved: a change of source counts as a change, so
    // that the log names the hive in force.
    EXPECT_TRUE(r.changed) << step.hive;
    ASSERT_EQ(1u, r.events.size()) << step.hive;
    EXPECT_EQ(backup::event_id::PolicyApplied, r.events[0].id);
    EXPECT_EQ("02:30", r.events[0].strings[0]);
    EXPECT_EQ(step.hive, r.events[0].strings[1]);
  }
}

// A refused AutoTime, even with no good value ever, keeps the toggle the organisation's while it is
// there; once it is gone the toggle is the operator's again, and that is told.
TEST(GroupPolicy, ARefusedAutoTimeLocksTheToggleUntilItIsGone) {
  // The first half has AutoTime alone (refused, repeated, gone). The second puts a good CatchUp
  // beside it, which turns the event for its going from a 1402 into a 1400.
  GroupPolicy policy;
  const DailySetting own = CommandLine(2, 30);
  GroupPolicy::Result r = policy.Read(Machine(PolicyName::AutoTime, Text("25:99")), own);
  EXPECT_EQ("02:30", Daily(r.applied));
  EXPECT_TRUE(r.applied.managed);
  ASSERT_EQ(1u, r.events.size()) << "only its 1401: nothing is applied";
  const std::vector<std::string> refused = {"HKLM", "AutoTime", "25:99", "REG_SZ", "time-never-comes", "02:30",
                                            "command-line"};
  EXPECT_EQ(refused, r.events[0].strings);

  // The repeat is not reported, but the lock must hold: it follows from the value being there, not
  // from a refusal being new.
  r = policy.Read(Machine(PolicyName::AutoTime, Text("25:99")), own);
  EXPECT_TRUE(r.applied.managed);
  EXPECT_TRUE(r.events.empty());

  // No value was ever applied, yet 1402 is written, because the lock on the toggle ends here.
  r = policy.Read(PolicyReading(), own);
  EXPECT_FALSE(r.applied.managed);
  ASSERT_EQ(1u, r.events.size());
  EXPECT_EQ(backup::event_id::PolicyRemoved, r.events[0].id);
  const std::vector<std::string> removed = {"02:30", "command-line", "off", "off"};
  EXPECT_EQ(removed, r.events[0].strings);

  // Beside a value in force: its going is a 1400 that no longer names it.
  PolicyReading withCatchUp = Machine(PolicyName::AutoTime, Text("25:99"));
  withCatchUp.At(Hive::Machine, PolicyName::CatchUp) = Number(1);
  // 25:99 is reported again since it was absent in the reading before. CatchUp is good, so the
  // 1400 comes first and the refusal second.
  r = policy.Read(withCatchUp, own);
  EXPECT_TRUE(r.applied.managed);
  ASSERT_EQ(2u, r.events.size());
  EXPECT_EQ(backup::event_id::PolicyApplied, r.events[0].id);
  EXPECT_EQ(backup::event_id::PolicyValueRefused, r.events[1].id);
  r = policy.Read(Machine(PolicyName::CatchUp, Number(1)), own);
  EXPECT_FALSE(r.applied.managed);
  ASSERT_EQ(1u, r.events.size());
  // AutoTime is shown as unset ("-", "-"), CatchUp is on from HKLM and WakeToRun is unset; what
  // runs is the command line's 02:30 with the policy's catch-up and no wake.
  const std::vector<std::string> applied = {"-", "-", "on", "HKLM", "-", "-", "02:30", "on", "off"};
  EXPECT_EQ(applied, r.events[0].strings);
}

// Catch-up and wake run only with the daily backup: where it is off, 1400 and 1402 say so.
TEST(GroupPolicy, TheEventsSayWhatRunsNow) {
  struct Row {
    const char* what;
    const char* autoTime;  // null: not set
    DailySetting own;
    std::vector<std::string> now;  // 1400's strings 7-9
  };
  // Started with /auto 01:15 /catchup, switched off by the operator.
  DailySetting switchedOff = CommandLine(1, 15, true);
  // Only the daily switch goes off; catchUp stays true in the setting. That is the case under
  // test: asked for, but not running.
  switchedOff.on = false;
  switchedOff.origin = DailySetting::Origin::Window;
  const Row rows[] = {
      {"a policy time", "02:30", Plain(), {"02:30", "on", "on"}},
      {"policy off", "off", CommandLine(1, 15, true), {"off", "off", "off"}},
      {"no time, the plain start", nullptr, Plain(), {"off", "off", "off"}},
      {"no time, the command line's", nullptr, CommandLine(1, 15), {"01:15", "on", "on"}},
      {"no time, switched off by the operator", nullptr, switchedOff, {"off", "off", "off"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    PolicyReading reading;
    if (row.autoTime) reading.At(Hive::Machine, PolicyName::AutoTime) = Text(row.autoTime);
    // Both switches are 1 in each row, so an "off" in the last two strings can come only from the
    // daily backup being off.
    reading.At(Hive::Machine, PolicyName::CatchUp) = Number(1);
    reading.At(Hive::Machine, PolicyName::WakeToRun) = Number(1);
    GroupPolicy policy;
    const GroupPolicy::Result r = policy.Read(reading, row.own);
    ASSERT_EQ(1u, r.events.size());
    // Guards the iterator arithmetic below: begin() + 6 needs at least six strings.
    ASSERT_EQ(9u, r.events[0].strings.size());
    // Skips the three pairs of value and hive and compares the last three strings, what runs now.
    EXPECT_EQ(row.now, std::vector<std::string>(r.events[0].strings.begin() + 6, r.events[0].strings.end()));
  }
  // Removed while off: the catch-up and wake the command line asked for do not run.
  DailySetting own = switchedOff;
  // Now both switches are asked for by the setting itself, so the two "off" at the end of the 1402
  // are due to the daily backup being off.
  own.wake = true;
  GroupPolicy policy;
  // The result is not looked at, but the reading is needed: with no policy before it, the empty
  // reading that follows would write no 1402.
  policy.Read(Machine(PolicyName::CatchUp, Number(1)), own);
  const GroupPolicy::Result removed = policy.Read(PolicyReading(), own);
  ASSERT_EQ(1u, removed.events.size());
  const std::vector<std::string> strings = {"off", "window", "off", "off"};
  EXPECT_EQ(strings, removed.events[0].strings);
}

// Follows one policy through its life: applied, read again unchanged, moved to 03:30, set to off
// and removed. The own setting is passed in with each call and stays the same, which is how 01:15
// can come back at the end.
TEST(GroupPolicy, AChangedTimeMovesTheBackupAndARemovedPolicyGivesTheOwnBack) {
  GroupPolicy policy;
  const DailySetting own = CommandLine(1, 15, true);
  GroupPolicy::Result r = policy.Read(Machine(PolicyName::AutoTime, Text("03:00")), own);
  ASSERT_EQ(1u, r.events.size());
  EXPECT_EQ(backup::event_id::PolicyApplied, r.events[0].id);

  // The same reading again, as any announced refresh can bring it, is neither a change nor an
  // event.
  r = policy.Read(Machine(PolicyName::AutoTime, Text("03:00")), own);
  EXPECT_FALSE(r.changed);
  EXPECT_TRUE(r.events.empty());

  r = policy.Read(Machine(PolicyName::AutoTime, Text("03:30")), own);
  EXPECT_TRUE(r.changed);
  EXPECT_EQ("03:30", Daily(r.applied));
  ASSERT_EQ(1u, r.events.size());
  EXPECT_EQ("03:30", r.events[0].strings[0]);

  r = policy.Read(Machine(PolicyName::AutoTime, Text("off")), own);
  EXPECT_EQ("off", Daily(r.applied));
  // "off" is a good value and not the lack of one, so the toggle stays the organisation's.
  EXPECT_TRUE(r.applied.managed);

  r = policy.Read(PolicyReading(), own);
  EXPECT_TRUE(r.changed);
  EXPECT_EQ("01:15", Daily(r.applied));
  EXPECT_FALSE(r.applied.managed);
  ASSERT_EQ(1u, r.events.size());
  EXPECT_EQ(backup::event_id::PolicyRemoved, r.events[0].id);
  EXPECT_EQ(backup::EventLevel::Information, r.events[0].level);
  // The layout of 1402: the time that runs or "off", its source, the catch-up and the wake. Here
  // /catchup is back as "on", and /wake was not given.
  const std::vector<std::string> removed = {"01:15", "command-line", "on", "off"};
  EXPECT_EQ(removed, r.events[0].strings);

  // Nothing before, nothing now: no event.
  r = policy.Read(PolicyReading(), own);
  EXPECT_FALSE(r.changed);
  EXPECT_TRUE(r.events.empty());
}

// With nothing in force before, an empty first reading is not a removal, so no 1402 is written and
// the plain start stays off.
TEST(GroupPolicy, AStartWithoutAPolicyWritesNothing) {
  GroupPolicy policy;
  const GroupPolicy::Result r = policy.Read(PolicyReading(), Plain());
  EXPECT_FALSE(r.changed);
  EXPECT_TRUE(r.events.empty());
  EXPECT_FALSE(r.applied.managed);
  EXPECT_EQ("off", Daily(r.applied));
}

// One reading with a good and a bad value gives two events. Their order is fixed, the applied one
// first, whichever value was refused.
TEST(GroupPolicy, AppliedAndRefusedTogetherAreBothWrittenAppliedFirst) {
  PolicyReading reading;
  reading.At(Hive::Machine, PolicyName::AutoTime) = Text("02:45");
  reading.At(Hive::Machine, PolicyName::WakeToRun) = Text("1");
  GroupPolicy policy;
  const GroupPolicy::Result r = policy.Read(reading, Plain());
  ASSERT_EQ(2u, r.events.size());
  EXPECT_EQ(backup::event_id::PolicyApplied, r.events[0].id);
  // The refused WakeToRun counts as unset in the 1400 ("-", "-"); it appears only in the 1401 that
  // follows.
  const std::vector<std::string> applied = {"02:45", "HKLM", "-", "-", "-", "-", "02:45", "off", "off"};
  EXPECT_EQ(applied, r.events[0].strings);
  EXPECT_EQ(backup::event_id::PolicyValueRefused, r.events[1].id);
  // The plain start's setting has the window as its origin, so the "off" that is kept is reported
  // as coming from "window".
  const std::vector<std::string> refused = {"HKLM", "WakeToRun", "1", "REG_SZ", "wrong-type", "off", "window"};
  EXPECT_EQ(refused, r.events[1].strings);
}

// These two events come from plain functions and need no GroupPolicy. Hour and minute are padded
// to two digits, {23, 5} giving "23:05", and switching off is a Warning where switching on is
// Information.
TEST(OperatorEvents, NameTheDailyTime) {
  const backup::Event on = backup::SwitchedOnEvent({2, 30});
  EXPECT_EQ(1301u, on.id);
  EXPECT_EQ(backup::EventLevel::Information, on.level);
  EXPECT_EQ(std::vector<std::string>{"02:30"}, on.strings);
  const backup::Event off = backup::SwitchedOffEvent({23, 5});
  EXPECT_EQ(1302u, off.id);
  EXPECT_EQ(backup::EventLevel::Warning, off.level);
  EXPECT_EQ(std::vector<std::string>{"23:05"}, off.strings);
}

// Written out as literals so that a renamed key or value fails here. Administrators' templates
// write to exactly these names, and a name changed only in the program would leave their settings
// unread.
TEST(GroupPolicy, TheKeyAndNamesTheTemplatesSet) {
  EXPECT_STREQ("Software\\Policies\\Veldrane\\VeldraneBackup", backup::PolicyKeyPath);
  EXPECT_STREQ("AutoTime", backup::NameOf(PolicyName::AutoTime));
  EXPECT_STREQ("CatchUp", backup::NameOf(PolicyName::CatchUp));
  EXPECT_STREQ("WakeToRun", backup::NameOf(PolicyName::WakeToRun));
  EXPECT_STREQ("BackupFiles", backup::NameOf(PolicyName::BackupFiles));
  EXPECT_STREQ("MinBackupKB", backup::NameOf(PolicyName::MinBackupKB));
  EXPECT_STREQ("MaxBackupAgeHours", backup::NameOf(PolicyName::MaxBackupAgeHours));
  EXPECT_STREQ("MinFreeMB", backup::NameOf(PolicyName::MinFreeMB));
}

// ---------------------------------------------------------------------------------------------
// Where the backups land and what counts as one

// The command line's /expect, beside /auto 01:15.
const char kExpect[] = "D:\\cmd\\exp*.dmp";

// The pattern holds no variable, so its written and expanded forms are the same text and one
// constant can stand for both what is in force and what an event names as kept.
DailySetting WithExpect() {
  DailySetting own = CommandLine(1, 15);
  own.expect = kExpect;
  return own;
}

// A value of the backup files' setting as what is in force shows it: the pattern (expanded) or
// off, a number in decimal.
std::string InForce(const backup::BackupFilesSetting& files, PolicyName name) {
  // The pattern is shown expanded, so a row with %COMPUTERNAME% expects WS01. The names of the
  // daily backup's values have no place here and give "?", which matches no expected text.
  switch (name) {
    case PolicyName::BackupFiles: return files.set ? files.pattern.path : "off";
    case PolicyName::MinBackupKB: return std::to_string(files.minBackupKB);
    case PolicyName::MaxBackupAgeHours: return std::to_string(files.maxBackupAgeHours);
    case PolicyName::MinFreeMB: return std::to_string(files.minFreeMB);
    default: return "?";
  }
}

struct FilesCase {
  const char* what;
  PolicyName name;
  RawValue value;
  std::string inForce;  // the value as in force after the reading: taken, or kept
  const char* reason;   // refused: the reason's word; null when taken
  // Defaults for this field and the next let a taken row end at its null reason; they are compared
  // only when a value is refused.
  std::string shown = "";
  const char* type = "REG_SZ";
};

// The value's name goes in front because rows such as "0" and "a text" occur for more than one of
// the four.
void PrintTo(const FilesCase& c, std::ostream* os) { *os << backup::NameOf(c.name) << ": " << c.what; }

class BackupFilesValues : public ::testing::TestWithParam<FilesCase> {};

// Each under HKLM at a start with /auto 01:15 /expect D:\cmd\exp*.dmp: taken, or refused keeping
// /expect's pattern or the program's default, with one 1401 and never a 1400.
TEST_P(BackupFilesValues, AreTakenOrRefusedKeepingWhatTheyHad) {
  // The first reading of a new object, so a refused value has no good one before it: the pattern
  // falls back on /expect's and the numbers on 1, 26 and 0.
  const FilesCase& c = GetParam();
  const FakeEnvironment environment;
  GroupPolicy policy(&environment);
  const GroupPolicy::Result result = policy.Read(Machine(c.name, c.value), WithExpect());
  EXPECT_EQ(c.inForce, InForce(result.applied.files, c.name));
  EXPECT_EQ("01:15", Daily(result.applied)) << "never a reason not to run the backup";
  EXPECT_FALSE(result.applied.managed);
  // The flag speaks for the daily backup only. It stays false even when a new pattern or number
  // was taken, so a caller cannot use it to notice those.
  EXPECT_FALSE(result.changed);
  if (!c.reason) {
    EXPECT_TRUE(result.events.empty()) << "1400 names the daily backup's values only";
    return;
  }
  ASSERT_EQ(1u, result.events.size());
  EXPECT_EQ(backup::event_id::PolicyValueRefused, result.events[0].id);
  EXPECT_EQ(backup::EventLevel::Warning, result.events[0].level);
  // In these readings only the pattern has a command-line source, /expect; a refused number falls
  // back on the program's default.
  const char* from = c.name == PolicyName::BackupFiles ? "command-line" : "default";
  // The row's value in force serves twice: checked above in the setting, and here as the kept
  // value the 1401 must name.
  const std::vector<std::string> expected = {"HKLM", backup::NameOf(c.name), c.shown, c.type, c.reason, c.inForce, from};
  EXPECT_EQ(expected, result.events[0].strings);
}

// The terminator has to be added as a character. Appending the literal "\0" would add nothing,
// since it is read as an empty C string.
RawValue ExpandSz(const std::string& text) { return Raw(kExpandSz, text + std::string(1, '\0')); }

// 3 + 253 + 4 = 260 characters, one more than the longest pattern taken in the rows below (3 + 252
// + 4 = 259).
const std::string kLong260 = "D:\\" + std::string(253, 'x') + ".dmp";

// Forward slashes become backslashes and variables are expanded before the path is judged, but a
// refused event shows the text as written, "%UP%" included. The pattern's length limit is its own,
// 259 characters against AutoTime's 64 bytes, while the text shown is cut at 64 in both. For the
// numbers, rows sit at and next to the limits: 4194304 is taken and 4194305 refused. As a size in
// KB, 4194304 is exactly 2 to the 32nd bytes, one more than a 32-bit count can hold.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BackupFilesValues,
    ::testing::Values(
        FilesCase{"a pattern", PolicyName::BackupFiles, Text("E:\\dumps\\exp????.dmp"), "E:\\dumps\\exp????.dmp", nullptr},
        FilesCase{"blanks around it", PolicyName::BackupFiles, Text(" \tE:/dumps/x.dmp "), "E:\\dumps\\x.dmp", nullptr},
        // The program expands the variables itself, whichever type the editor wrote.
        FilesCase{"a share and a variable", PolicyName::BackupFiles, Text("\\\\srv\\b\\%COMPUTERNAME%-*.dmp"),
                  "\\\\srv\\b\\WS01-*.dmp", nullptr},
        FilesCase{"expandable", PolicyName::BackupFiles, ExpandSz("D:\\%COMPUTERNAME%\\*.dmp"), "D:\\WS01\\*.dmp", nullptr},
        FilesCase{"off: none, over /expect", PolicyName::BackupFiles, Text("OFF"), "off", nullptr},
        FilesCase{"259 characters", PolicyName::BackupFiles, Text("D:\\" + std::string(252, 'x') + ".dmp"),
                  "D:\\" + std::string(252, 'x') + ".dmp", nullptr},
        FilesCase{"empty", PolicyName::BackupFiles, Text(" "), kExpect, "empty", " "},
        FilesCase{"relative", PolicyName::BackupFiles, Text("backup\\exp*.dmp"), kExpect, "relative", "backup\\exp*.dmp"},
        FilesCase{"a step back", PolicyName::BackupFiles, Text("D:\\b\\..\\x.dmp"), kExpect, "relative", "D:\\b\\..\\x.dmp"},
        // Full as written, relative once expanded.
        FilesCase{"a variable of ..", PolicyName::BackupFiles, Text("D:\\%UP%\\x.dmp"), kExpect, "relative",
                  "D:\\%UP%\\x.dmp"},
        FilesCase{"a variable for the drive", PolicyName::BackupFiles, ExpandSz("%BACKUPDIR%\\x.dmp"), kExpect, "relative",
                  "%BACKUPDIR%\\x.dmp", "REG_EXPAND_SZ"},
        FilesCase{"no file name", PolicyName::BackupFiles, Text("D:\\backup\\"), kExpect, "no-file-name", "D:\\backup\\"},
        FilesCase{"a wildcard in a folder", PolicyName::BackupFiles, Text("D:\\b*\\x.dmp"), kExpect, "wildcard-in-folder",
                  "D:\\b*\\x.dmp"},
        FilesCase{"a forbidden character", PolicyName::BackupFiles, Text("D:\\a|b.dmp"), kExpect, "forbidden-character",
                  "D:\\a|b.dmp"},
        FilesCase{"a terminator inside", PolicyName::BackupFiles, Raw(kSz, std::string("D:\\a\0b.dmp\0", 11)), kExpect,
                  "forbidden-character", "D:\\a?b.dmp"},
        FilesCase{"260 characters", PolicyName::BackupFiles, Text(kLong260), kExpect, "too-long", kLong260.substr(0, 64) + "..."},
        FilesCase{"more than the reader takes", PolicyName::BackupFiles, TooLongForTheReader(kSz), kExpect, "too-long", "-"},
        FilesCase{"a variable not set", PolicyName::BackupFiles, Text("D:\\%NOPE%\\x.dmp"), kExpect, "undefined-variable",
                  "D:\\%NOPE%\\x.dmp"},
        FilesCase{"several texts", PolicyName::BackupFiles, Raw(kMultiSz, std::string("D:\\x.dmp\0\0", 10)), kExpect,
                  "wrong-type", "D:\\x.dmp", "REG_MULTI_SZ"},
        FilesCase{"a DWORD", PolicyName::BackupFiles, Number(1), kExpect, "wrong-type", "1", "REG_DWORD"},
        // MinBackupKB 1..4194304: an empty file is never a backup.
        FilesCase{"0", PolicyName::MinBackupKB, Number(0), "1", "out-of-range", "0", "REG_DWORD"},
        FilesCase{"1", PolicyName::MinBackupKB, Number(1), "1", nullptr},
        FilesCase{"2", PolicyName::MinBackupKB, Number(2), "2", nullptr},
        FilesCase{"4194304", PolicyName::MinBackupKB, Number(4194304), "4194304", nullptr},
        FilesCase{"4194305", PolicyName::MinBackupKB, Number(4194305), "1", "out-of-range", "4194305", "REG_DWORD"},
        FilesCase{"all bits", PolicyName::MinBackupKB, Number(0xFFFFFFFFu), "1", "out-of-range", "4294967295", "REG_DWORD"},
        FilesCase{"a text", PolicyName::MinBackupKB, Text("1024"), "1", "wrong-type", "1024"},
        FilesCase{"eight bytes", PolicyName::MinBackupKB, Raw(kDword, std::string("\2\0\0\0\0\0\0\0", 8)), "1",
                  "wrong-size", "02 00 00 00 00 00 00 00", "REG_DWORD"},
        FilesCase{"a QWORD", PolicyName::MinBackupKB, Raw(kQword, std::string("\2\0\0\0\0\0\0\0", 8)), "1",
                  "wrong-type", "2", "REG_QWORD"},
        // MaxBackupAgeHours 0..8760; 0: not watched.
        FilesCase{"0", PolicyName::MaxBackupAgeHours, Number(0), "0", nullptr},
        FilesCase{"1", PolicyName::MaxBackupAgeHours, Number(1), "1", nullptr},
        FilesCase{"8760", PolicyName::MaxBackupAgeHours, Number(8760), "8760", nullptr},
        FilesCase{"8761", PolicyName::MaxBackupAgeHours, Number(8761), "26", "out-of-range", "8761", "REG_DWORD"},
        FilesCase{"a text", PolicyName::MaxBackupAgeHours, Text("48"), "26", "wrong-type", "48"},
        FilesCase{"two bytes", PolicyName::MaxBackupAgeHours, Raw(kDword, std::string("\x30\0", 2)), "26", "wrong-size",
                  "30 00", "REG_DWORD"},
        FilesCase{"eight bytes", PolicyName::MaxBackupAgeHours, Raw(kDword, std::string("\x30\0\0\0\0\0\0\0", 8)), "26",
                  "wrong-size", "30 00 00 00 00 00 00 00", "REG_DWORD"},
        // MinFreeMB 0..4194304; 0: not checked.
        FilesCase{"0", PolicyName::MinFreeMB, Number(0), "0", nullptr},
        FilesCase{"1", PolicyName::MinFreeMB, Number(1), "1", nullptr},
        FilesCase{"4194304", PolicyName::MinFreeMB, Number(4194304), "4194304", nullptr},
        FilesCase{"4194305", PolicyName::MinFreeMB, Number(4194305), "0", "out-of-range", "4194305", "REG_DWORD"},
        FilesCase{"binary", PolicyName::MinFreeMB, Raw(kBinary, std::string("\x10\0\0\0", 4)), "0", "wrong-type",
                  "10 00 00 00", "REG_BINARY"},
        FilesCase{"eight bytes", PolicyName::MinFreeMB, Raw(kDword, std::string("\x10\0\0\0\0\0\0\0", 8)), "0",
                  "wrong-size", "10 00 00 00 00 00 00 00", "REG_DWORD"}));

TEST(BackupFilesPolicy, TheWrittenPatternIsKeptBesideTheExpandedOne) {
  const FakeEnvironment environment;
  GroupPolicy policy(&environment);
  const backup::BackupFilesSetting files =
      policy.Read(Machine(PolicyName::BackupFiles, Text(" \\\\srv\\b\\%COMPUTERNAME%-*.dmp")), WithExpect()).applied.files;
  EXPECT_TRUE(files.set);
  EXPECT_TRUE(files.byPolicy);
  // The blank in front is gone but the variable is still there: written is the trimmed text before
  // expansion.
  EXPECT_EQ("\\\\srv\\b\\%COMPUTERNAME%-*.dmp", files.written);
  // The folder keeps its closing backslash, so folder and name put together give the full pattern.
  EXPECT_EQ("\\\\srv\\b\\", files.pattern.folder);
  EXPECT_EQ("WS01-*.dmp", files.pattern.name);
  // Without a policy, /expect's, expanded the same way; without either, nothing.
  DailySetting own = Plain();
  own.expect = "D:\\%COMPUTERNAME%\\x.dmp";
  // The GroupPolicy here is a temporary; the setting is copied out of its result and stays valid
  // after it is gone.
  const backup::BackupFilesSetting expected = GroupPolicy(&environment).Read(PolicyReading(), own).applied.files;
  EXPECT_TRUE(expected.set);
  EXPECT_FALSE(expected.byPolicy);
  EXPECT_EQ("D:\\%COMPUTERNAME%\\x.dmp", expected.written);
  EXPECT_EQ("D:\\WS01\\x.dmp", expected.pattern.path);
  const backup::BackupFilesSetting none = GroupPolicy(&environment).Read(PolicyReading(), Plain()).applied.files;
  EXPECT_FALSE(none.set);
  // Without a pattern the three numbers still hold their defaults: 1 KB, 26 hours and 0 MB, the
  // last meaning that free space is not checked.
  EXPECT_EQ(1u, none.minBackupKB);
  EXPECT_EQ(26u, none.maxBackupAgeHours);
  EXPECT_EQ(0u, none.minFreeMB);
}

// Which hive's value is in force, each of the four on its own.
TEST(BackupFilesPolicy, TheMachinesValueWinsValueByValue) {
  // One reading covers the cases at once: the pattern in both hives, MinBackupKB under HKCU only,
  // the age in both (48 wins over 72) and a refused MinFreeMB under HKLM that hides HKCU's good
  // 500.
  const FakeEnvironment environment;
  PolicyReading reading;
  reading.At(Hive::Machine, PolicyName::BackupFiles) = Text("D:\\machine\\x.dmp");
  reading.At(Hive::User, PolicyName::BackupFiles) = Text("D:\\user\\x.dmp");
  reading.At(Hive::User, PolicyName::MinBackupKB) = Number(1024);
  reading.At(Hive::Machine, PolicyName::MaxBackupAgeHours) = Number(48);
  reading.At(Hive::User, PolicyName::MaxBackupAgeHours) = Number(72);
  // The machine's refused value is in force: the user's is not taken instead.
  reading.At(Hive::Machine, PolicyName::MinFreeMB) = Number(4194305);
  reading.At(Hive::User, PolicyName::MinFreeMB) = Number(500);
  GroupPolicy policy(&environment);
  const GroupPolicy::Result r = policy.Read(reading, WithExpect());
  EXPECT_EQ("D:\\machine\\x.dmp", r.applied.files.pattern.path);
  EXPECT_EQ(1024u, r.applied.files.minBackupKB);
  EXPECT_EQ(48u, r.applied.files.maxBackupAgeHours);
  // The default 0, not HKCU's 500.
  EXPECT_EQ(0u, r.applied.files.minFreeMB);
  ASSERT_EQ(1u, r.events.size());
  EXPECT_EQ("HKLM", r.events[0].strings[0]);
  EXPECT_EQ("MinFreeMB", r.events[0].strings[1]);

  // The machine's gone: the user's.
  reading.At(Hive::Machine, PolicyName::BackupFiles) = RawValue();
  // Assigning an empty RawValue makes the entry absent, as if the administrator had deleted it.
  reading.At(Hive::Machine, PolicyName::MinFreeMB) = RawValue();
  // Read on the same object: what was kept from HKLM must not outlast its removal, so HKCU's
  // pattern and its 500 now take over.
  const backup::BackupFilesSetting files = policy.Read(reading, WithExpect()).applied.files;
  EXPECT_EQ("D:\\user\\x.dmp", files.pattern.path);
  EXPECT_EQ(500u, files.minFreeMB);
  EXPECT_EQ(48u, files.maxBackupAgeHours);
}

// The policy over /expect; a refused one keeps the last good policy pattern, or /expect's; off
// keeps none; gone, /expect's is back.
TEST(BackupFilesPolicy, ThePolicyGoesOverTheCommandLine) {
  const FakeEnvironment environment;
  GroupPolicy policy(&environment);
  const DailySetting own = WithExpect();
  struct Step {
    const char* what;
    // The text of a REG_SZ under HKLM.
    const char* value;  // null: no BackupFiles
    const char* inForce;
    bool byPolicy;
    std::vector<std::string> refused;  // its 1401's 5-7, or none
  };
  // The steps run on one object, so their order counts. "off" is a good value and replaces
  // E:\p\x.dmp as the last good one, which is why the refusal after it keeps none. "E:x.dmp" names
  // a drive without a backslash after it and is therefore relative.
  const Step steps[] = {
      {"none: /expect's", nullptr, kExpect, false, {}},
      {"refused with no good one before: /expect's", "exp*.dmp", kExpect, false, {"relative", kExpect, "command-line"}},
      {"the policy's", "E:\\p\\x.dmp", "E:\\p\\x.dmp", true, {}},
      {"refused: the last good one", "E:\\p*\\x.dmp", "E:\\p\\x.dmp", true,
       {"wildcard-in-folder", "E:\\p\\x.dmp", "policy"}},
      {"off: none at all", "off", "off", true, {}},
      {"refused after off: still none", "E:x.dmp", "off", true, {"relative", "off", "policy"}},
      {"gone: /expect's again", nullptr, kExpect, false, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const GroupPolicy::Result r =
        policy.Read(step.value ? Machine(PolicyName::BackupFiles, Text(step.value)) : PolicyReading(), own);
    EXPECT_EQ(step.inForce, InForce(r.applied.files, PolicyName::BackupFiles));
    EXPECT_EQ(step.byPolicy, r.applied.files.byPolicy);
    const std::vector<backup::Event> refused = Refused(r);
    // ASSERT protects the refused[0] below; a row without expected strings must have no refusal at
    // all.
    ASSERT_EQ(step.refused.empty() ? 0u : 1u, refused.size());
    if (!step.refused.empty()) {
      // Drops hive, name, shown value and type, and compares the reason, the kept value and its
      // source.
      EXPECT_EQ(step.refused, std::vector<std::string>(refused[0].strings.begin() + 4, refused[0].strings.end()));
    }
    // If the counts agree, each event of the reading was a refusal.
    EXPECT_EQ(refused.size(), r.events.size()) << "no 1400, no 1402";
  }
  // Without /expect, a refused one keeps none, by the program's default.
  GroupPolicy plain(&environment);
  // A second object, because the first has been through the steps. Neither a good policy value nor
  // /expect exists here, so the source is "default" and not "command-line".
  const std::vector<backup::Event> refused =
      Refused(plain.Read(Machine(PolicyName::BackupFiles, Text("x.dmp")), Plain()));
  ASSERT_EQ(1u, refused.size());
  EXPECT_EQ("off", refused[0].strings[5]);
  EXPECT_EQ("default", refused[0].strings[6]);
}

// A number refused keeps the last good one, by policy; the same refused value once.
TEST(BackupFilesPolicy, ARefusedNumberKeepsTheLastGoodOneAndIsReportedOnce) {
  // Made without an environment, since only patterns have variables to expand.
  GroupPolicy policy;
  const DailySetting own = Plain();
  // This is also the first step: it makes 48 the last good value that the refusals below fall back
  // on.
  EXPECT_EQ(48u, policy.Read(Machine(PolicyName::MaxBackupAgeHours, Number(48)), own).applied.files.maxBackupAgeHours);
  GroupPolicy::Result r = policy.Read(Machine(PolicyName::MaxBackupAgeHours, Number(9000)), own);
  EXPECT_EQ(48u, r.applied.files.maxBackupAgeHours);
  ASSERT_EQ(1u, r.events.size());
  const std::vector<std::string> kept = {"HKLM", "MaxBackupAgeHours", "9000", "REG_DWORD", "out-of-range", "48", "policy"};
  EXPECT_EQ(kept, r.events[0].strings);
  r = policy.Read(Machine(PolicyName::MaxBackupAgeHours, Number(9000)), own);
  EXPECT_TRUE(r.events.empty());
  EXPECT_EQ(48u, r.applied.files.maxBackupAgeHours);
  // 9001 fails for the same reason as 9000 but is reported, because the value itself is compared
  // and not only the reason.
  r = policy.Read(Machine(PolicyName::MaxBackupAgeHours, Number(9001)), own);
  EXPECT_EQ(1u, Refused(r).size()) << "another value";
  r = policy.Read(PolicyReading(), own);
  // With the value gone the last good 48 goes too, and the default 26 is back, without a 1402.
  EXPECT_EQ(26u, r.applied.files.maxBackupAgeHours);
  EXPECT_TRUE(r.events.empty());
}

// 1400 and 1402 are the daily backup's: without the backup files' values they are exactly what
// they always were, and the backup files' values, good ones beside them, change nothing in them.
TEST(BackupFilesPolicy, TheDailyBackupsEventsAreWhatTheyWere) {
  const FakeEnvironment environment;
  PolicyReading daily;
  daily.At(Hive::Machine, PolicyName::AutoTime) = Text("02:30");
  daily.At(Hive::User, PolicyName::CatchUp) = Number(1);
  // Three readings built from one another: the daily values alone, the same with all four backup
  // files' values, and those four alone once the daily values are cleared.
  PolicyReading both = daily;
  both.At(Hive::Machine, PolicyName::BackupFiles) = Text("D:\\b\\exp*.dmp");
  both.At(Hive::Machine, PolicyName::MinBackupKB) = Number(1024);
  both.At(Hive::User, PolicyName::MaxBackupAgeHours) = Number(48);
  both.At(Hive::User, PolicyName::MinFreeMB) = Number(500);
  PolicyReading filesOnly = both;
  filesOnly.At(Hive::Machine, PolicyName::AutoTime) = RawValue();
  filesOnly.At(Hive::User, PolicyName::CatchUp) = RawValue();
  // AutoTime from HKLM, CatchUp from HKCU, WakeToRun unset, then what runs: 02:30 with catch-up
  // and without wake. Both readings must give exactly this list, which holds nothing about the
  // backup files.
  const std::vector<std::string> applied = {"02:30", "HKLM", "on", "HKCU", "-", "-", "02:30", "on", "off"};
  const std::vector<std::string> removed = {"01:15", "command-line", "off", "off"};
  // Compares addresses below to know which pass it is, so the array has to hold pointers to the
  // readings and not copies.
  for (const PolicyReading* reading : {&daily, &both}) {
    GroupPolicy policy(&environment);
    GroupPolicy::Result r = policy.Read(*reading, WithExpect());
    ASSERT_EQ(1u, r.events.size());
    EXPECT_EQ(backup::event_id::PolicyApplied, r.events[0].id);
    EXPECT_EQ(backup::EventLevel::Information, r.events[0].level);
    EXPECT_EQ(applied, r.events[0].strings);
    // The daily values gone, the backup files' values there or not: 1402.
    r = policy.Read(reading == &both ? filesOnly : PolicyReading(), WithExpect());
    ASSERT_EQ(1u, r.events.size());
    EXPECT_EQ(backup::event_id::PolicyRemoved, r.events[0].id);
    // The command line's 01:15 is back without catch-up or wake. On the second pass the policy
    // still holds four values, yet 1402 is written, because none of them is the daily backup's.
    EXPECT_EQ(removed, r.events[0].strings);
  }
  // The backup files' values alone, set, changed and removed: no 1400, no 1402.
  GroupPolicy policy(&environment);
  EXPECT_TRUE(policy.Read(filesOnly, WithExpect()).events.empty());
  // From 500 to 600: a good value replaced by another good one, which must take effect without an
  // event.
  filesOnly.At(Hive::User, PolicyName::MinFreeMB) = Number(600);
  const GroupPolicy::Result changed = policy.Read(filesOnly, WithExpect());
  EXPECT_TRUE(changed.events.empty());
  // Silent does not mean ignored: the new number is in force although nothing was written.
  EXPECT_EQ(600u, changed.applied.files.minFreeMB);
  EXPECT_TRUE(policy.Read(PolicyReading(), WithExpect()).events.empty());
}

}  // namespace
}  // namespace backup_test
