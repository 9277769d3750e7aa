#include "backup/runs.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace backup_test {
namespace {

using backup::Outcome;
using backup::RunKind;
using backup::SkipReason;

class RunsTest : public ::testing::Test {
 protected:
  FakeLauncher launcher;
  FakeClock clock;
  FakeReporter reporter;
  // Declared after the three fakes because members are initialised in declaration order. Tests
  // change the fakes later and Runs sees the change.
  backup::Runs runs{launcher, clock, reporter};

  const LocalTime day1 = At(2026, 12, 19, 2, 30, 0);
  const LocalTime day2 = At(2026, 12, 20, 2, 30, 0);

  // Needs at least one record: back() on an empty container is undefined.
  const backup::RunRecord& Last() const { return reporter.records.back(); }
};

const backup::RunRecord& Last(const FakeReporter& reporter) { return reporter.records.back(); }

// The tip as the tray shows it: the last daily record's.
std::string Tip(const FakeReporter& reporter) {
  for (std::size_t i = reporter.records.size(); i-- > 0;) {
    if (reporter.records[i].kind == RunKind::Daily) return backup::TipText(reporter.records[i]);
  }
  return backup::IdleTip;
}

std::size_t CountOf(const FakeReporter& reporter, Outcome outcome) {
  std::size_t n = 0;
  for (const backup::RunRecord& r : reporter.records) n += r.outcome == outcome ? 1 : 0;
  return n;
}

// What still goes from 02:30:00 on 2026-12-19 and never ends.
enum class Holder {
  OwnRun,
  OwnLeftover,
  OwnLeftoverWithoutObject,
  OwnLeftoverUnfollowed,
  ElsewhereSeenAtTick,
  ElsewhereSeenAtMinute
};

struct HolderCase {
  const char* name;
  Holder holder;
  SkipReason reason;       // of a minute skipped because of it
  std::size_t ownStarts;  // daily runs of ours it took (started before the minutes below)
  std::size_t skips;      // minutes skipped in all: 08:29:59, and 02:30:00 where a minute saw it first
  bool objectHeld;        // the later runs start without the object
};

const HolderCase kHolders[] = {
    {"our daily run, its interpreter still going", Holder::OwnRun, SkipReason::PreviousRunGoing, 1, 1, true},
    {"a process our daily run left, holding the object", Holder::OwnLeftover, SkipReason::PreviousRunGoing, 1, 1,
     true},
    {"a process our daily run left, without the object (Wine's start)", Holder::OwnLeftoverWithoutObject,
     SkipReason::PreviousRunGoing, 1, 1, false},
    {"a process our daily run left, holding the object, the interpreter alone followed (Windows XP to 7)",
     Holder::OwnLeftoverUnfollowed, SkipReason::PreviousRunGoing, 1, 1, true},
    {"another holder, first seen by a minute's look", Holder::ElsewhereSeenAtTick, SkipReason::HeldElsewhere, 0, 1,
     true},
    {"another holder, first seen by a daily minute", Holder::ElsewhereSeenAtMinute, SkipReason::HeldElsewhere, 0, 2,
     true},
};

// The holder begins at 02:30:00 on 2026-12-19.
void Begin(Holder holder, backup::Runs& runs, FakeLauncher& launcher, FakeClock& clock) {
  const LocalTime from = At(2026, 12, 19, 2, 30, 0);
  switch (holder) {
    case Holder::OwnRun:
      runs.StartDaily(from, from);
      launcher.going = {1};
      break;
    case Holder::OwnLeftover:
      runs.StartDaily(from, from);
      launcher.going = {1};
      clock.Set(At(2026, 12, 19, 2, 40, 0));
      runs.Ended(1, 0, 600, 5150);
      break;
    case Holder::OwnLeftoverWithoutObject:
      runs.StartDaily(from, from);
      launcher.going = {1};
      launcher.holding.clear();
      clock.Set(At(2026, 12, 19, 2, 40, 0));
      runs.Ended(1, 0, 600, 5150);
      break;
    case Holder::OwnLeftoverUnfollowed:
      // Where the system keeps the interpreter out of a job of its own, its end is the run's:
      // what it left still holds the object it inherited, unseen by the launcher.
      runs.StartDaily(from, from);
      clock.Set(At(2026, 12, 19, 2, 40, 0));
      launcher.heldElsewhere = true;
      runs.Ended(1, 0, 600);
      break;
    case Holder::ElsewhereSeenAtTick:
      launcher.heldElsewhere = true;
      runs.Tick(from);
      break;
    case Holder::ElsewhereSeenAtMinute:
      launcher.heldElsewhere = true;
      runs.StartDaily(from, from);
      break;
  }
}

TEST(RunsHolders, AnEarlierRunOrHolderThatNeverEndsCostsOnlyTheFirstSixHoursEveryDay) {
  // Each holder with the minutes looked at between the days, and with none (the workstation
  // asleep from each start to the next day's minute).
  for (const HolderCase& c : kHolders) {
    for (const bool lookInBetween : {true, false}) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(lookInBetween ? "minutes looked at" : "asleep in between");
      FakeLauncher launcher;
      FakeClock clock;
      FakeReporter reporter;
      backup::Runs runs(launcher, clock, reporter);
      Begin(c.holder, runs, launcher, clock);
      ASSERT_EQ(c.ownStarts, launcher.started.size());
      runs.Tick(At(2026, 12, 19, 5, 0, 0));
      // The daily time changed to 08:29, then to 08:30: within 6 h of 02:30:00 it waits.
      runs.StartDaily(At(2026, 12, 19, 8, 29, 0), At(2026, 12, 19, 8, 29, 59));
      EXPECT_EQ(Outcome::Skipped, reporter.records.back().outcome);
      EXPECT_EQ(c.reason, reporter.records.back().skip);
      EXPECT_EQ(c.ownStarts, launcher.started.size());
      // From 6 h on, each day's minute starts (the next day too, and the day after).
      const LocalTime days[] = {At(2026, 12, 19, 8, 30, 0), At(2026, 12, 20, 8, 30, 0), At(2026, 12, 21, 8, 30, 0)};
      for (const LocalTime& day : days) {
        SCOPED_TRACE(day.day);
        runs.StartDaily(day, day);
        ASSERT_EQ(Outcome::Running, reporter.records.back().outcome);
        EXPECT_TRUE(reporter.records.back().lockOverridden);
        // Started without the object where it is held, with it where it is free.
        EXPECT_EQ(!c.objectHeld, launcher.started.back().machineWide);
        if (!c.objectHeld) launcher.holding.clear();  // nor do these runs hold it long
        EXPECT_EQ("lock-overridden", backup::EventFor(reporter.records.back()).strings[10]);
        EXPECT_NE(std::string::npos, Tip(reporter).find("之前的仍未结束")) << Tip(reporter);
        // The started run ends within the hour; then the hours to the next day, looked at or slept.
        clock.Set(FromSeconds(ToSeconds(day) + 1800));
        runs.Ended(launcher.nextRun - 1, 0, 1800);
        for (int hour = 1; lookInBetween && hour < 24; ++hour) runs.Tick(FromSeconds(ToSeconds(day) + hour * 3600));
      }
      EXPECT_EQ(c.ownStarts + 3, launcher.started.size());
      EXPECT_EQ(c.skips, CountOf(reporter, Outcome::Skipped));
    }
  }
}

TEST(RunsHolders, AfterTheClockIsSetBackADayTheHoursAlreadyWaitedStayWaited) {
  for (const HolderCase& c : kHolders) {
    SCOPED_TRACE(c.name);
    FakeLauncher launcher;
    FakeClock clock;
    FakeReporter reporter;
    FakeStore store;
    backup::Runs runs(launcher, clock, reporter, &store);
    Begin(c.holder, runs, launcher, clock);
    // An hour and a half on, at 04:00:00, the clock is set back a day: the minutes go on from
    // 04:00:00 on the 18th, the earlier thing four and a half hours short of its 6 h.
    runs.Tick(At(2026, 12, 19, 4, 0, 0));
    for (int hour = 4; hour <= 8; ++hour) runs.Tick(At(2026, 12, 18, hour, 0, 0));
    EXPECT_EQ(c.objectHeld ? "2026-12-18 02:30:00" : "", store.heldSince);
    runs.StartDaily(At(2026, 12, 18, 8, 29, 0), At(2026, 12, 18, 8, 29, 59));
    EXPECT_EQ(Outcome::Skipped, Last(reporter).outcome);
    EXPECT_EQ(c.reason, Last(reporter).skip);
    EXPECT_EQ(c.ownStarts, launcher.started.size());
    runs.StartDaily(At(2026, 12, 18, 8, 30, 0), At(2026, 12, 18, 8, 30, 0));
    ASSERT_EQ(Outcome::Running, Last(reporter).outcome);
    EXPECT_TRUE(Last(reporter).lockOverridden);
  }
  // Set back a day late in the day, at 22:00:00: the next day's minute comes 24 h after the start.
  for (const HolderCase& c : kHolders) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE("set back at 22:00:00");
    FakeLauncher launcher;
    FakeClock clock;
    FakeReporter reporter;
    backup::Runs runs(launcher, clock, reporter);
    Begin(c.holder, runs, launcher, clock);
    runs.Tick(At(2026, 12, 19, 22, 0, 0));
    runs.Tick(At(2026, 12, 18, 22, 0, 0));
    runs.StartDaily(At(2026, 12, 19, 2, 30, 0), At(2026, 12, 19, 2, 30, 0));
    ASSERT_EQ(Outcome::Running, Last(reporter).outcome);
    EXPECT_TRUE(Last(reporter).lockOverridden);
  }
}

struct AfterOverrideMinute {
  LocalTime at;  // the daily time moved to this minute, read at this second
  bool started;
  SkipReason reason;  // of a skip
};

struct AfterOverrideCase {
  const char* name;
  bool ourRunGoes;     // the overridden 02:30 run still goes, else it ended at 02:35
  bool anotherHolder;  // the holder let go at 03:00 and another program took the object at 03:30
  std::vector<AfterOverrideMinute> minutes;
};

const AfterOverrideCase kAfterOverride[] = {
    {"our run ended at 02:35, the time moved to 04:00", false, false,
     {{At(2026, 12, 19, 4, 0, 0), true, SkipReason::None}}},
    {"our run still going", true, false,
     {{At(2026, 12, 19, 4, 0, 0), false, SkipReason::PreviousRunGoing},
      {At(2026, 12, 19, 8, 29, 59), false, SkipReason::PreviousRunGoing},
      {At(2026, 12, 19, 8, 30, 0), true, SkipReason::None}}},
    {"our run ended, the holder gone at 03:00 and another one there at 03:30", false, true,
     {{At(2026, 12, 19, 4, 0, 0), false, SkipReason::HeldElsewhere},
      {At(2026, 12, 19, 9, 29, 59), false, SkipReason::HeldElsewhere},
      {At(2026, 12, 19, 9, 30, 0), true, SkipReason::None}}},
};

TEST(RunsHolders, AfterAnOverrideAForeignHolderIsWaitedForFromItsOwnFirstSight) {
  for (const AfterOverrideCase& c : kAfterOverride) {
    SCOPED_TRACE(c.name);
    FakeLauncher launcher;
    FakeClock clock;
    FakeReporter reporter;
    backup::Runs runs(launcher, clock, reporter);
    // Another program holds the object from 01:30:00 the day before, 25 h before our 02:30 run.
    launcher.heldElsewhere = true;
    runs.Tick(At(2026, 12, 18, 1, 30, 0));
    const LocalTime minute = At(2026, 12, 19, 2, 30, 0);
    runs.StartDaily(minute, minute);
    ASSERT_EQ(Outcome::Running, Last(reporter).outcome);
    ASSERT_TRUE(Last(reporter).lockOverridden);
    if (c.ourRunGoes) {
      launcher.going = {1};
    } else {
      clock.Set(At(2026, 12, 19, 2, 35, 0));
      runs.Ended(1, 0, 300);
    }
    if (c.anotherHolder) {
      launcher.heldElsewhere = false;
      runs.Tick(At(2026, 12, 19, 3, 0, 0));
      launcher.heldElsewhere = true;
      runs.Tick(At(2026, 12, 19, 3, 30, 0));
    }
    for (const AfterOverrideMinute& m : c.minutes) {
      SCOPED_TRACE(Second(m.at));
      const std::size_t startsBefore = launcher.started.size();
      LocalTime scheduled = m.at;
      scheduled.second = 0;
      runs.StartDaily(scheduled, m.at);
      if (m.started) {
        ASSERT_EQ(Outcome::Running, Last(reporter).outcome) << static_cast<int>(Last(reporter).skip);
        EXPECT_TRUE(Last(reporter).lockOverridden);
        EXPECT_FALSE(launcher.started.back().machineWide);
        EXPECT_EQ(startsBefore + 1, launcher.started.size());
      } else {
        EXPECT_EQ(Outcome::Skipped, Last(reporter).outcome);
        EXPECT_EQ(m.reason == SkipReason::HeldElsewhere ? "other-session" : "previous-run",
                  backup::EventFor(Last(reporter)).strings[10]);
        EXPECT_EQ(startsBefore, launcher.started.size());
      }
    }
  }
}

struct HeldSinceReading {
  const char* stored;
  LocalTime firstLook;
  bool held;           // the object held at the first look
  bool started;        // the 12:00:00 minute
  const char* storedAfter;
};

// The stored moment read at the first look, the object held (but in the last row) and the daily
// minute at 12:00:00: what counts is a moment that has come, of the one form.
const HeldSinceReading kHeldSinceReadings[] = {
    {"2026-12-18 12:00:00", At(2026, 12, 19, 8, 0, 0), true, true, "2026-12-18 12:00:00"},
    {"2026-12-19 06:00:00", At(2026, 12, 19, 6, 0, 1), true, true, "2026-12-19 06:00:00"},
    {"2026-12-19 06:00:01", At(2026, 12, 19, 6, 0, 1), true, false, "2026-12-19 06:00:01"},
    // Not come yet at the look: none, counted from the look.
    {"2026-12-19 06:00:01", At(2026, 12, 19, 6, 0, 0), true, true, "2026-12-19 06:00:00"},
    {"2099-01-01 00:00:00", At(2026, 12, 19, 8, 0, 0), true, false, "2026-12-19 08:00:00"},
    {"2026-12-18 12:00", At(2026, 12, 19, 8, 0, 0), true, false, "2026-12-19 08:00:00"},
    {"", At(2026, 12, 19, 8, 0, 0), true, false, "2026-12-19 08:00:00"},
    // Free at the first look: forgotten, and the minute takes the object as usual.
    {"2026-12-18 12:00:00", At(2026, 12, 19, 8, 0, 0), false, true, ""},
};

TEST(RunsHolders, TheStoredMomentTheObjectWasFirstSeenHeldCountsOnlyOnceItHasCome) {
  for (const HeldSinceReading& c : kHeldSinceReadings) {
    SCOPED_TRACE(std::string("stored \"") + c.stored + "\", first look " + Second(c.firstLook));
    FakeLauncher launcher;
    FakeClock clock;
    FakeReporter reporter;
    FakeStore store;
    store.heldSince = c.stored;
    launcher.heldElsewhere = c.held;
    backup::Runs runs(launcher, clock, reporter, &store);
    runs.Tick(c.firstLook);
    const LocalTime minute = At(2026, 12, 19, 12, 0, 0);
    runs.StartDaily(minute, minute);
    EXPECT_EQ(c.started ? Outcome::Running : Outcome::Skipped, Last(reporter).outcome);
    EXPECT_EQ(c.started && c.held, Last(reporter).lockOverridden);
    if (!c.held) {
      // The minute's own run has taken the object since.
      ASSERT_EQ(1u, launcher.started.size());
      EXPECT_TRUE(launcher.started[0].machineWide);
      EXPECT_EQ("2026-12-19 12:00:00", store.heldSince);
      launcher.holding.clear();
      runs.Tick(At(2026, 12, 19, 12, 1, 0));
    }
    EXPECT_EQ(c.storedAfter, store.heldSince);
  }
}

TEST(HeldSinceText, ReadsAndWritesBackItsOneFormOnly) {
  for (const char* text : {"2026-12-19 02:30:00", "2028-02-29 23:59:59", "1970-01-01 00:00:00"}) {
    LocalTime since;
    ASSERT_TRUE(backup::ParseHeldSince(text, since)) << text;
    EXPECT_EQ(std::string(text), backup::FormatHeldSince(since));
  }
  LocalTime since;
  ASSERT_TRUE(backup::ParseHeldSince("2026-12-19 02:30:59", since));
  EXPECT_EQ("2026-12-19 02:30:59", Second(since));
  const char* const foreign[] = {
      "",
      "2026-12-19 02:30",      // LastDaily's minute
      "2026-12-19 02:30:0",
      "2026-12-19 02:30:60",
      "2026-12-19 24:00:00",
      "2026-02-29 02:30:00",   // not a leap year
      "1969-12-31 23:59:59",
      "2026-12-19T02:30:00",
      " 2026-12-19 02:30:00",
      "2026-12-19 02:30:00 ",
      "2026-12-19 02:30:00\r\n",
      "2026-12-19 02:30.00",
      "2026-12-19 02:30:+1",
  };
  for (const char* text : foreign) EXPECT_FALSE(backup::ParseHeldSince(text, since)) << text;
}

TEST_F(RunsTest, AScriptThatLeavesAProcessEveryNightStillBacksUpEveryDay) {
  // autoexpdata.cmd ends with `start "" /b agent.exe`: each run's interpreter ends at 02:40 with
  // exit code 0, its agent goes on for good (the first one holding the machine-wide object).
  for (int day = 19; day <= 23; ++day) {
    SCOPED_TRACE(day);
    const LocalTime minute = At(2026, 12, day, 2, 30, 0);
    runs.StartDaily(minute, minute);
    ASSERT_EQ(static_cast<std::size_t>(day - 18), launcher.started.size());
    EXPECT_EQ(Outcome::Running, Last().outcome);
    EXPECT_EQ(day > 19, Last().lockOverridden);
    const std::uint32_t run = launcher.nextRun - 1;
    launcher.going.push_back(run);
    clock.Set(At(2026, 12, day, 2, 40, 0));
    runs.Ended(run, 0, 600, 5000 + run);
    EXPECT_EQ(Outcome::Succeeded, Last().outcome);
    EXPECT_EQ("left-running " + std::to_string(5000 + run), backup::EventFor(Last()).strings[10]);
    EXPECT_EQ(std::string::npos, Tip(reporter).find("正在运行")) << Tip(reporter);
    // What it left is no run going: no stuck report, at any minute of the day.
    for (int minutes = 11; minutes < 24 * 60; minutes += 10) runs.Tick(FromSeconds(ToSeconds(minute) + minutes * 60));
    EXPECT_EQ(0u, CountOf(reporter, Outcome::PossiblyStuck));
    EXPECT_EQ(0u, CountOf(reporter, Outcome::Skipped));
    EXPECT_EQ(0u, runs.Following());
  }
  // Once the agents have gone, the object is free again: the next run takes it, as usual.
  launcher.going.clear();
  runs.Tick(At(2026, 12, 24, 2, 0, 0));
  runs.StartDaily(At(2026, 12, 24, 2, 30, 0), At(2026, 12, 24, 2, 30, 0));
  EXPECT_TRUE(launcher.started.back().machineWide);
  EXPECT_FALSE(Last().lockOverridden);
}

TEST_F(RunsTest, ALeftoverSeenAfterItsRunCountsFromThatRunsStartNotFromTheOverride) {
  // The leftover of the 02:30 run holds the object; a catch-up at 05:00 waits, the next day starts.
  runs.StartDaily(day1, day1);
  launcher.going = {1};
  clock.Set(At(2026, 12, 19, 2, 40, 0));
  runs.Ended(1, 0, 600, 5150);
  runs.StartDaily(day1, At(2026, 12, 19, 5, 0, 0), backup::Trigger::CatchUp);
  EXPECT_EQ(Outcome::Skipped, Last().outcome);
  EXPECT_EQ(SkipReason::PreviousRunGoing, Last().skip);
  runs.StartDaily(day2, day2);
  EXPECT_EQ(Outcome::Running, Last().outcome);
  // Two daily runs never start within 6 h of each other, even after an override.
  clock.Set(At(2026, 12, 20, 2, 35, 0));
  runs.Ended(2, 0, 300);
  runs.StartDaily(day2, At(2026, 12, 20, 8, 29, 59), backup::Trigger::CatchUp);
  EXPECT_EQ(Outcome::Skipped, Last().outcome);
  EXPECT_EQ(2u, launcher.started.size());
}

struct EndsCase {
  const char* name;
  std::uint32_t buttonExit;
  std::uint32_t dailyExit;
  bool buttonEndsFirst;
};

const EndsCase kEnds[] = {
    {"both succeed, the button's first", 0, 0, true},
    {"the daily run fails after the button's", 0, 9009, true},
    {"the button's fails, the daily succeeds", 3, 0, true},
    {"the daily run ends first", 1, 3, false},
};

TEST(RunsEnds, AButtonRunStartedBeforeADailyRunAndEndingEitherWayIsReportedWithIt) {
  for (const EndsCase& c : kEnds) {
    SCOPED_TRACE(c.name);
    FakeLauncher launcher;
    FakeClock clock;
    FakeReporter reporter;
    backup::Runs runs(launcher, clock, reporter);
    clock.Set(At(2026, 12, 19, 2, 29, 10));
    runs.StartButton();  // run 1, still going at the daily minute: no reason to wait
    launcher.going = {1};
    runs.StartDaily(At(2026, 12, 19, 2, 30, 0), At(2026, 12, 19, 2, 30, 0));  // run 2
    ASSERT_EQ(2u, launcher.started.size());
    EXPECT_FALSE(reporter.records.back().lockOverridden);
    launcher.going = {1, 2};
    EXPECT_NE(std::string::npos, Tip(reporter).find("正在运行"));
    const std::uint32_t first = c.buttonEndsFirst ? 1 : 2;
    const std::uint32_t second = c.buttonEndsFirst ? 2 : 1;
    clock.Set(At(2026, 12, 19, 2, 35, 0));
    launcher.going = {second};
    runs.Ended(first, first == 1 ? c.buttonExit : c.dailyExit, 300);
    clock.Set(At(2026, 12, 19, 2, 50, 0));
    launcher.going.clear();
    runs.Ended(second, second == 1 ? c.buttonExit : c.dailyExit, 1200);
    runs.Tick(At(2026, 12, 19, 2, 51, 0));
    int buttonEnds = 0;
    int dailyEnds = 0;
    for (const backup::RunRecord& r : reporter.records) {
      const std::uint32_t id = backup::EventFor(r).id;
      if (id != 1100 && id != 1101) continue;
      (r.kind == RunKind::Button ? buttonEnds : dailyEnds) += 1;
      EXPECT_EQ((r.kind == RunKind::Button ? c.buttonExit : c.dailyExit) == 0 ? 1100u : 1101u, id);
    }
    EXPECT_EQ(1, buttonEnds);
    EXPECT_EQ(1, dailyEnds);
    EXPECT_EQ(std::string::npos, Tip(reporter).find("正在运行")) << Tip(reporter);
    EXPECT_EQ(0u, runs.Following());
  }
}

TEST_F(RunsTest, AnOverriddenRunSaysSoOnItsStartOnlyAndItsOtherEventsKeepTheirOwnWords) {
  launcher.heldElsewhere = true;
  runs.Tick(At(2026, 12, 19, 2, 30, 0));
  const LocalTime minute = At(2026, 12, 19, 8, 30, 0);
  runs.StartDaily(minute, minute);
  const backup::Event start = backup::EventFor(Last());
  EXPECT_EQ(1001u, start.id);
  EXPECT_EQ("lock-overridden", start.strings[10]);
  launcher.going = {1};
  runs.Tick(At(2026, 12, 19, 14, 30, 0));
  const backup::Event stuck = backup::EventFor(Last());
  EXPECT_EQ(1201u, stuck.id);
  EXPECT_EQ("-", stuck.strings[10]);
  launcher.going.clear();
  clock.Set(At(2026, 12, 19, 15, 0, 0));
  runs.Ended(1, 9009, 23400);
  const backup::Event failed = backup::EventFor(Last());
  EXPECT_EQ(1101u, failed.id);
  EXPECT_EQ(backup::ExitCodeNameEnglish(9009), failed.strings[10]);
  EXPECT_NE("-", failed.strings[10]);
  // A second overridden run that succeeds: 1100 keeps "-".
  runs.StartDaily(At(2026, 12, 20, 8, 30, 0), At(2026, 12, 20, 8, 30, 0));
  EXPECT_TRUE(Last().lockOverridden);
  clock.Set(At(2026, 12, 20, 8, 40, 0));
  runs.Ended(2, 0, 600);
  EXPECT_EQ(1100u, backup::EventFor(Last()).id);
  EXPECT_EQ("-", backup::EventFor(Last()).strings[10]);
}

TEST_F(RunsTest, ADailyRunIsFollowedFromItsStartToItsEnd) {
  runs.StartDaily(day1, day1);
  ASSERT_EQ(1u, launcher.started.size());
  EXPECT_EQ("cmd.exe /c autoexpdata.cmd", launcher.started[0].commandLine);
  EXPECT_EQ(ShowMode::Hidden, launcher.started[0].mode);
  EXPECT_TRUE(launcher.started[0].machineWide);
  EXPECT_EQ(Outcome::Running, Last().outcome);
  EXPECT_EQ(1001u, Last().processId);

  // The end time in the record comes from the clock, so the clock moves first. 02:30 to 02:41
  // matches the 660 seconds passed below.
  clock.Set(At(2026, 12, 19, 2, 41, 0));
  runs.Ended(1, 3, 660);
  EXPECT_EQ(Outcome::Failed, Last().outcome);
  EXPECT_EQ(3u, Last().exitCode);
  EXPECT_EQ(660, Last().seconds);
  EXPECT_EQ(41, Last().ended.minute);
  EXPECT_EQ(0u, runs.Following());
  // An end reported twice, or for a run never started, changes nothing.
  runs.Ended(1, 0, 1);
  runs.Ended(42, 0, 1);
  EXPECT_EQ(2u, reporter.records.size());
}

TEST_F(RunsTest, TheButtonAlwaysStartsAndNeedsNoMachineWideObject) {
  launcher.heldElsewhere = true;
  // Run 1 counts as still going, which would hold back a daily start, yet both button presses
  // start.
  launcher.going = {1};
  runs.StartDaily(day1, day1);  // held elsewhere: skipped
  runs.StartButton();
  runs.StartButton();
  ASSERT_EQ(2u, launcher.started.size());
  EXPECT_EQ("cmd.exe /c expdata.cmd", launcher.started[0].commandLine);
  EXPECT_EQ(ShowMode::Normal, launcher.started[0].mode);
  EXPECT_FALSE(launcher.started[0].machineWide);
  EXPECT_EQ(RunKind::Button, Last().kind);
}

TEST_F(RunsTest, ADailyMinuteWhileThePreviousRunIsGoingIsSkipped) {
  runs.StartDaily(day1, day1);
  launcher.going = {1};
  // A daily minute within 6 h of its start (the time changed to 08:29).
  runs.StartDaily(At(2026, 12, 19, 8, 29, 0), At(2026, 12, 19, 8, 29, 59));
  EXPECT_EQ(1u, launcher.started.size());
  EXPECT_EQ(Outcome::Skipped, Last().outcome);
  EXPECT_EQ(SkipReason::PreviousRunGoing, Last().skip);
  EXPECT_EQ(8, Last().scheduled.hour);
  // Once it has ended (its processes too), the next minute starts as usual, with the object.
  launcher.going.clear();
  runs.StartDaily(At(2026, 12, 21, 2, 30, 0), At(2026, 12, 21, 2, 30, 0));
  ASSERT_EQ(2u, launcher.started.size());
  EXPECT_TRUE(launcher.started[1].machineWide);
  EXPECT_FALSE(Last().lockOverridden);
}

TEST_F(RunsTest, AnObjectHeldWithoutABreakIsWaitedForOnlyUntilTheStuckThreshold) {
  launcher.heldElsewhere = true;
  runs.StartDaily(day1, day1);
  EXPECT_EQ(SkipReason::HeldElsewhere, Last().skip);
  // Still held at every minute's look, and a little before the threshold: skipped again.
  runs.Tick(At(2026, 12, 19, 3, 0, 0));
  const LocalTime early = At(2026, 12, 19, 7, 30, 0);
  runs.StartDaily(early, early);
  EXPECT_EQ(Outcome::Skipped, Last().outcome);
  EXPECT_TRUE(launcher.started.empty());
  runs.Tick(At(2026, 12, 19, 23, 0, 0));
  // The next day, still held: the holder cannot stop the backups for ever.
  runs.StartDaily(day2, day2);
  ASSERT_EQ(1u, launcher.started.size());
  EXPECT_FALSE(launcher.started[0].machineWide);
  EXPECT_EQ(Outcome::Running, Last().outcome);
  EXPECT_TRUE(Last().lockOverridden);
  EXPECT_EQ("lock-overridden", backup::EventFor(Last()).strings[10]);
}

TEST_F(RunsTest, AnotherSessionsRunThatEndedInBetweenIsWaitedForAgain) {
  // Two sessions at one minute, day after day: the other one's run holds the object each night
  // and ends in between, so this session's minute is skipped every time and never starts beside it.
  launcher.heldElsewhere = true;
  runs.StartDaily(day1, day1);
  launcher.heldElsewhere = false;
  // Finding the object free at this one look starts the wait afresh. day2 comes 24 hours after the
  // first skip, the same distance at which the test above overrides the holder.
  runs.Tick(At(2026, 12, 19, 3, 31, 0));
  launcher.heldElsewhere = true;
  runs.StartDaily(day2, day2);
  EXPECT_TRUE(launcher.started.empty());
  EXPECT_EQ(Outcome::Skipped, Last().outcome);
  EXPECT_EQ(SkipReason::HeldElsewhere, Last().skip);
}

TEST_F(RunsTest, AMissingScriptOrARefusedStartStartsNothingAndIsReported) {
  launcher.scriptMissing = true;
  runs.StartDaily(day1, day1);
  EXPECT_EQ(Outcome::ScriptNotFound, Last().outcome);
  runs.StartButton();
  EXPECT_EQ(Outcome::ScriptNotFound, Last().outcome);
  EXPECT_EQ(RunKind::Button, Last().kind);
  launcher.scriptMissing = false;
  launcher.refuseWith = 5;
  runs.StartDaily(day2, day2);
  EXPECT_EQ(Outcome::NotStarted, Last().outcome);
  EXPECT_EQ(5u, Last().windowsError);
  // None of the three failed starts leaves a run being followed.
  EXPECT_EQ(0u, runs.Following());
}

TEST_F(RunsTest, AWorkingFolderThatCannotBeReadStartsNothingAndIsReportedWithItsPathAndError) {
  launcher.folderUnreadable = 5;
  runs.StartDaily(day1, day1);
  EXPECT_EQ(Outcome::FolderUnreadable, Last().outcome);
  EXPECT_EQ(5u, Last().windowsError);
  EXPECT_EQ("D:\\veldrane", Last().folder);
  runs.StartButton();
  EXPECT_EQ(Outcome::FolderUnreadable, Last().outcome);
  EXPECT_EQ(RunKind::Button, Last().kind);
  EXPECT_TRUE(launcher.started.empty());
  EXPECT_EQ(0u, runs.Following());
}

TEST_F(RunsTest, ADailyRunStillGoingAfterTheThresholdIsReportedOnceAndNeverEnded) {
  runs.StartDaily(day1, day1);
  launcher.going = {1};
  runs.Tick(At(2026, 12, 19, 8, 29, 59));
  EXPECT_EQ(1u, reporter.records.size());
  runs.Tick(At(2026, 12, 19, 8, 30, 0));
  ASSERT_EQ(2u, reporter.records.size());
  EXPECT_EQ(Outcome::PossiblyStuck, Last().outcome);
  EXPECT_EQ(21600, Last().seconds);
  EXPECT_EQ(1201u, backup::EventFor(Last()).id);
  EXPECT_EQ("21600", backup::EventFor(Last()).strings[8]);
  runs.Tick(At(2026, 12, 19, 11, 30, 0));
  EXPECT_EQ(2u, reporter.records.size());
  // Its end is still reported when it comes.
  runs.Ended(1, 0, 30000);
  EXPECT_EQ(Outcome::Succeeded, Last().outcome);
}

TEST_F(RunsTest, AButtonRunIsNeverCalledStuck) {
  runs.StartButton();
  runs.Tick(At(2027, 3, 16, 9, 0, 0));
  EXPECT_EQ(1u, reporter.records.size());
}

TEST_F(RunsTest, AMissedDayIsReportedAsGiven) {
  runs.Missed(day1, day2, true);
  EXPECT_EQ(Outcome::Missed, Last().outcome);
  EXPECT_TRUE(Last().catchUpPlanned);
  // The catch-up start is for day1's minute but happens on day2, and its record says CaughtUp
  // where an ordinary start says Running.
  runs.StartDaily(day1, day2, backup::Trigger::CatchUp);
  EXPECT_EQ(Outcome::CaughtUp, Last().outcome);
  EXPECT_EQ(1203u, backup::EventFor(Last()).id);
}

}  // namespace
}  // namespace backup_test
