#include "backup/wake.h"

#include <gtest/gtest.h>

#include "fakes.h"

#include <ostream>
#include <string>
#include <vector>

namespace backup_test {
namespace {

using backup::DailyWake;
using backup::NextWakeMoment;
using backup::WakeMoment;
using backup::WakeTimer;

std::string Shown(const LocalTime& t) { return backup::EventTime(t); }

struct WakeCase {
  const char* what;
  LocalTime now;
  bool on;
  int hour;
  int minute;
  const char* wake;  // the moment expected, or "" for none
};

void PrintTo(const WakeCase& c, std::ostream* os) { *os << c.what << " at " << Shown(c.now); }

class NextWake : public ::testing::TestWithParam<WakeCase> {};

TEST_P(NextWake, IsAMinuteBeforeTheNextDailyTime) {
  const WakeCase& c = GetParam();
  const WakeMoment wake = NextWakeMoment(c.now, c.on, c.hour, c.minute);
  EXPECT_EQ(std::string(c.wake), wake.set ? Shown(wake.at) : std::string());
}

INSTANTIATE_TEST_SUITE_P(
    Moments, NextWake,
    ::testing::Values(
        WakeCase{"before today's time", At(2027, 1, 2, 1, 0, 0), true, 2, 30, "2027-01-02 02:29:00"},
        WakeCase{"a second before the wake", At(2027, 1, 2, 2, 28, 59), true, 2, 30, "2027-01-02 02:29:00"},
        WakeCase{"exactly at the wake", At(2027, 1, 2, 2, 29, 0), true, 2, 30, "2027-01-03 02:29:00"},
        WakeCase{"between the wake and the daily minute", At(2027, 1, 2, 2, 29, 30), true, 2, 30,
                 "2027-01-03 02:29:00"},
        WakeCase{"at the daily minute", At(2027, 1, 2, 2, 30, 0), true, 2, 30, "2027-01-03 02:29:00"},
        WakeCase{"late in the daily minute", At(2027, 1, 2, 2, 30, 59), true, 2, 30, "2027-01-03 02:29:00"},
        WakeCase{"after today's time", At(2027, 1, 2, 23, 0, 0), true, 2, 30, "2027-01-03 02:29:00"},
        WakeCase{"a daily 23:59", At(2027, 1, 2, 12, 0, 0), true, 23, 59, "2027-01-02 23:58:00"},
        WakeCase{"a daily 00:05", At(2027, 1, 2, 0, 1, 0), true, 0, 5, "2027-01-02 00:04:00"},
        // A daily 00:00 is woken for at 23:59 of the day before.
        WakeCase{"a daily midnight, at noon", At(2027, 1, 2, 12, 0, 0), true, 0, 0, "2027-01-02 23:59:00"},
        WakeCase{"a daily midnight, just before", At(2027, 1, 2, 23, 58, 59), true, 0, 0, "2027-01-02 23:59:00"},
        WakeCase{"a daily midnight, at its wake", At(2027, 1, 2, 23, 59, 0), true, 0, 0, "2027-01-03 23:59:00"},
        WakeCase{"a daily midnight, inside it", At(2027, 1, 3, 0, 0, 30), true, 0, 0, "2027-01-03 23:59:00"},
        WakeCase{"a month end", At(2027, 1, 31, 3, 0, 0), true, 2, 30, "2027-02-01 02:29:00"},
        WakeCase{"the end of a short month", At(2027, 4, 30, 3, 0, 0), true, 2, 30, "2027-05-01 02:29:00"},
        WakeCase{"February's end", At(2027, 2, 28, 3, 0, 0), true, 2, 30, "2027-03-01 02:29:00"},
        WakeCase{"to February 29", At(2028, 2, 28, 3, 0, 0), true, 2, 30, "2028-02-29 02:29:00"},
        WakeCase{"from February 29", At(2028, 2, 29, 3, 0, 0), true, 2, 30, "2028-03-01 02:29:00"},
        WakeCase{"a year end", At(2027, 12, 31, 3, 0, 0), true, 2, 30, "2028-01-01 02:29:00"},
        WakeCase{"a daily midnight on new year's eve", At(2027, 12, 31, 10, 0, 0), true, 0, 0,
                 "2027-12-31 23:59:00"},
        WakeCase{"a daily midnight inside the new year's wake", At(2027, 12, 31, 23, 59, 30), true, 0, 0,
                 "2028-01-01 23:59:00"},
        WakeCase{"a daily midnight before March 1", At(2028, 2, 29, 0, 0, 30), true, 0, 0, "2028-02-29 23:59:00"},
        WakeCase{"switched off", At(2027, 1, 2, 1, 0, 0), false, 2, 30, ""}));

std::string Joined(const std::vector<std::string>& strings) {
  std::string out;
  for (const std::string& s : strings) out += (out.empty() ? "" : "|") + s;
  return out;
}

class Wake : public ::testing::Test {
 protected:
  Wake() { wake.SetWanted(true); }
  // What the timer was asked since the last look.
  std::string Calls() { return timer.Take(); }
  FakeWakeTimer timer;
  FakeEvents events;
  DailyWake wake{timer, events};
};

TEST_F(Wake, IsSetAtSwitchOnAndAgainOnlyAfterTheDailyMinute) {
  wake.Update(At(2027, 1, 2, 1, 0, 10), true, 2, 30);
  EXPECT_EQ("set 2027-01-02 02:29:00", Calls());
  // The ticks up to the daily minute leave it as it is, the wake moment and its minute too.
  for (const LocalTime& tick : {At(2027, 1, 2, 1, 1, 10), At(2027, 1, 2, 2, 28, 10), At(2027, 1, 2, 2, 29, 10)}) {
    wake.Update(tick, true, 2, 30);
  }
  EXPECT_EQ("set 2027-01-03 02:29:00", Calls()) << "the wake's own minute moves it to tomorrow";
  wake.Update(At(2027, 1, 2, 2, 30, 10), true, 2, 30);
  wake.Update(At(2027, 1, 2, 2, 31, 10), true, 2, 30);
  EXPECT_EQ("", Calls());
  EXPECT_EQ("2027-01-03 02:29:00", Shown(wake.Armed().at));
  EXPECT_TRUE(events.written.empty());
}

TEST_F(Wake, FollowsAChangedTimeAndIsCancelledWhenSwitchedOff) {
  wake.Update(At(2027, 1, 2, 1, 0, 0), true, 2, 30);
  wake.Update(At(2027, 1, 2, 1, 1, 0), true, 3, 0);
  EXPECT_EQ("set 2027-01-02 02:29:00|set 2027-01-02 02:59:00", Calls());
  wake.Update(At(2027, 1, 2, 1, 2, 0), false, 3, 0);
  EXPECT_EQ("cancel", Calls());
  EXPECT_FALSE(wake.Armed().set);
  // Off stays off without asking the timer again; on again sets it again.
  wake.Update(At(2027, 1, 2, 1, 3, 0), false, 3, 0);
  EXPECT_EQ("", Calls());
  wake.Update(At(2027, 1, 2, 1, 4, 0), true, 3, 0);
  EXPECT_EQ("set 2027-01-02 02:59:00", Calls());
  // The program ends.
  wake.Stop();
  EXPECT_EQ("cancel", Calls());
}

TEST_F(Wake, NothingIsSetUnlessAsked) {
  wake.SetWanted(false);
  wake.Update(At(2027, 1, 2, 1, 0, 0), true, 2, 30);
  wake.Stop();
  EXPECT_EQ("", Calls());
  // Asked while on: set at the next look; no longer asked: cancelled.
  wake.SetWanted(true);
  wake.Update(At(2027, 1, 2, 1, 1, 0), true, 2, 30);
  wake.SetWanted(false);
  wake.Update(At(2027, 1, 2, 1, 2, 0), true, 2, 30);
  EXPECT_EQ("set 2027-01-02 02:29:00|cancel", Calls());
}

// A resume or a clock change sets the timer again: the same local moment may lie elsewhere for
// the system now (another time zone, daylight saving), and the moment itself may have moved.
TEST_F(Wake, ResumeAndClockChangeSetItAgain) {
  using Force = DailyWake::Force;
  struct Row {
    const char* what;
    LocalTime before;  // the look that set it
    LocalTime now;     // the resume or clock change
    const char* calls;
  };
  const Row rows[] = {
      {"woken by it", At(2027, 1, 1, 23, 0, 0), At(2027, 1, 2, 2, 29, 3), "set 2027-01-03 02:29:00"},
      {"slept through the daily time", At(2027, 1, 1, 23, 0, 0), At(2027, 1, 2, 7, 0, 0), "set 2027-01-03 02:29:00"},
      {"resumed before it", At(2027, 1, 1, 23, 0, 0), At(2027, 1, 2, 1, 0, 0), "set 2027-01-02 02:29:00"},
      {"slept two days", At(2027, 1, 1, 23, 0, 0), At(2027, 1, 4, 1, 0, 0), "set 2027-01-04 02:29:00"},
      // After today's run the clock is set back before it: woken today again (the schedule itself
      // never runs a day twice).
      {"clock set back", At(2027, 1, 2, 2, 31, 0), At(2027, 1, 2, 1, 0, 0), "set 2027-01-02 02:29:00"},
      {"clock set forward past it", At(2027, 1, 2, 1, 0, 0), At(2027, 1, 2, 4, 0, 0), "set 2027-01-03 02:29:00"},
  };
  for (const Row& row : rows) {
    DailyWake fresh(timer, events);
    fresh.SetWanted(true);
    fresh.Update(row.before, true, 2, 30);
    timer.calls.clear();
    fresh.Update(row.now, true, 2, 30, Force::Yes);
    EXPECT_EQ(row.calls, Calls()) << row.what;
  }
}

TEST_F(Wake, AComputerThatCannotBeWokenIsReportedOnce) {
  timer.result = WakeTimer::Result::SetWithoutResume;
  timer.error = 50;
  wake.Update(At(2027, 1, 2, 1, 0, 0), true, 2, 30);
  wake.Update(At(2027, 1, 2, 2, 30, 10), true, 2, 30);
  EXPECT_EQ("set 2027-01-02 02:29:00|set 2027-01-03 02:29:00", Calls());
  EXPECT_TRUE(wake.Armed().set) << "the timer is there, only without resume";
  ASSERT_EQ(1u, events.written.size());
  EXPECT_EQ(1500u, events.written[0].id);
  EXPECT_EQ(backup::EventLevel::Warning, events.written[0].level);
  EXPECT_EQ("2027-01-02 02:29:00|02:30|50", Joined(events.written[0].strings));
}

TEST_F(Wake, ARefusedTimerIsReportedOnceAndTriedAgain) {
  timer.result = WakeTimer::Result::Refused;
  timer.error = 6;
  wake.Update(At(2027, 1, 2, 1, 0, 0), true, 0, 0);
  EXPECT_FALSE(wake.Armed().set);
  wake.Update(At(2027, 1, 2, 1, 1, 0), true, 0, 0);
  EXPECT_EQ("set 2027-01-02 23:59:00|set 2027-01-02 23:59:00", Calls());
  ASSERT_EQ(1u, events.written.size());
  EXPECT_EQ(1501u, events.written[0].id);
  EXPECT_EQ(backup::EventLevel::Warning, events.written[0].level);
  EXPECT_EQ("2027-01-02 23:59:00|00:00|6", Joined(events.written[0].strings));
  // Taken at last: nothing more is reported, and switching off cancels it.
  timer.result = WakeTimer::Result::Set;
  wake.Update(At(2027, 1, 2, 1, 2, 0), true, 0, 0);
  wake.Update(At(2027, 1, 2, 1, 3, 0), false, 0, 0);
  EXPECT_EQ("set 2027-01-02 23:59:00|cancel", Calls());
  EXPECT_EQ(1u, events.written.size());
}

// Set, then refused when set again after a resume: tried again at the next look, however near the
// moment it held; the one it held before is cancelled once no wake is wanted.
TEST_F(Wake, ARefusedSetAfterAResumeIsTriedAgain) {
  wake.Update(At(2027, 1, 1, 23, 0, 0), true, 2, 30);
  EXPECT_EQ("set 2027-01-02 02:29:00", Calls());
  timer.result = WakeTimer::Result::Refused;
  timer.error = 87;
  wake.Update(At(2027, 1, 2, 1, 0, 0), true, 2, 30, DailyWake::Force::Yes);
  EXPECT_FALSE(wake.Armed().set);
  wake.Update(At(2027, 1, 2, 1, 1, 0), true, 2, 30);
  timer.result = WakeTimer::Result::Set;
  wake.Update(At(2027, 1, 2, 1, 2, 0), true, 2, 30);
  EXPECT_EQ("set 2027-01-02 02:29:00|set 2027-01-02 02:29:00|set 2027-01-02 02:29:00", Calls());
  EXPECT_TRUE(wake.Armed().set);
  ASSERT_EQ(1u, events.written.size());
  EXPECT_EQ(1501u, events.written[0].id);
  EXPECT_EQ("2027-01-02 02:29:00|02:30|87", Joined(events.written[0].strings));

  // Refused again after a resume, then switched off, or the program ends: nothing is left set.
  for (const bool ends : {false, true}) {
    timer.result = WakeTimer::Result::Refused;
    wake.Update(At(2027, 1, 2, 1, 3, 0), true, 2, 30, DailyWake::Force::Yes);
    timer.calls.clear();
    if (ends) {
      wake.Stop();
    } else {
      wake.Update(At(2027, 1, 2, 1, 4, 0), false, 2, 30);
    }
    EXPECT_EQ("cancel", Calls()) << (ends ? "the end" : "switched off");
    timer.result = WakeTimer::Result::Set;
    wake.Update(At(2027, 1, 2, 1, 5, 0), true, 2, 30);
    timer.calls.clear();
  }
}

TEST_F(Wake, KeepsTheComputerAwakeOnlyWhileARunGoesAndTheWakeIsWanted) {
  wake.RunsGoing(true);
  wake.RunsGoing(true);
  wake.RunsGoing(false);
  wake.RunsGoing(false);
  EXPECT_EQ((std::vector<std::string>{"on", "off"}), timer.awake);
  timer.awake.clear();
  // Not wanted: never; wanted while one goes: at once; no longer wanted: let go.
  wake.SetWanted(false);
  wake.RunsGoing(true);
  EXPECT_TRUE(timer.awake.empty());
  wake.SetWanted(true);
  wake.SetWanted(false);
  wake.SetWanted(true);
  // The program ends under a run.
  wake.Stop();
  EXPECT_EQ((std::vector<std::string>{"on", "off", "on", "off"}), timer.awake);
}

}  // namespace
}  // namespace backup_test
