#pragma once

// The installer package's public properties, checked before anything is installed:
//   AUTOTIME  the time the shortcuts start the program with (/auto HH:MM), read by the program's
//             own rule; "off" (any case) for none. Not given: the one remembered by the last
//             installation.
//   CATCHUP   "on" or "1" adds /catchup to the shortcuts' arguments beside the time, "off" or "0"
//             (any case) does not; only with a time. Not given: the remembered one, else off.
//   WAKE      the same for /wake (the computer woken from sleep for the daily backup), which
//             comes last: "/auto HH:MM /catchup /wake".
//   WORKDIR   the shortcuts' "Start in": a full path on a local drive that exists, without the
//             characters Windows forbids in names, at most MaxWorkDirLength characters. Not
//             given: the remembered one, or else the install folder.
//   BACKUPFILES  where the backups land, as the program checks them after each run: one full
//             path on a drive or a share whose last part alone may hold * and ?, by the program's
//             own rule for its form (backup/backup_files.h; %NAME% variables are left to the
//             program, which expands them in the user's environment); "off" (any case) for none.
//             Passed to the shortcuts as /expect "PATTERN", last. Not given: the remembered one.
// Spaces and tabs around each value are ignored. Texts are UTF-8: Windows Installer's
// properties are Unicode, and a working folder may hold any character.

#include <cstddef>
#include <string>

namespace installer {

struct GivenProperties {
  std::string autoTime;
  std::string workDir;  // as given, before Windows Installer resolves the folder
  // What the last installation wrote to the registry; empty at a first install.
  std::string rememberedAutoTime;
  std::string rememberedWorkDir;
  std::string catchUp;
  std::string rememberedCatchUp;
  std::string wake;
  std::string rememberedWake;
  std::string backupFiles;
  std::string rememberedBackupFiles;
  // REMOVE: "ALL" (any case) for an uninstall, which no value may hold up.
  std::string remove;
};

// What AUTOTIME is remembered as when there is no time, and BACKUPFILES when there is no pattern.
extern const char* const AutoTimeOff;  // "off"
// What CATCHUP and WAKE are remembered as.
extern const char* const CatchUpOn;   // "on"
extern const char* const CatchUpOff;  // "off"

// At most this many characters (UTF-16 units, as Windows counts), so that the longer script's
// path, WORKDIR + "\autoexpdata.cmd" and its NUL, stays within MAX_PATH (260).
constexpr std::size_t MaxWorkDirLength = 243;

// What Windows says of a drive letter (GetDriveTypeW in the custom action).
enum class DriveKind { Local, Missing, Network };
using DriveQuery = DriveKind (*)(char letter);  // letter 'A'..'Z'

struct CheckedProperties {
  std::string autoTime;   // to remember: "HH:MM", or AutoTimeOff
  std::string catchUp;    // to remember: CatchUpOn or CatchUpOff
  std::string wake;       // to remember: CatchUpOn or CatchUpOff
  std::string backupFiles;  // to remember: the pattern (backslashes only), or AutoTimeOff
  // The shortcuts' arguments: "/auto HH:MM", then " /catchup", then " /wake" where asked for,
  // then /expect "PATTERN" (quoted: it may hold spaces); or empty.
  std::string arguments;
  std::string workDir;    // to install with (backslashes only); empty for the install folder
  // Why the installation is refused, for the administrator (Chinese, one paragraph per
  // property); empty when it is not, and always for an uninstall.
  std::string problems;
};

// drives: how WORKDIR's drive is asked about; none (the fuzz target) takes every drive as local.
CheckedProperties CheckProperties(const GivenProperties& given, DriveQuery drives);

}  // namespace installer
