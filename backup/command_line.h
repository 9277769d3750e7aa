#pragma once

// The program's command line, read once at start-up into a value:
//   (nothing)            the plain start
//   /auto HH:MM          start with the daily backup switched on at HH:MM (also -auto, any case,
//   /auto H:MM           one or two hour digits, spaces and tabs around the words ignored; digits
//                        and colon also full-width, as the one time rule reads them)
//   /auto HH:MM /catchup the same, and a daily time missed while the program was not running is
//   /catchup /auto HH:MM caught up once (either order; /catchup without /auto, or twice, is not
//                        understood)
//   /auto HH:MM /wake    the same, and the computer is woken from sleep for the daily time (in
//                        any order with /catchup; /wake without /auto, or twice, is not understood)
//   /expect PATTERN      where the backups land (backup/backup_files.h: CheckPattern, expanded
//   /expect "PATTERN"    in the program's environment), in any order with the others or alone
//                        (the daily backup may be off, or set by a group policy, and the backups
//                        still watched); quoted where it has spaces: the one quoted word the line
//                        may hold. Without a pattern, twice, or a pattern CheckPattern refuses,
//                        it is not understood
//   /? or /help          the usage in a message, then the plain start (also -? and -help, any
//                        case; nothing after it is read)
// Anything else is not understood: the program says so and starts plainly. The text itself is
// never passed on to anything but its event (and the pattern to the look for the backups). It
// arrives in code page 936.

#include <cstddef>
#include <string>

#include "backup/backup_files.h"
#include "backup/policy.h"
#include "backup/event.h"
#include "backup/time_of_day.h"

namespace backup {

struct StartRequest {
  // Plain and AutoBackup may come with expect.
  enum class Kind { Plain, AutoBackup, Usage, NotUnderstood };
  // What was not understood, for the message.
  enum class Problem {
    None,
    TooLong,
    Quote,
    ControlCharacter,
    UnknownSwitch,
    MissingTime,
    BadTime,
    TimeNeverComes,  // the form of a time, but one that never comes (25:00)
    ExtraWords,
    CatchUpWithoutTime,
    CatchUpTwice,
    WakeWithoutTime,
    WakeTwice,
    ExpectWithoutPattern,
    ExpectTwice,
    ExpectBadPattern,  // pattern says why
  };

  Kind kind = Kind::Plain;
  // AutoBackup: the time, read by the one time rule, and whether /catchup and /wake were given
  // beside it.
  TimeOfDay time;
  bool catchUp = false;
  bool wake = false;
  // Plain, AutoBackup: /expect's pattern as written, without its quotes and the blanks around it
  // (empty: none).
  std::string expect;
  // NotUnderstood as ExpectBadPattern: CheckPattern's problem with it.
  PatternProblem pattern = PatternProblem::None;
  // NotUnderstood: the problem, and the words it is about as typed, as far as they can be shown
  // safely: each run of spaces as one space, a byte that is no printable character (control
  // characters, DEL, a byte above ASCII that does not begin a code page 936 character) as '?',
  // cut at a character after ShownWordsLength bytes with "..." added.
  Problem problem = Problem::None;
  std::string words;
  // NotUnderstood: the whole line, from its first word to its last, shown by the same rules and
  // cut after ShownLineLength bytes.
  std::string line;
};

// The longest command line read, /expect's pattern not counted: it has its own limit, 259
// characters, up to 518 bytes in double-byte characters. A longer one is not understood as a whole.
constexpr std::size_t MaxCommandLineLength = 256;
// The most bytes of the words a message shows before "...".
constexpr std::size_t ShownWordsLength = 24;
// The most bytes of the line an event shows before "...": every line that is read, whole.
constexpr std::size_t ShownLineLength = 256;

// environment: the program's, in which /expect's pattern is expanded and checked (none: only as
// written).
StartRequest ReadCommandLine(const std::string& commandLine, const Environment* environment = nullptr);

// The one message for a command line that was not understood (code page 936): what was not
// understood, the accepted forms, and what runs after the plain start: now, the daily backup as
// the start left it (off, or on at a group policy's time). A time that never comes has its own:
// the shortcut that gave it must be fixed by the administrator; so has a pattern CheckPattern
// refuses.
std::string NotUnderstoodMessage(const StartRequest& request, const AppliedDaily& now);

// The event of a command line that was not understood (event_id::CommandLineRefused, Warning), so
// that the site's monitoring learns of a workstation whose shortcut leaves it without the daily
// backup. Its own insertion strings:
//   %1 the line as given (shown as `line`)  %2 what was not understood (as the message shows it);
//      "-" where there is nothing to show (a line of nothing but spaces, too long)
//   %3 why: too-long, quote, control-character, unknown-switch, missing-time, bad-time,
//      time-never-comes, extra-words, catchup-without-time, catchup-twice, wake-without-time,
//      wake-twice, expect-without-pattern, expect-twice, and for a pattern refused "expect-" and
//      CheckPattern's word (expect-relative, expect-undefined-variable, ...)
//   %4 the daily backup at this start, as now runs it: HH:MM (a group policy's) or off
Event RefusedEvent(const StartRequest& request, const AppliedDaily& now);

// The usage, for /? and /help (code page 936), ending with what runs after the plain start.
std::string UsageMessage(const AppliedDaily& now);

}  // namespace backup
