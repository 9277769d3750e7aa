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

constexpr std::uint32_t kSz = 1;
constexpr std::uint32_t kExpandSz = 2;
constexpr std::uint32_t kBinary = 3;
constexpr std::uint32_t kDword = 4;
constexpr std::uint32_t kMultiSz = 7;
constexpr std::uint32_t kQword = 11;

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
    if (event.id == backup::event_id::PolicyValueRefused) refused.push_back(event);
  }
  return refused;
}

std::string Daily(const AppliedDaily& applied) {
  return applied.daily.on ? backup::WrittenTime(applied.daily.time) : "off";
}

// AutoTime, each kind of value under HKLM, at a start whose command line gave /auto 01:15.
struct AutoTimeCase {
  const char* what;
  RawValue value;
  const char* daily;  // what runs: "HH:MM" or "off"
  // Refused: the reason's word, and the value as the event shows it; null when accepted.
  const char* reason;
  std::string shown;
  const char* type = "REG_SZ";
};

void PrintTo(const AutoTimeCase& c, std::ostream* os) { *os << c.what; }

class AutoTimeValues : public ::testing::TestWithParam<AutoTimeCase> {};

TEST_P(AutoTimeValues, AreAppliedOrRefusedKeepingTheCommandLinesTimeLockedEitherWay) {
  const AutoTimeCase& c = GetParam();
  GroupPolicy policy;
  const GroupPolicy::Result result = policy.Read(Machine(PolicyName::AutoTime, c.value), CommandLine(1, 15));
  EXPECT_EQ(c.daily, Daily(result.applied));
  // Good or refused, the administrator set it: the toggle and the boxes are the organisation's.
  EXPECT_TRUE(result.applied.managed);
  if (!c.reason) {
    ASSERT_EQ(1u, result.events.size());
    EXPECT_EQ(backup::event_id::PolicyApplied, result.events[0].id);
    return;
  }
  EXPECT_FALSE(result.changed);
  ASSERT_EQ(1u, result.events.size());
  const backup::Event& event = result.events[0];
  EXPECT_EQ(backup::event_id::PolicyValueRefused, event.id);
  EXPECT_EQ(backup::EventLevel::Warning, event.level);
  const std::vector<std::string> expected = {"HKLM", "AutoTime", c.shown, c.type, c.reason, "01:15", "command-line"};
  EXPECT_EQ(expected, event.strings);
}

const std::string kTenThousand(10000, '7');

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
  bool on;
  const char* reason;  // null: accepted
  const char* shown;
  const char* type;
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.what; }

class SwitchValues : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchValues, AreAppliedOrRefusedKeepingTheCommandLines) {
  const SwitchCase& c = GetParam();
  for (const PolicyName name : {PolicyName::CatchUp, PolicyName::WakeToRun}) {
    SCOPED_TRACE(backup::NameOf(name));
    DailySetting own = CommandLine(1, 15, true);
    own.wake = true;
    PolicyReading reading;
    reading.At(Hive::User, name) = c.value;
    GroupPolicy policy;
    const GroupPolicy::Result result = policy.Read(reading, own);
    const bool actual = name == PolicyName::CatchUp ? result.applied.daily.catchUp : result.applied.daily.wake;
    EXPECT_EQ(c.on, actual);
    EXPECT_EQ("01:15", Daily(result.applied));
    EXPECT_FALSE(result.applied.managed);
    ASSERT_EQ(1u, result.events.size());
    if (!c.reason) {
      EXPECT_EQ(backup::event_id::PolicyApplied, result.events[0].id);
      continue;
    }
    const std::vector<std::string> expected = {"HKCU", backup::NameOf(name), c.shown, c.type, c.reason, "on",
                                               "command-line"};
    EXPECT_EQ(expected, result.events[0].strings);
  }
}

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
  const char* daily;
  const char* hive;  // the hive 1400 names for AutoTime, or "" when nothing is applied
  const char* refusedHive;  // or null
};

void PrintTo(const HiveCase& c, std::ostream* os) { *os << c.what; }

class Hives : public ::testing::TestWithParam<HiveCase> {};

TEST_P(Hives, TheMachinesValueWinsWhereItIsThere) {
  const HiveCase& c = GetParam();
  PolicyReading reading;
  reading.At(Hive::Machine, PolicyName::AutoTime) = c.machine;
  reading.At(Hive::User, PolicyName::AutoTime) = c.user;
  GroupPolicy policy;
  const GroupPolicy::Result result = policy.Read(reading, CommandLine(1, 15));
  EXPECT_EQ(c.daily, Daily(result.applied));
  if (*c.hive) {
    ASSERT_FALSE(result.events.empty());
    EXPECT_EQ(backup::event_id::PolicyApplied, result.events[0].id);
    EXPECT_EQ(c.hive, result.events[0].strings[1]);
  } else {
    EXPECT_FALSE(result.changed);
  }
  const std::vector<backup::Event> refused = Refused(result);
  if (c.refusedHive) {
    ASSERT_EQ(1u, refused.size());
    EXPECT_EQ(c.refusedHive, refused[0].strings[0]);
  } else {
    EXPECT_TRUE(refused.empty());
  }
}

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

TEST(GroupPolicy, EachValueComesFromItsOwnHive) {
  PolicyReading reading;
  reading.At(Hive::User, PolicyName::AutoTime) = Text("04:00");
  reading.At(Hive::Machine, PolicyName::CatchUp) = Number(1);
  reading.At(Hive::User, PolicyName::CatchUp) = Number(0);
  reading.At(Hive::User, PolicyName::WakeToRun) = Number(1);
  GroupPolicy policy;
  const GroupPolicy::Result result = policy.Read(reading, Plain());
  ASSERT_EQ(1u, result.events.size());
  const std::vector<std::string> expected = {"04:00", "HKCU", "on", "HKLM", "on", "HKCU", "04:00", "on", "on"};
  EXPECT_EQ(expected, result.events[0].strings);
  EXPECT_EQ(backup::EventLevel::Information, result.events[0].level);
}

// The policy, then the command line, then the window's own.
struct PrecedenceCase {
  const char* what;
  const char* autoTime;  // null: absent
  int catchUp;           // -1: absent
  DailySetting own;
  const char* daily;
  bool catchUpOn;
  bool managed;
};

void PrintTo(const PrecedenceCase& c, std::ostream* os) { *os << c.what; }

class Precedence : public ::testing::TestWithParam<PrecedenceCase> {};

TEST_P(Precedence, PolicyThenCommandLineThenWindow) {
  const PrecedenceCase& c = GetParam();
  PolicyReading reading;
  if (c.autoTime) reading.At(Hive::Machine, PolicyName::AutoTime) = Text(c.autoTime);
  if (c.catchUp >= 0) reading.At(Hive::Machine, PolicyName::CatchUp) = Number(static_cast<std::uint32_t>(c.catchUp));
  GroupPolicy policy;
  const AppliedDaily applied = policy.Read(reading, c.own).applied;
  EXPECT_EQ(c.daily, Daily(applied));
  EXPECT_EQ(c.catchUpOn, applied.daily.catchUp);
  EXPECT_EQ(c.managed, applied.managed);
}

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
  r = policy.Read(Machine(PolicyName::AutoTime, Text("04:00")), own);
  EXPECT_EQ("04:00", Daily(r.applied));
  EXPECT_TRUE(r.changed);
  r = policy.Read(Machine(PolicyName::AutoTime, Text("")), own);
  EXPECT_EQ("04:00", Daily(r.applied));
  EXPECT_EQ(1u, Refused(r).size());

  // The same bytes in the other hive are another value.
  PolicyReading user;
  user.At(Hive::User, PolicyName::AutoTime) = Text("");
  r = policy.Read(user, own);
  EXPECT_EQ(1u, Refused(r).size());
  EXPECT_EQ("04:00", Daily(r.applied));
}

// A value that goes and comes back is another value: reported again, each name on its own.
TEST(GroupPolicy, ARefusedValueRemovedAndBackIsReportedAgain) {
  struct Row {
    PolicyName name;
    RawValue bad;
  };
  const Row rows[] = {{PolicyName::AutoTime, Text("25:99")}, {PolicyName::CatchUp, Number(2)}, {PolicyName::WakeToRun, Text("1")}};
  for (const Row& row : rows) {
    SCOPED_TRACE(backup::NameOf(row.name));
    GroupPolicy policy;
    const DailySetting own = CommandLine(1, 15);
    EXPECT_EQ(1u, Refused(policy.Read(Machine(row.name, row.bad), own)).size());
    EXPECT_TRUE(Refused(policy.Read(Machine(row.name, row.bad), own)).empty());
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
  PolicyReading both = user;
  both.At(Hive::Machine, PolicyName::AutoTime) = Text("02:30");
  GroupPolicy policy;
  const DailySetting own = Plain();
  struct Step {
    const PolicyReading& reading;
    const char* hive;
  };
  const Step steps[] = {{user, "HKCU"}, {both, "HKLM"}, {user, "HKCU"}};
  for (const Step& step : steps) {
    const GroupPolicy::Result r = policy.Read(step.reading, own);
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
  GroupPolicy policy;
  const DailySetting own = CommandLine(2, 30);
  GroupPolicy::Result r = policy.Read(Machine(PolicyName::AutoTime, Text("25:99")), own);
  EXPECT_EQ("02:30", Daily(r.applied));
  EXPECT_TRUE(r.applied.managed);
  ASSERT_EQ(1u, r.events.size()) << "only its 1401: nothing is applied";
  const std::vector<std::string> refused = {"HKLM", "AutoTime", "25:99", "REG_SZ", "time-never-comes", "02:30",
                                            "command-line"};
  EXPECT_EQ(refused, r.events[0].strings);

  r = policy.Read(Machine(PolicyName::AutoTime, Text("25:99")), own);
  EXPECT_TRUE(r.applied.managed);
  EXPECT_TRUE(r.events.empty());

  r = policy.Read(PolicyReading(), own);
  EXPECT_FALSE(r.applied.managed);
  ASSERT_EQ(1u, r.events.size());
  EXPECT_EQ(backup::event_id::PolicyRemoved, r.events[0].id);
  const std::vector<std::string> removed = {"02:30", "command-line", "off", "off"};
  EXPECT_EQ(removed, r.events[0].strings);

  // Beside a value in force: its going is a 1400 that no longer names it.
  PolicyReading withCatchUp = Machine(PolicyName::AutoTime, Text("25:99"));
  withCatchUp.At(Hive::Machine, PolicyName::CatchUp) = Number(1);
  r = policy.Read(withCatchUp, own);
  EXPECT_TRUE(r.applied.managed);
  ASSERT_EQ(2u, r.events.size());
  EXPECT_EQ(backup::event_id::PolicyApplied, r.events[0].id);
  EXPECT_EQ(backup::event_id::PolicyValueRefused, r.events[1].id);
  r = policy.Read(Machine(PolicyName::CatchUp, Number(1)), own);
  EXPECT_FALSE(r.applied.managed);
  ASSERT_EQ(1u, r.events.size());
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
    reading.At(Hive::Machine, PolicyName::CatchUp) = Number(1);
    reading.At(Hive::Machine, PolicyName::WakeToRun) = Number(1);
    GroupPolicy policy;
    const GroupPolicy::Result r = policy.Read(reading, row.own);
    ASSERT_EQ(1u, r.events.size());
    ASSERT_EQ(9u, r.events[0].strings.size());
    EXPECT_EQ(row.now, std::vector<std::string>(r.events[0].strings.begin() + 6, r.events[0].strings.end()));
  }
  // Removed while off: the catch-up and wake the command line asked for do not run.
  DailySetting own = switchedOff;
  own.wake = true;
  GroupPolicy policy;
  policy.Read(Machine(PolicyName::CatchUp, Number(1)), own);
  const GroupPolicy::Result removed = policy.Read(PolicyReading(), own);
  ASSERT_EQ(1u, removed.events.size());
  const std::vector<std::string> strings = {"off", "window", "off", "off"};
  EXPECT_EQ(strings, removed.events[0].strings);
}

TEST(GroupPolicy, AChangedTimeMovesTheBackupAndARemovedPolicyGivesTheOwnBack) {
  GroupPolicy policy;
  const DailySetting own = CommandLine(1, 15, true);
  GroupPolicy::Result r = policy.Read(Machine(PolicyName::AutoTime, Text("03:00")), own);
  ASSERT_EQ(1u, r.events.size());
  EXPECT_EQ(backup::event_id::PolicyApplied, r.events[0].id);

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
  EXPECT_TRUE(r.applied.managed);

  r = policy.Read(PolicyReading(), own);
  EXPECT_TRUE(r.changed);
  EXPECT_EQ("01:15", Daily(r.applied));
  EXPECT_FALSE(r.applied.managed);
  ASSERT_EQ(1u, r.events.size());
  EXPECT_EQ(backup::event_id::PolicyRemoved, r.events[0].id);
  EXPECT_EQ(backup::EventLevel::Information, r.events[0].level);
  const std::vector<std::string> removed = {"01:15", "command-line", "on", "off"};
  EXPECT_EQ(removed, r.events[0].strings);

  // Nothing before, nothing now: no event.
  r = policy.Read(PolicyReading(), own);
  EXPECT_FALSE(r.changed);
  EXPECT_TRUE(r.events.empty());
}

TEST(GroupPolicy, AStartWithoutAPolicyWritesNothing) {
  GroupPolicy policy;
  const GroupPolicy::Result r = policy.Read(PolicyReading(), Plain());
  EXPECT_FALSE(r.changed);
  EXPECT_TRUE(r.events.empty());
  EXPECT_FALSE(r.applied.managed);
  EXPECT_EQ("off", Daily(r.applied));
}

TEST(GroupPolicy, AppliedAndRefusedTogetherAreBothWrittenAppliedFirst) {
  PolicyReading reading;
  reading.At(Hive::Machine, PolicyName::AutoTime) = Text("02:45");
  reading.At(Hive::Machine, PolicyName::WakeToRun) = Text("1");
  GroupPolicy policy;
  const GroupPolicy::Result r = policy.Read(reading, Plain());
  ASSERT_EQ(2u, r.events.size());
  EXPECT_EQ(backup::event_id::PolicyApplied, r.events[0].id);
  const std::vector<std::string> applied = {"02:45", "HKLM", "-", "-", "-", "-", "02:45", "off", "off"};
  EXPECT_EQ(applied, r.events[0].strings);
  EXPECT_EQ(backup::event_id::PolicyValueRefused, r.events[1].id);
  const std::vector<std::string> refused = {"HKLM", "WakeToRun", "1", "REG_SZ", "wrong-type", "off", "window"};
  EXPECT_EQ(refused, r.events[1].strings);
}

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

TEST(GroupPolicy, TheKeyAndNamesTheTemplatesSet) {
  EXPECT_STREQ("Software\\Policies\\Veldrane\\VeldraneBackup", backup::PolicyKeyPath);
  EXPECT_STREQ("AutoTime", backup::NameOf(PolicyName::AutoTime));
  EXPECT_STREQ("CatchUp", backup::NameOf(PolicyName::CatchUp));
  EXPECT_STREQ("WakeToRun", backup::NameOf(PolicyName::WakeToRun));
}

}  // namespace
}  // namespace backup_test
