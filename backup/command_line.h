#pragma once

// The program's command line, read once at start-up into a value:
//   (nothing)            the plain start
//   /auto HH:MM          start with the daily backup switched on at HH:MM (also -auto, any case,
//   /auto H:MM           one or two hour digits, spaces and tabs around the words ignored)
//   /auto HH:MM /catchup the same, and a daily time missed while the program was not running is
//   /catchup /auto HH:MM caught up once (either order; /catchup alone is not understood)
// Anything else is not understood: the program says so and starts plainly. The text itself is
// never passed on to anything.

#include <cstddef>
#include <string>

namespace backup {

struct StartRequest {
  enum class Kind { Plain, AutoBackup, NotUnderstood };
  // What was not understood, for the message.
  enum class Problem { None, TooLong, Quote, ControlCharacter, NotAscii, UnknownSwitch, MissingTime, BadTime, ExtraWords,
                       CatchUpWithoutTime };

  Kind kind = Kind::Plain;
  // AutoBackup: the boxes' texts as given, one or two ASCII digits and exactly two. Whether the time
  // can come (hour 0-23, minute 0-59) is the switch-on's check, as for a time typed by hand.
  std::string hour;
  std::string minute;
  // AutoBackup: /catchup was given beside the time.
  bool catchUp = false;
  // NotUnderstood: the problem, and the words it is about as far as they can be shown safely
  // (printable ASCII only, cut short when long; empty for the problems of the whole line).
  Problem problem = Problem::None;
  std::string words;
};

// The longest command line read; a longer one is not understood as a whole.
constexpr std::size_t MaxCommandLineLength = 256;

StartRequest ReadCommandLine(const std::string& commandLine);

// The one message for a command line that was not understood (code page 936): what was not
// understood, the accepted form, and that the program starts without the daily backup.
std::string NotUnderstoodMessage(const StartRequest& request);

}  // namespace backup
