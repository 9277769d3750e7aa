#pragma once

// The owner of the backup's state wired to the fakes as ui/Unit1.cpp wires it to the form, and
// the values the program hands it: the command line's daily setting and the group policy read.
// Tests drive it only through the calls the form's handlers and WinMain make, and read what a
// user or the site would see through the fakes (view, launcher, reporter, store, timers, events).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "backup/backup_control.h"
#include "backup/policy.h"
#include "backup/schedule.h"
#include "fakes.h"

namespace backup_test {

// A policy value as the registry gives it: its type (REG_SZ 1, REG_DWORD 4...) and bytes.
inline backup::RawValue Raw(std::uint32_t type, std::string bytes) {
  backup::RawValue value;
  value.present = true;
  value.type = type;
  value.data = std::move(bytes);
  return value;
}

// A text as RegSetValueEx stores it, with its terminator.
inline backup::RawValue Text(const std::string& text) { return Raw(1, text + '\0'); }

// A REG_DWORD: four bytes, the lowest first.
inline backup::RawValue Number(std::uint32_t n) {
  const char bytes[4] = {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8 & 0xFF),
                         static_cast<char>(n >> 16 & 0xFF), static_cast<char>(n >> 24 & 0xFF)};
  return Raw(4, std::string(bytes, 4));
}

// One value under HKLM, nothing else set.
inline backup::PolicyReading Machine(backup::PolicyName name, const backup::RawValue& value) {
  backup::PolicyReading reading;
  reading.At(backup::Hive::Machine, name) = value;
  return reading;
}

inline backup::PolicyReading MachineAutoTime(const backup::RawValue& value) {
  return Machine(backup::PolicyName::AutoTime, value);
}

// AutoTime in HKLM: "02:30", "off".
inline backup::PolicyReading AutoTime(const char* text) { return MachineAutoTime(Text(text)); }

// /auto HH:MM, with /catchup and /wake where asked, as WinMain hands it to the owner.
inline backup::DailySetting CommandLine(int hour, int minute, bool catchUp = false, bool wake = false) {
  backup::DailySetting own;
  own.on = true;
  own.time = {hour, minute};
  own.catchUp = catchUp;
  own.wake = wake;
  own.origin = backup::DailySetting::Origin::CommandLine;
  return own;
}

// One run of the program. The clock, the launcher and the store may outlive it: a later run of
// the program (a restart, the next log-on) finds them as this one left them.
struct Program {
  FakeView view;
  FakeClock& clock;
  FakeReporter reporter;
  FakeCatchUpTimer catchUpTimer;
  FakeWakeTimer wakeTimer;
  FakeEvents events;
  FakeEnvironment environment;
  FakeFileLook fileLook;
  FakeNotices notices;
  std::int32_t autoBackupOff = 1;  // the form's AutoBackupOff
  backup::BackupControl control;

  Program(FakeClock& c, FakeLauncher& launcher, FakeStore& store)
      : clock(c),
        control(view, c, launcher, store, reporter, catchUpTimer, wakeTimer, autoBackupOff, events, environment,
                fileLook, notices) {
    catchUpTimer.clock = &c;
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // WinMain's start at t: the command line's setting (none: the plain start) under the policy
  // read then.
  backup::AppliedDaily Start(const LocalTime& t, const backup::DailySetting& own = backup::DailySetting(),
                               const backup::PolicyReading& policy = backup::PolicyReading()) {
    clock.Set(t);
    return control.Start(own, policy);
  }
  // The minute timer's tick at t.
  void TickAt(const LocalTime& t) {
    clock.Set(t);
    control.Tick();
  }
  // The catch-up timer's message at t, where it is set.
  void TimerFiresAt(const LocalTime& t) {
    clock.Set(t);
    if (catchUpTimer.timerOn) control.CatchUpTimerFired();
  }
  // The look going answers, as the form hands its answer on.
  void LookAnswers(const backup::LookAnswer& answer) {
    fileLook.going = false;
    control.FilesLooked(answer);
  }
  // The looks' timer fires at t.
  void FilesTimerFiresAt(const LocalTime& t) {
    clock.Set(t);
    control.FilesTimerFired();
  }
  // The daily backup is on, as the toggle's caption says.
  bool On() const { return view.caption == backup::StopAutoBackupCaption; }
};

// What outlives a run of the program: the clock, the processes (the launcher) and the user's
// values (the store).
class WorkstationTest : public ::testing::Test {
 protected:
  FakeClock clock;
  FakeLauncher launcher;
  FakeStore store;

  void Seed(const char* lastDaily) {
    store.present = true;
    store.text = lastDaily;
  }
  std::size_t Starts() const { return launcher.started.size(); }
};

// A test of the owner: one run of the program on the workstation.
class OwnerTest : public WorkstationTest {
 protected:
  Program program{clock, launcher, store};
  FakeView& view = program.view;
  FakeReporter& reporter = program.reporter;
  FakeCatchUpTimer& timer = program.catchUpTimer;
  FakeWakeTimer& wakeTimer = program.wakeTimer;
  FakeEvents& events = program.events;
  backup::BackupControl& control = program.control;

  // The minute timer's ticks, one a minute, up to end.
  void TickEachMinuteUntil(const LocalTime& end) {
    while (ToSeconds(clock.now) + 60 <= ToSeconds(end)) {
      clock.Advance(60);
      control.Tick();
    }
  }
};

}  // namespace backup_test
