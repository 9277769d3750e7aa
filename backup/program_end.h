#pragma once

// The program's end while the daily backup is on: no daily backup runs on this workstation from
// then until the program runs again with it on, so the site hears of it at once. The operator's
// 退出 (the button or the tray menu) is a warning; Windows ending the program with the session
// (log-off, shut-down) or for an installer (Restart Manager) is information. Nothing is written
// while the daily backup is off: nothing stops that had not stopped already (1302, 1300, a
// policy's 1400 said so then).
//   1303 EndedByOperator (Warning): %1 the next daily moment, when it would have run
//        (2026-12-20 02:30:00) %2 the daily time (HH:MM) %3 where it comes from: policy,
//        command-line, window (the words of 1401's %7)
//   1304 EndedByWindows (Information): %1-%3 as 1303, %4 how: log-off, shut-down, close-app

#include "backup/clock.h"
#include "backup/policy.h"
#include "backup/event.h"

namespace backup {

enum class ProgramEnd {
  Operator,  // 退出
  LogOff,
  ShutDown,  // also a restart
  CloseApp,  // an installer asked (Restart Manager); the session goes on
};

// next: the next daily moment (its hour and minute are the daily time). managed: a group policy
// sets the daily time; otherwise origin says who set it.
Event EndedEvent(ProgramEnd end, const LocalTime& next, bool managed, DailySetting::Origin origin);

}  // namespace backup
