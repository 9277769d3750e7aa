#include "backup/wake.h"

#include <gtest/gtest.h>

#include "fakes.h"

#include <string>
#include <vector>

namespace backup_test {
namespace {

using backup::DailyWake;
using backup::WakeMoment;
using backup::WakeTimer;

std::string Shown(const LocalTime& t) { return backup::EventTime(t); }

// The wake's moment itself, a minute before the next daily time, is in the one table of the
// daily minute (daily_minute_test.cpp).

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
