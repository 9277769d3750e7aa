// A year of the daily schedule on a simulated clock: late ticks, clock changes, switching off
// and on, new target times and refused timers, checked tick by tick against a simple model.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "backup/schedule.h"
#include "fakes.h"

namespace backup_test {
namespace {

constexpr std::int64_t Minute = 60;
constexpr std::int64_t Hour = 3600;
constexpr std::int64_t Day = 86400;

struct Figures {
  int days = 0;
  long ticks = 0;
  int starts = 0;
  int forwardJumps = 0;
  int backJumps = 0;
  int ticksMinutesLate = 0;
  int gapsSkipped = 0;
  int repeatsRefused = 0;
  int toggles = 0;
  int targetChanges = 0;
  int invalidRefused = 0;
  int timersRefused = 0;
  int examplesChecked = 0;
};

// The model: what the rules say one tick must do, written from the rules with a plain set of
// every (day, target) that has started.
class Model {
 public:
  // The first second of the target minute in (previous, now], or -1.
  static std::int64_t DueTargetStart(std::int64_t previous, std::int64_t now, int hour, int minute) {
    const LocalTime today = FromSeconds(now);
    std::int64_t target = ToSeconds(At(today.year, today.month, today.day, hour, minute, 0));
    if (target > now) target -= Day;
    return target > previous ? target : -1;
  }

  // What a tick from previous to now must do; records the start it expects.
  bool ExpectStart(std::int64_t previous, std::int64_t now, int hour, int minute, Figures& figures) {
    if (now <= previous) return false;           // clock set back
    if (now - previous >= 3 * Hour) {            // sleep or a large correction
      if (DueTargetStart(previous, now, hour, minute) >= 0 || now - previous >= Day) ++figures.gapsSkipped;
      return false;
    }
    const std::int64_t target = DueTargetStart(previous, now, hour, minute);
    if (target < 0) return false;
    if (!started_.insert(target).second) {       // that day's backup for that target already ran
      ++figures.repeatsRefused;
      return false;
    }
    return true;
  }

 private:
  std::set<std::int64_t> started_;  // first second of each started target minute: day and target
};

class SimulatedYear {
 public:
  explicit SimulatedYear(std::uint64_t seed) : rng_(seed) {
    view_.logCalls = false;
    wall_ = ToSeconds(At(2027, 1, 1, 0, 0, 0));
    clock_.Set(FromSeconds(wall_));
  }

  void Run(Figures& figures) {
    const std::int64_t end = real_ + 365 * Day;
    SwitchOn(figures);
    while (real_ < end) {
      if (running_) {
        NextTick(figures);
      } else {
        Pass(Minute + static_cast<std::int64_t>(Random(2 * Day)));
        if (Chance(4)) RandomJump(figures);
        SwitchOn(figures);
      }
      if (HasFailure()) return;
    }
    figures.days = static_cast<int>((real_ - startReal_) / Day);
  }

 private:
  std::uint64_t Random(std::uint64_t n) { return rng_() % n; }
  bool Chance(std::uint64_t oneIn) { return Random(oneIn) == 0; }
  static bool HasFailure() { return ::testing::Test::HasFailure(); }

  // Real time passes; the wall clock moves with it.
  void Pass(std::int64_t seconds) {
    real_ += seconds;
    wall_ += seconds;
    clock_.Set(FromSeconds(wall_));
  }

  void Jump(std::int64_t seconds, Figures& figures) {
    wall_ += seconds;
    clock_.Set(FromSeconds(wall_));
    ++(seconds > 0 ? figures.forwardJumps : figures.backJumps);
  }

  // Forward or back by minutes, by hours or by about a day.
  void RandomJump(Figures& figures) {
    std::int64_t step = 0;
    switch (Random(4)) {
      case 0: step = 1 + static_cast<std::int64_t>(Random(30 * Minute)); break;
      case 1: step = Hour + static_cast<std::int64_t>(Random(2 * Hour)); break;
      case 2: step = 3 * Hour + static_cast<std::int64_t>(Random(5 * Hour)); break;
      default: step = 20 * Hour + static_cast<std::int64_t>(Random(6 * Hour)); break;
    }
    Jump(Chance(2) ? step : -step, figures);
  }

  std::string BoxText(int value) {
    // Sometimes one digit, which the switch-on pads.
    if (value < 10 && Chance(3)) return std::to_string(value);
    char text[3] = {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10), '\0'};
    return text;
  }

  void SwitchOn(Figures& figures) {
    if (Chance(3)) {
      hour_ = static_cast<int>(Random(24));
      minute_ = static_cast<int>(Random(60));
      ++figures.targetChanges;
    }
    if (Chance(20)) {
      // Junk pasted into a box is refused, and the operator types the time again.
      view_.hour = Chance(2) ? "2x" : "24";
      schedule_.Toggle();
      EXPECT_EQ(1, flag_);
      ++figures.invalidRefused;
    }
    view_.hour = BoxText(hour_);
    view_.minute = BoxText(minute_);
    if (Chance(50)) {
      view_.refuseTimer = true;
      schedule_.Toggle();
      view_.refuseTimer = false;
      EXPECT_EQ(1, flag_);
      ++figures.timersRefused;
      Pass(1 + static_cast<std::int64_t>(Random(Minute)));
    }
    schedule_.Toggle();
    ++figures.toggles;
    EXPECT_EQ(0, flag_);
    EXPECT_EQ(2u, view_.hour.size());
    EXPECT_EQ(2u, view_.minute.size());
    running_ = true;
    previous_ = wall_;
    period_ = real_;
    ticksSinceOn_ = 0;
  }

  void SwitchOff(Figures& figures) {
    schedule_.Toggle();
    ++figures.toggles;
    EXPECT_EQ(1, flag_);
    running_ = false;
  }

  void NextTick(Figures& figures) {
    // Ticks come every 60 s from the switch-on, each late by up to a minute, some by minutes;
    // a tick delayed past the next ones swallows them, as the message queue does.
    std::int64_t late = static_cast<std::int64_t>(Random(60));
    if (Chance(400)) {
      late = static_cast<std::int64_t>(Minute + Random(10 * Minute));
      ++figures.ticksMinutesLate;
    }
    ++ticksSinceOn_;
    const std::int64_t due = period_ + ticksSinceOn_ * Minute + late;
    // Things that happen before it.
    if (Chance(2000)) {
      Pass((due - real_) / 2);
      RandomJump(figures);
    }
    if (Chance(3000)) {
      Pass((due - real_) / 3);
      SwitchOff(figures);
      return;
    }
    Pass(due - real_);
    while (period_ + (ticksSinceOn_ + 1) * Minute <= real_) ++ticksSinceOn_;

    const bool expected = model_.ExpectStart(previous_, wall_, hour_, minute_, figures);
    previous_ = wall_;
    const bool started = Started();
    ++figures.ticks;
    if (started) ++figures.starts;
    const LocalTime now = FromSeconds(wall_);
    EXPECT_EQ(expected, started) << "tick at " << now.year << "-" << now.month << "-" << now.day << " "
                                 << now.hour << ":" << now.minute << ":" << now.second << " for "
                                 << view_.hour << ":" << view_.minute;
    EXPECT_EQ(clock_.FormatHourMinute(now), view_.status.substr(view_.status.size() - 5));

    if (Chance(5000)) CheckExamples(figures);
  }

  // The examples with ticks on time, replayed in the middle of the year on a target that has
  // not run today: on 30 s before the target minute, the tick 30 s into it starts the backup and
  // the next does not; on 10 s into the minute, nothing.
  void CheckExamples(Figures& figures) {
    SwitchOff(figures);
    Pass(Minute + 30 - wall_ % Minute);  // second 30 of the next minute
    const LocalTime target = FromSeconds(wall_ + 30);
    hour_ = target.hour;
    minute_ = target.minute;
    view_.hour = BoxText(hour_);
    view_.minute = BoxText(minute_);
    schedule_.Toggle();
    const std::int64_t on = wall_;
    Pass(Minute);
    const bool startedFirst = Started();
    const bool fresh = model_.ExpectStart(on, wall_, hour_, minute_, figures);
    EXPECT_EQ(fresh, startedFirst);
    Pass(Minute);
    EXPECT_FALSE(Started());
    figures.starts += fresh ? 1 : 0;
    figures.ticks += 2;

    SwitchOff(figures);
    Pass(Day - wall_ % Day + hour_ * Hour + minute_ * Minute + 10);  // 10 s into it tomorrow
    const LocalTime at = FromSeconds(wall_);
    EXPECT_EQ(hour_, at.hour);
    EXPECT_EQ(10, at.second);
    schedule_.Toggle();
    for (int i = 0; i < 3; ++i) {
      Pass(Minute);
      EXPECT_FALSE(Started());
      ++figures.ticks;
    }
    ++figures.examplesChecked;
    // Carry on from here with the model in step.
    previous_ = wall_;
    period_ = real_ - 3 * Minute;
    ticksSinceOn_ = 3;
    running_ = true;
  }

  // A tick: whether it found its target minute due.
  bool Started() { return schedule_.Tick().due == backup::ScheduleTick::Due::Start; }

  std::mt19937_64 rng_;
  FakeView view_;
  FakeClock clock_;
  std::int32_t flag_ = 1;
  backup::DailySchedule schedule_{view_, clock_, flag_};
  Model model_;

  std::int64_t real_ = 0;
  std::int64_t startReal_ = 0;
  std::int64_t wall_ = 0;
  std::int64_t previous_ = 0;  // the model's previous reading
  std::int64_t period_ = 0;    // real time of the switch-on: ticks count from it
  std::int64_t ticksSinceOn_ = 0;
  bool running_ = false;
  int hour_ = 12;
  int minute_ = 0;
};

TEST(SimulatedYear, EveryDueBackupStartsOnceAndNothingIsCaughtUpAcrossGaps) {
  Figures f;
  SimulatedYear year(20271215);
  year.Run(f);
  std::printf(
      "simulated year: %d days, %ld ticks, %d scheduled starts, %d clock jumps (%d forward, %d back), "
      "%d ticks minutes late, %d gaps of 3 h or more caught nothing up, %d repeats the same day refused, "
      "%d toggles, %d target changes, %d invalid times refused, %d timers refused, %d example replays\n",
      f.days, f.ticks, f.starts, f.forwardJumps + f.backJumps, f.forwardJumps, f.backJumps,
      f.ticksMinutesLate, f.gapsSkipped, f.repeatsRefused, f.toggles, f.targetChanges,
      f.invalidRefused, f.timersRefused, f.examplesChecked);
  ::testing::Test::RecordProperty("days", f.days);
  ::testing::Test::RecordProperty("ticks", static_cast<int>(f.ticks));
  ::testing::Test::RecordProperty("starts", f.starts);
  ::testing::Test::RecordProperty("jumps", f.forwardJumps + f.backJumps);
  EXPECT_GE(f.days, 365);
  // The run must have met each kind of event, or it proves nothing.
  EXPECT_GT(f.starts, 200);
  EXPECT_GT(f.forwardJumps, 0);
  EXPECT_GT(f.backJumps, 0);
  EXPECT_GT(f.gapsSkipped, 0);
  EXPECT_GT(f.repeatsRefused, 0);
  EXPECT_GT(f.ticksMinutesLate, 0);
  EXPECT_GT(f.timersRefused, 0);
  EXPECT_GT(f.examplesChecked, 0);
}

}  // namespace
}  // namespace backup_test
