/*
 * Drives installer::CheckProperties with the values a user gives and those an earlier installation
 * remembered, and checks what comes back: the settings to remember, the arguments for the
 * shortcuts and the text of the problems. Small builders fill in just the properties a test is
 * about, and Drives stands in for the computer's drives, so results do not depend on the machine.
 * For each property one parameterised suite lists accepted values and another, or a table in a
 * plain test, the refused ones. The last tests cover the message as a whole, uninstalling, and how
 * a value is quoted.
 */
#include "installer/property_checks.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace installer_test {
namespace {

using installer::CheckedProperties;
using installer::CheckProperties;
using installer::GivenProperties;

// Texts are UTF-8 here, as Windows Installer's properties reach the checks.
const std::string kCancelled = u8"安装已取消，没有做任何更改。";

// Leaves the other properties at their defaults, so a problem in the result comes from the time
// alone.
GivenProperties AutoTime(const std::string& given, const std::string& remembered) {
  GivenProperties properties;
  properties.autoTime = given;
  properties.rememberedAutoTime = remembered;
  return properties;
}

GivenProperties WorkDir(const std::string& given, const std::string& remembered) {
  GivenProperties properties;
  properties.workDir = given;
  properties.rememberedWorkDir = remembered;
  return properties;
}

// The drives of the computer the tests pretend to run on: C: to F: local, N: a network drive,
// no other.
installer::DriveKind Drives(char letter) {
  // Knows upper-case letters only. The accepted folder d:/veldrane/ therefore also shows that
  // CheckProperties asks for 'D' when it is given 'd'.
  if (letter >= 'C' && letter <= 'F') return installer::DriveKind::Local;
  return letter == 'N' ? installer::DriveKind::Network : installer::DriveKind::Missing;
}

// The refusal tests look for fragments of the message with this, so they leave the rest of the
// wording open; EachReasonHasItsOwnMessage is where whole texts are compared.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A case in the test list: the given and the remembered value.
void PrintCase(const std::string& given, const std::string& remembered, std::ostream* os) {
  *os << "given \"" << given << "\", remembered \"" << remembered << "\"";
}

// The setting and the arguments differ when there is no time: the setting is then "off", so that
// the choice is remembered, and the arguments are empty.
struct TimeCase {
  std::string given, remembered;
  std::string setting, arguments;  // what is remembered next, what the shortcuts get
};

// GoogleTest finds PrintTo through the type of its argument, so it has to be in the same namespace
// as the struct. Without it, a failing case would be shown as raw bytes.
void PrintTo(const TimeCase& c, std::ostream* os) { PrintCase(c.given, c.remembered, os); }

// Empty on purpose: the base class supplies GetParam(). Accepted and refused values need separate
// fixtures because a list of values is tied to a fixture, and the two lists have different types.
class AutoTimeAccepted : public ::testing::TestWithParam<TimeCase> {};

TEST_P(AutoTimeAccepted, GivesTheShortcutsTheirArguments) {
  const CheckedProperties checked = CheckProperties(AutoTime(GetParam().given, GetParam().remembered), Drives);
  // An empty text is how CheckProperties says that nothing is wrong.
  EXPECT_EQ("", checked.problems);
  EXPECT_EQ(GetParam().setting, checked.autoTime);
  EXPECT_EQ(GetParam().arguments, checked.arguments);
}

// Follow " 2:30\t": the space and the tab go, the hour is padded, "02:30" is remembered and the
// shortcuts get "/auto 02:30". So the setting is the cleaned form and not what was typed, and it
// is what the next installation reads back. The prefix "Values" can be used again below since the
// suite names differ.
INSTANTIATE_TEST_SUITE_P(
    Values, AutoTimeAccepted,
    ::testing::Values(TimeCase{"02:30", "", "02:30", "/auto 02:30"},
                      // As the program reads /auto: spaces around it, one hour digit (padded here).
                      TimeCase{" 2:30\t", "", "02:30", "/auto 02:30"},
                      TimeCase{"0:00", "", "00:00", "/auto 00:00"},
                      TimeCase{"23:59", "", "23:59", "/auto 23:59"},
                      // Full-width digits and colon, as the program reads them after /auto.
                      TimeCase{u8"０２：３０", "", "02:30", "/auto 02:30"},
                      TimeCase{u8"2：30", "", "02:30", "/auto 02:30"},
                      // No time: at a first install, and "off" in any case, also over a remembered one.
                      TimeCase{"", "", "off", ""},
                      TimeCase{"off", "", "off", ""},
                      TimeCase{" OFF ", "02:30", "off", ""},
                      TimeCase{"Off", "02:30", "off", ""},
                      // Not given (or only spaces): the remembered one, "off" included.
                      TimeCase{"", "02:30", "02:30", "/auto 02:30"},
                      TimeCase{"  ", "02:30", "02:30", "/auto 02:30"},
                      TimeCase{"", "off", "off", ""},
                      // Given: it replaces the remembered one.
                      TimeCase{"3:15", "02:30", "03:15", "/auto 03:15"}));

// The quoted part holds the property's name with the value, because the words before the value
// tell a given one from a remembered one.
struct RefusedTime {
  std::string given, remembered;
  std::string quoted;  // how the message names the value
};

void PrintTo(const RefusedTime& c, std::ostream* os) { PrintCase(c.given, c.remembered, os); }

class AutoTimeRefused : public ::testing::TestWithParam<RefusedTime> {};

TEST_P(AutoTimeRefused, WithTheValueAndTheAcceptedForm) {
  const CheckedProperties checked = CheckProperties(AutoTime(GetParam().given, GetParam().remembered), Drives);
  const std::string& message = checked.problems;
  // The quoted value and the reason are searched for as one string, so they have to stand next to
  // each other in the message.
  EXPECT_TRUE(Has(message, GetParam().quoted + u8"不是有效的时间")) << message;
  EXPECT_TRUE(Has(message, u8"HH:MM 或 H:MM（时 0-23，分 00-59，数字和冒号用全角或半角都可以），例如 AUTOTIME=02:30")) << message;
  EXPECT_TRUE(Has(message, "AUTOTIME=off")) << message;
  EXPECT_TRUE(Has(message, kCancelled)) << message;
  // A refused time leaves no arguments behind, not even a part such as "/auto".
  EXPECT_EQ("", checked.arguments);
}

// The value is quoted as typed apart from the spaces around it: " 02:30x " is shown as “02:30x”,
// while full-width digits stay full-width. The last row has no given value, so the remembered one
// is the one refused.
INSTANTIATE_TEST_SUITE_P(
    Values, AutoTimeRefused,
    ::testing::Values(
        // A time that never comes, and forms the program does not accept after /auto.
        RefusedTime{"24:00", "", u8"AUTOTIME 的值“24:00”"},
        RefusedTime{"12:60", "", u8"AUTOTIME 的值“12:60”"},
        RefusedTime{"2:3", "", u8"AUTOTIME 的值“2:3”"},
        RefusedTime{" 02:30x ", "", u8"AUTOTIME 的值“02:30x”"},
        RefusedTime{"02.30", "", u8"AUTOTIME 的值“02.30”"},
        RefusedTime{"0230", "", u8"AUTOTIME 的值“0230”"},
        RefusedTime{"02:30 03:00", "", u8"AUTOTIME 的值“02:30 03:00”"},
        RefusedTime{"/auto 02:30", "", u8"AUTOTIME 的值“/auto 02:30”"},
        RefusedTime{"\"02:30\"", "", u8"AUTOTIME 的值“\"02:30\"”"},
        RefusedTime{u8"两点半", "", u8"AUTOTIME 的值“两点半”"},
        RefusedTime{u8"０２.３０", "", u8"AUTOTIME 的值“０２.３０”"},
        RefusedTime{u8"２５：００", "", u8"AUTOTIME 的值“２５：００”"},
        // "off" is the whole word, never a prefix.
        RefusedTime{"of", "", u8"AUTOTIME 的值“of”"},
        RefusedTime{"offx", "", u8"AUTOTIME 的值“offx”"},
        RefusedTime{"off 02:30", "", u8"AUTOTIME 的值“off 02:30”"},
        RefusedTime{"none", "02:30", u8"AUTOTIME 的值“none”"},
        // A remembered value is checked as a given one, and said to be the remembered one.
        RefusedTime{"", "25:00", u8"上次安装记下的 AUTOTIME 值“25:00”"}));

// The time is passed along because the switch depends on it: "on" gives an argument only beside a
// time. The remembered time stays empty, so an empty time here means that there is none.
GivenProperties CatchUp(const std::string& time, const std::string& given, const std::string& remembered) {
  GivenProperties properties;
  properties.autoTime = time;
  properties.catchUp = given;
  properties.rememberedCatchUp = remembered;
  return properties;
}

// The setting is the catch-up's own, "on" or "off"; the arguments are the whole line, with the
// time.
struct CatchUpCase {
  std::string time, given, remembered;
  std::string setting, arguments;
};

void PrintTo(const CatchUpCase& c, std::ostream* os) {
  *os << "AUTOTIME \"" << c.time << "\", ";
  PrintCase(c.given, c.remembered, os);
}

class CatchUpAccepted : public ::testing::TestWithParam<CatchUpCase> {};

TEST_P(CatchUpAccepted, AddsTheSwitchBesideTheTime) {
  const CheckedProperties checked = CheckProperties(CatchUp(GetParam().time, GetParam().given, GetParam().remembered), Drives);
  EXPECT_EQ("", checked.problems);
  EXPECT_EQ(GetParam().setting, checked.catchUp);
  EXPECT_EQ(GetParam().arguments, checked.arguments);
}

// "1" and "0" are other ways to write "on" and "off" and are remembered as those words. When the
// time is off, a remembered "on" is kept but adds no argument, so it works again once a time is
// given. That differs from "on" given without a time, which SwitchBesideTheTimeRefused expects to
// be refused.
INSTANTIATE_TEST_SUITE_P(
    Values, CatchUpAccepted,
    ::testing::Values(CatchUpCase{"02:30", "", "", "off", "/auto 02:30"},
                      CatchUpCase{"02:30", "on", "", "on", "/auto 02:30 /catchup"},
                      CatchUpCase{"02:30", " 1 ", "", "on", "/auto 02:30 /catchup"},
                      CatchUpCase{"02:30", "ON", "off", "on", "/auto 02:30 /catchup"},
                      CatchUpCase{"02:30", "Off", "on", "off", "/auto 02:30"},
                      CatchUpCase{"02:30", "0", "on", "off", "/auto 02:30"},
                      // Not given: the remembered one; remembered "on" stays while the time is off.
                      CatchUpCase{"02:30", "", "on", "on", "/auto 02:30 /catchup"},
                      CatchUpCase{"off", "", "on", "on", ""},
                      CatchUpCase{"", "off", "", "off", ""}));

// Builds on CatchUp, with the catch-up as a given value and nothing remembered for it, so the two
// switches can be combined freely.
GivenProperties Wake(const std::string& time, const std::string& catchUp, const std::string& given,
                     const std::string& remembered) {
  GivenProperties properties = CatchUp(time, catchUp, "");
  properties.wake = given;
  properties.rememberedWake = remembered;
  return properties;
}

struct WakeCase {
  std::string time, catchUp, given, remembered;
  std::string setting, arguments;
};

void PrintTo(const WakeCase& c, std::ostream* os) {
  *os << "AUTOTIME \"" << c.time << "\", CATCHUP \"" << c.catchUp << "\", ";
  PrintCase(c.given, c.remembered, os);
}

class WakeAccepted : public ::testing::TestWithParam<WakeCase> {};

// Here catch-up is always the earlier of the two switches: with both on, the line is "/auto 02:30
// /catchup /wake". Comparing the whole line fixes that order.
TEST_P(WakeAccepted, AddsTheSwitchLast) {
  const WakeCase& c = GetParam();
  const CheckedProperties checked = CheckProperties(Wake(c.time, c.catchUp, c.given, c.remembered), Drives);
  EXPECT_EQ("", checked.problems);
  EXPECT_EQ(c.setting, checked.wake);
  EXPECT_EQ(c.arguments, checked.arguments);
}

// Each switch is decided for itself. Turning wake off over a remembered "on" leaves "/catchup" in
// place, and a catch-up of "off" does not hold back "/wake".
INSTANTIATE_TEST_SUITE_P(
    Values, WakeAccepted,
    ::testing::Values(WakeCase{"02:30", "", "", "", "off", "/auto 02:30"},
                      WakeCase{"02:30", "", "on", "", "on", "/auto 02:30 /wake"},
                      WakeCase{"02:30", "on", " 1 ", "", "on", "/auto 02:30 /catchup /wake"},
                      WakeCase{"02:30", "off", "ON", "off", "on", "/auto 02:30 /wake"},
                      WakeCase{"02:30", "on", "Off", "on", "off", "/auto 02:30 /catchup"},
                      WakeCase{"02:30", "", "0", "on", "off", "/auto 02:30"},
                      // Not given: the remembered one; remembered "on" stays while the time is off.
                      WakeCase{"02:30", "1", "", "on", "on", "/auto 02:30 /catchup /wake"},
                      WakeCase{"off", "", "", "on", "on", ""},
                      WakeCase{"", "", "off", "", "off", ""}));

// Repeats a piece of text, where std::string(n, c) can repeat a single byte only: 站 is three bytes
// in UTF-8. With n of 0 or less the result is empty.
std::string Repeated(const std::string& part, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += part;
  return text;
}

struct FolderCase {
  std::string given, remembered;
  std::string workDir;  // to install with
};

void PrintTo(const FolderCase& c, std::ostream* os) { PrintCase(c.given, c.remembered, os); }

class WorkDirAccepted : public ::testing::TestWithParam<FolderCase> {};

// Compares the folder to install with. An empty one is accepted when nothing is given and nothing
// is remembered.
TEST_P(WorkDirAccepted, IsAFullPathOnADrive) {
  const CheckedProperties checked = CheckProperties(WorkDir(GetParam().given, GetParam().remembered), Drives);
  EXPECT_EQ("", checked.problems);
  EXPECT_EQ(GetParam().workDir, checked.workDir);
}

// Slashes become backslashes, while the case of the drive letter and a backslash at the end are
// kept: d:/veldrane/ gives d:\veldrane\. The longest folder has 3 + 240 = 243 characters;
// \autoexpdata.cmd adds 16 and the NUL one more, which makes 260. The row with 站 has the same 243
// characters but 723 bytes, so a check that counted UTF-8 bytes would refuse it.
INSTANTIATE_TEST_SUITE_P(Values, WorkDirAccepted,
                         ::testing::Values(FolderCase{"", "", ""},
                                           FolderCase{u8"C:\\Veldrane 站点脚本", "", u8"C:\\Veldrane 站点脚本"},
                                           FolderCase{" D:\\veldrane\\backup\t", "", "D:\\veldrane\\backup"},
                                           FolderCase{"d:/veldrane/", "", "d:\\veldrane\\"},
                                           FolderCase{"C:\\", "", "C:\\"},
                                           FolderCase{"", "E:\\site\\", "E:\\site\\"},
                                           FolderCase{"  ", "E:\\site", "E:\\site"},
                                           FolderCase{"F:\\new", "E:\\site", "F:\\new"},
                                           FolderCase{"c:\\a b\\(x86) & #1;[2]", "", "c:\\a b\\(x86) & #1;[2]"},
                                           // The longest: with \autoexpdata.cmd and NUL exactly MAX_PATH.
                                           FolderCase{"C:\\" + std::string(240, 'x'), "", "C:\\" + std::string(240, 'x')},
                                           FolderCase{u8"C:\\" + Repeated(u8"站", 240), "", u8"C:\\" + Repeated(u8"站", 240)}));

// Value and reason are kept apart, so that rows with the same reason share one of the constants
// below.
struct RefusedFolder {
  std::string given, remembered;
  std::string quoted;
  std::string why;  // what follows the value in the message
};

void PrintTo(const RefusedFolder& c, std::ostream* os) { PrintCase(c.given, c.remembered, os); }

class WorkDirRefused : public ::testing::TestWithParam<RefusedFolder> {};

TEST_P(WorkDirRefused, WithTheValueAndWhy) {
  const CheckedProperties checked = CheckProperties(WorkDir(GetParam().given, GetParam().remembered), Drives);
  // Reason directly after the quoted value: this also tells which check refused a value that would
  // fail more than one of them.
  EXPECT_TRUE(Has(checked.problems, GetParam().quoted + GetParam().why)) << checked.problems;
  EXPECT_TRUE(Has(checked.problems, kCancelled)) << checked.problems;
}

const std::string kNetworkPath = u8"是网络路径";
const std::string kNotFull = u8"不是完整路径";
const std::string kForbidden = u8"里有 Windows 文件夹名中不允许的字符";
const std::string kTooLong = u8"太长：最多只能有 243 个字符";
// Begins after the drive letter, which the rows put in front as "在 Q: ".
const std::string kNoDrive = u8"盘上，这台计算机上没有这个盘";
const std::string kNetworkDrive = u8"盘上，这是网络驱动器";

// Where two reasons apply, the row fixes which one is named: \\?\C:\veldrane also holds a '?', yet
// it is refused as a network path. A tab cannot be seen, so it is quoted as '?'. The too-long
// folders have 3 + 241 = 244 characters, or 3 + 120 * 2 + 1 = 244 where each character counts
// twice. The quotation is cut after 60 whole characters, the three of "C:\" and 57 more. For
// q:/veldrane the value is quoted as typed, but the drive is named in upper case.
INSTANTIATE_TEST_SUITE_P(
    Values, WorkDirRefused,
    ::testing::Values(RefusedFolder{"\\\\server\\share\\backup", "", u8"WORKDIR 的值“\\\\server\\share\\backup”", kNetworkPath},
                      RefusedFolder{" //server/share ", "", u8"WORKDIR 的值“//server/share”", kNetworkPath},
                      RefusedFolder{"\\\\?\\C:\\veldrane", "", u8"WORKDIR 的值“\\\\?\\C:\\veldrane”", kNetworkPath},
                      RefusedFolder{"scripts", "", u8"WORKDIR 的值“scripts”", kNotFull},
                      RefusedFolder{".\\scripts", "", u8"WORKDIR 的值“.\\scripts”", kNotFull},
                      RefusedFolder{"C:", "", u8"WORKDIR 的值“C:”", kNotFull},
                      RefusedFolder{"C:scripts", "", u8"WORKDIR 的值“C:scripts”", kNotFull},
                      RefusedFolder{"\\veldrane", "", u8"WORKDIR 的值“\\veldrane”", kNotFull},
                      RefusedFolder{"1:\\veldrane", "", u8"WORKDIR 的值“1:\\veldrane”", kNotFull},
                      RefusedFolder{u8"站:\\脚本", "", u8"WORKDIR 的值“站:\\脚本”", kNotFull},
                      RefusedFolder{"", "\\\\server\\share", u8"上次安装记下的 WORKDIR 值“\\\\server\\share”", kNetworkPath},
                      // Characters Windows forbids in names; a colon only after the drive letter.
                      RefusedFolder{"C:\\bad|name?*", "", u8"WORKDIR 的值“C:\\bad|name?*”", kForbidden},
                      RefusedFolder{"C:\\a<b>", "", u8"WORKDIR 的值“C:\\a<b>”", kForbidden},
                      RefusedFolder{"C:\\a\"b", "", u8"WORKDIR 的值“C:\\a\"b”", kForbidden},
                      // Each of them alone.
                      RefusedFolder{"C:\\a<b", "", u8"WORKDIR 的值“C:\\a<b”", kForbidden},
                      RefusedFolder{"C:\\a>b", "", u8"WORKDIR 的值“C:\\a>b”", kForbidden},
                      RefusedFolder{"C:\\a|b", "", u8"WORKDIR 的值“C:\\a|b”", kForbidden},
                      RefusedFolder{"C:\\a?b", "", u8"WORKDIR 的值“C:\\a?b”", kForbidden},
                      RefusedFolder{"C:\\a*b", "", u8"WORKDIR 的值“C:\\a*b”", kForbidden},
                      RefusedFolder{"C:\\a:b", "", u8"WORKDIR 的值“C:\\a:b”", kForbidden},
                      RefusedFolder{"C:\\a\tb", "", u8"WORKDIR 的值“C:\\a?b”", kForbidden},
                      // One character more than the longest.
                      RefusedFolder{"C:\\" + std::string(241, 'x'), "", "C:\\" + std::string(57, 'x') + u8"…”", kTooLong},
                      RefusedFolder{u8"C:\\" + Repeated(u8"站", 241), "", u8"C:\\" + Repeated(u8"站", 57) + u8"…”", kTooLong},
                      // A character beyond U+FFFF is two of the characters Windows counts.
                      RefusedFolder{u8"C:\\" + Repeated(u8"𠀀", 120) + "x", "", u8"C:\\" + Repeated(u8"𠀀", 57) + u8"…”", kTooLong},
                      // A drive that does not exist, and a network drive.
                      RefusedFolder{"Q:\\veldrane", "", u8"WORKDIR 的值“Q:\\veldrane”", u8"在 Q: " + kNoDrive},
                      RefusedFolder{"q:/veldrane", "", u8"WORKDIR 的值“q:/veldrane”", u8"在 Q: " + kNoDrive},
                      RefusedFolder{"", "Q:\\old", u8"上次安装记下的 WORKDIR 值“Q:\\old”", u8"在 Q: " + kNoDrive},
                      RefusedFolder{"N:\\backup", "", u8"WORKDIR 的值“N:\\backup”", u8"在 N: " + kNetworkDrive}));

// Uses CatchUp for the time alone and leaves both switches empty, so the arguments hold at most
// the time and the pattern.
GivenProperties BackupFiles(const std::string& time, const std::string& given, const std::string& remembered) {
  GivenProperties properties = CatchUp(time, "", "");
  properties.backupFiles = given;
  properties.rememberedBackupFiles = remembered;
  return properties;
}

// Has the time as well, since a pattern is accepted with or without one and the argument line
// differs between the two.
struct PatternCase {
  std::string time, given, remembered;
  std::string setting, arguments;
};

void PrintTo(const PatternCase& c, std::ostream* os) {
  *os << "AUTOTIME \"" << c.time << "\", ";
  PrintCase(c.given, c.remembered, os);
}

class BackupFilesAccepted : public ::testing::TestWithParam<PatternCase> {};

TEST_P(BackupFilesAccepted, ArePassedOnQuotedLast) {
  const PatternCase& c = GetParam();
  const CheckedProperties checked = CheckProperties(BackupFiles(c.time, c.given, c.remembered), Drives);
  EXPECT_EQ("", checked.problems);
  // The setting is remembered without quotes; only the argument has them, because a pattern may
  // contain spaces, as in D:\my backup.
  EXPECT_EQ(c.setting, checked.backupFiles);
  EXPECT_EQ(c.arguments, checked.arguments);
}

// In contrast to WORKDIR, a network path is accepted here. Slashes turn into backslashes and
// spaces around the pattern go, but %COMPUTERNAME% is passed on unexpanded. The longest pattern
// has 3 + 256 = 259 characters, which with the NUL is 260.
INSTANTIATE_TEST_SUITE_P(
    Values, BackupFilesAccepted,
    ::testing::Values(
        PatternCase{"", "", "", "off", ""},
        PatternCase{"", "D:\\backup\\exp*.dmp", "", "D:\\backup\\exp*.dmp", "/expect \"D:\\backup\\exp*.dmp\""},
        // Without a time too: the program checks after 立即备份 as well.
        PatternCase{"02:30", " D:/my backup/exp?.dmp ", "", "D:\\my backup\\exp?.dmp",
                    "/auto 02:30 /expect \"D:\\my backup\\exp?.dmp\""},
        // The variable is the user's, expanded by the program.
        PatternCase{"", "\\\\server\\backup\\%COMPUTERNAME%-*.dmp", "", "\\\\server\\backup\\%COMPUTERNAME%-*.dmp",
                    "/expect \"\\\\server\\backup\\%COMPUTERNAME%-*.dmp\""},
        PatternCase{"", u8"E:\\备份\\数据*.dmp", "", u8"E:\\备份\\数据*.dmp", u8"/expect \"E:\\备份\\数据*.dmp\""},
        // Not given: the remembered one; "off" in any case takes it away.
        PatternCase{"02:30", "", "D:\\backup\\*.dmp", "D:\\backup\\*.dmp", "/auto 02:30 /expect \"D:\\backup\\*.dmp\""},
        PatternCase{"02:30", " OFF ", "D:\\backup\\*.dmp", "off", "/auto 02:30"},
        PatternCase{"", "", "off", "off", ""},
        PatternCase{"", "E:\\new\\*.bak", "D:\\backup\\*.dmp", "E:\\new\\*.bak", "/expect \"E:\\new\\*.bak\""},
        PatternCase{"", "D:\\" + std::string(256, 'x'), "", "D:\\" + std::string(256, 'x'),
                    "/expect \"D:\\" + std::string(256, 'x') + "\""}));

// The parameterised cases have no switches, so the order of all four arguments is checked here.
TEST(BackupFiles, ComeAfterTheTimeAndItsSwitches) {
  GivenProperties given = BackupFiles("02:30", "D:\\backup\\exp*.dmp", "");
  given.catchUp = "on";
  given.wake = "on";
  EXPECT_EQ("/auto 02:30 /catchup /wake /expect \"D:\\backup\\exp*.dmp\"", CheckProperties(given, Drives).arguments);
  // A pattern is no time: catch-up without one is still refused.
  given.autoTime = "";
  // Takes the wake switch away as well, which leaves catch-up as the only one asked for without a
  // time.
  given.wake = "";
  EXPECT_TRUE(Has(CheckProperties(given, Drives).problems, u8"CATCHUP 的值“on”只能和定时一起使用"));
}

// As for the folders: the value as the message quotes it, and the reason that has to follow it.
struct RefusedPattern {
  std::string given, remembered;
  std::string quoted, why;
};

void PrintTo(const RefusedPattern& c, std::ostream* os) { PrintCase(c.given, c.remembered, os); }

class BackupFilesRefused : public ::testing::TestWithParam<RefusedPattern> {};

TEST_P(BackupFilesRefused, WithTheValueAndWhy) {
  // No time is given, so a pattern is checked for its own sake and not just beside a timed backup.
  const CheckedProperties checked = CheckProperties(BackupFiles("", GetParam().given, GetParam().remembered), Drives);
  EXPECT_TRUE(Has(checked.problems, GetParam().quoted + GetParam().why)) << checked.problems;
  EXPECT_TRUE(Has(checked.problems, kCancelled)) << checked.problems;
}

const std::string kPatternNotFull = u8"不是完整路径";
const std::string kNoFileName = u8"没有文件名";
const std::string kWildcardInFolder = u8"的文件夹部分里有 * 或 ?";
const std::string kPatternForbidden = u8"里有 Windows 文件名中不允许的字符";
const std::string kPatternTooLong = u8"太长：最多只能有 259 个字符";

// The pattern in quotation marks does not begin with a drive either, but has to be refused for its
// characters: the reason then points at the marks. A variable in place of the drive is no full
// path, and a wildcard in the server's name counts as one in the folder part. The too-long
// patterns have 3 + 257 = 260 characters, one more than allowed, and are quoted up to the 60th.
INSTANTIATE_TEST_SUITE_P(
    Values, BackupFilesRefused,
    ::testing::Values(
        RefusedPattern{"exp*.dmp", "", u8"BACKUPFILES 的值“exp*.dmp”", kPatternNotFull},
        RefusedPattern{"backup\\exp*.dmp", "", u8"BACKUPFILES 的值“backup\\exp*.dmp”", kPatternNotFull},
        RefusedPattern{"D:exp*.dmp", "", u8"BACKUPFILES 的值“D:exp*.dmp”", kPatternNotFull},
        RefusedPattern{"%BACKUPDIR%\\exp*.dmp", "", u8"BACKUPFILES 的值“%BACKUPDIR%\\exp*.dmp”", kPatternNotFull},
        RefusedPattern{"D:\\backup\\", "", u8"BACKUPFILES 的值“D:\\backup\\”", kNoFileName},
        RefusedPattern{"D:\\back*\\exp.dmp", "", u8"BACKUPFILES 的值“D:\\back*\\exp.dmp”", kWildcardInFolder},
        RefusedPattern{"\\\\server?\\share\\exp.dmp", "", u8"BACKUPFILES 的值“\\\\server?\\share\\exp.dmp”",
                       kWildcardInFolder},
        RefusedPattern{"D:\\backup\\exp|.dmp", "", u8"BACKUPFILES 的值“D:\\backup\\exp|.dmp”", kPatternForbidden},
        RefusedPattern{"D:\\backup\\<exp>.dmp", "", u8"BACKUPFILES 的值“D:\\backup\\<exp>.dmp”", kPatternForbidden},
        RefusedPattern{"\"D:\\backup\\exp.dmp\"", "", u8"BACKUPFILES 的值“\"D:\\backup\\exp.dmp\"”", kPatternForbidden},
        RefusedPattern{"D:\\backup\\a\tb.dmp", "", u8"BACKUPFILES 的值“D:\\backup\\a?b.dmp”", kPatternForbidden},
        RefusedPattern{"D:\\backup\\exp.dmp:x", "", u8"BACKUPFILES 的值“D:\\backup\\exp.dmp:x”", kPatternForbidden},
        RefusedPattern{"D:\\" + std::string(257, 'x'), "", "D:\\" + std::string(57, 'x') + u8"…”", kPatternTooLong},
        RefusedPattern{u8"D:\\" + Repeated(u8"站", 257), "", u8"D:\\" + Repeated(u8"站", 57) + u8"…”", kPatternTooLong},
        RefusedPattern{"", "backup\\*.dmp", u8"上次安装记下的 BACKUPFILES 值“backup\\*.dmp”", kPatternNotFull}));

// Every reason the package refuses a value for, and its own paragraph of the message, whole.
TEST(PropertyChecks, EachReasonHasItsOwnMessage) {
  // The advice at the end of several paragraphs, the same for each of them. The too-long folder
  // and the two drive messages end in advice of their own.
  const std::string folder = u8"请写成以盘符开头的完整路径，例如 WORKDIR=\"D:\\veldrane\\backup\"。";
  const std::string pattern = u8"请写成以盘符或 \\\\服务器\\共享 开头的完整路径，只有文件名可以用 * 和 ?，例如 "
                              u8"BACKUPFILES=\"D:\\backup\\exp*.dmp\"；BACKUPFILES=off 表示不检查备份文件。";
  struct Row {
    GivenProperties given;
    std::string paragraph;
  };
  GivenProperties time;
  time.autoTime = "24:00";
  GivenProperties catchUpValue;
  catchUpValue.autoTime = "02:30";
  catchUpValue.catchUp = "yes";
  GivenProperties catchUpAlone;
  catchUpAlone.catchUp = "on";
  // A copy of the bad time with both switches on. Its row expects the paragraph about the time and
  // nothing about the switches.
  GivenProperties timeWithCatchUp = time;
  timeWithCatchUp.catchUp = "on";
  timeWithCatchUp.wake = "on";
  GivenProperties wakeValue;
  wakeValue.autoTime = "02:30";
  wakeValue.wake = "yes";
  GivenProperties wakeAlone;
  wakeAlone.wake = "on";
  const std::string timeParagraph =
      u8"AUTOTIME 的值“24:00”不是有效的时间。请写成 HH:MM 或 H:MM（时 0-23，分 00-59，数字和冒号用全角或半角都可以），"
      u8"例如 AUTOTIME=02:30；AUTOTIME=off 表示不定时，程序启动时不开启自动备份。";
  // Each row has a single reason to be refused, and the texts are written out in full. A change to
  // the wording in the checks therefore needs the same change here.
  const Row rows[] = {
      {time, timeParagraph},
      // A time was given: catch-up is not also refused for want of one.
      {timeWithCatchUp, timeParagraph},
      {catchUpValue, u8"CATCHUP 的值“yes”不是有效的值。请写成 CATCHUP=on（或 1）：错过的自动备份补做一次；"
                     u8"或 CATCHUP=off（或 0）：不补做。"},
      {catchUpAlone, u8"CATCHUP 的值“on”只能和定时一起使用，现在没有定时。请同时给出 AUTOTIME，例如 AUTOTIME=02:30 CATCHUP=on。"},
      {wakeValue, u8"WAKE 的值“yes”不是有效的值。请写成 WAKE=on（或 1）：到了自动备份的时间唤醒睡眠中的计算机；"
                  u8"或 WAKE=off（或 0）：不唤醒。"},
      {wakeAlone, u8"WAKE 的值“on”只能和定时一起使用，现在没有定时。请同时给出 AUTOTIME，例如 AUTOTIME=02:30 WAKE=on。"},
      {WorkDir("\\\\s\\x", ""), u8"WORKDIR 的值“\\\\s\\x”是网络路径（以 \\\\ 开头）。cmd.exe 不能以网络路径作为当前文件夹，"
                                  u8"会改在 Windows 文件夹中运行，找不到 expdata.cmd 和 autoexpdata.cmd。" + folder},
      {WorkDir("x", ""), u8"WORKDIR 的值“x”不是完整路径。" + folder},
      {WorkDir("C:\\a|b", ""), u8"WORKDIR 的值“C:\\a|b”里有 Windows 文件夹名中不允许的字符。不能使用 < > \" | ? * 和看不见的字符"
                              u8"（显示为 ?），冒号只能紧跟在盘符后面。" + folder},
      {WorkDir("C:\\" + std::string(241, 'x'), ""),
       u8"WORKDIR 的值“C:\\" + std::string(57, 'x') + u8"…”太长：最多只能有 243 个字符，脚本的完整路径（再加上 \\autoexpdata.cmd）"
       u8"才不会超过 Windows 允许的 260 个字符。请选一个短一些的文件夹。"},
      {WorkDir("Q:\\x", ""), u8"WORKDIR 的值“Q:\\x”在 Q: 盘上，这台计算机上没有这个盘（或者它是只有当前用户映射的网络驱动器，"
                            u8"安装程序的服务看不到）。请选一个本机硬盘上的文件夹。"},
      {WorkDir("N:\\x", ""), u8"WORKDIR 的值“N:\\x”在 N: 盘上，这是网络驱动器：安装程序的服务不能在网络驱动器上创建文件夹。"
                            u8"请选一个本机硬盘上的文件夹。"},
      {BackupFiles("", "x.dmp", ""), u8"BACKUPFILES 的值“x.dmp”不是完整路径。" + pattern},
      {BackupFiles("", "D:\\x\\", ""), u8"BACKUPFILES 的值“D:\\x\\”没有文件名：最后一个反斜杠后面应该是备份文件的名称。" + pattern},
      {BackupFiles("", "D:\\*\\x", ""),
       u8"BACKUPFILES 的值“D:\\*\\x”的文件夹部分里有 * 或 ?：通配符只能用在最后一个反斜杠后面的文件名中。" + pattern},
      {BackupFiles("", "D:\\x|", ""), u8"BACKUPFILES 的值“D:\\x|”里有 Windows 文件名中不允许的字符。不能使用 < > \" | 和看不见的"
                                      u8"字符（显示为 ?），冒号只能紧跟在盘符后面。" + pattern},
      {BackupFiles("", "D:\\" + std::string(257, 'x'), ""),
       u8"BACKUPFILES 的值“D:\\" + std::string(57, 'x') + u8"…”太长：最多只能有 259 个字符，这是 Windows 允许的路径长度。" + pattern},
  };
  for (const Row& row : rows) {
    // Equality instead of a search: a second paragraph, a missing blank line or anything after the
    // closing sentence would fail.
    EXPECT_EQ(row.paragraph + "\r\n\r\n" + kCancelled, CheckProperties(row.given, Drives).problems);
  }
}

// The two reasons a switch is refused for: a value that is none of the accepted words, and "on" or
// "1" without a time. Values are matched whole, so "onx" and "10" are refused although they begin
// like accepted ones.
TEST(PropertyChecks, SwitchBesideTheTimeRefused) {
  struct Case {
    std::string time, catchUp, wake, quoted, why;
  };
  // Case is named in each element because auto-like deduction of the list in a range-for needs
  // elements of one known type. The temporaries live until the loop ends, so the reference is
  // valid throughout.
  for (const Case& c : {Case{"02:30", "yes", "", u8"CATCHUP 的值“yes”", u8"不是有效的值"},
                        Case{"02:30", "onx", "", u8"CATCHUP 的值“onx”", u8"不是有效的值"},
                        Case{"02:30", "10", "", u8"CATCHUP 的值“10”", u8"不是有效的值"},
                        Case{"", "on", "", u8"CATCHUP 的值“on”", u8"只能和定时一起使用"},
                        Case{"off", "1", "", u8"CATCHUP 的值“1”", u8"只能和定时一起使用"},
                        Case{"02:30", "", "wake", u8"WAKE 的值“wake”", u8"不是有效的值"},
                        Case{"02:30", "on", "2", u8"WAKE 的值“2”", u8"不是有效的值"},
                        Case{"", "", "on", u8"WAKE 的值“on”", u8"只能和定时一起使用"},
                        Case{"off", "", "1", u8"WAKE 的值“1”", u8"只能和定时一起使用"},
                        // Each switch asked for without a time is named.
                        Case{"", "on", "on", u8"WAKE 的值“on”", u8"只能和定时一起使用"}}) {
    // Nothing is remembered for the time, so an empty time in a row really means none.
    GivenProperties given = CatchUp(c.time, c.catchUp, "");
    given.wake = c.wake;
    const CheckedProperties checked = CheckProperties(given, Drives);
    EXPECT_TRUE(Has(checked.problems, c.quoted + c.why) && Has(checked.problems, kCancelled))
        << c.catchUp << " " << c.wake << ": " << checked.problems;
  }
}

// One pass reports both mistakes, so the user does not correct the first only to meet the second.
// The closing sentence still comes once, after both.
TEST(PropertyChecks, BothRefusedInOneMessage) {
  GivenProperties given;
  given.autoTime = "24:00";
  given.workDir = "scripts";
  const std::string message = CheckProperties(given, Drives).problems;
  const std::size_t time = message.find(u8"AUTOTIME 的值“24:00”");
  const std::size_t folder = message.find(u8"WORKDIR 的值“scripts”");
  const std::size_t cancelled = message.find(kCancelled);
  // npos is the largest value of its type, so the chain also proves that all three parts were
  // found: if the time or the folder were missing, its position could not be less than the next
  // one.
  EXPECT_TRUE(time < folder && folder < cancelled && cancelled != std::string::npos) << message;
  // The closing sentence ends exactly where the message ends, so nothing follows it.
  EXPECT_EQ(message.size(), cancelled + kCancelled.size()) << message;
}

// Both values are bad on purpose: the empty result can then only come from the removal. Otherwise
// a bad remembered or given value could keep the product from being removed.
TEST(PropertyChecks, NothingHoldsUpAnUninstall) {
  GivenProperties given;
  given.autoTime = "24:00";
  given.workDir = "scripts";
  // The word counts in any case and with spaces around it.
  for (const char* remove : {"ALL", "all", " All "}) {
    given.remove = remove;
    EXPECT_EQ("", CheckProperties(given, Drives).problems) << remove;
  }
  // Removing a feature is not an uninstall, nor is a word that begins with "all".
  for (const char* remove : {"Autostart", "allx", "al", "ALL,Program"}) {
    given.remove = remove;
    // The checks have to run as usual for these, so the bad values must be reported.
    EXPECT_NE("", CheckProperties(given, Drives).problems) << remove;
  }
}

// The first value has 100 nines, a line break and one more character: the quotation keeps 60 nines
// and ends in "…", and the line break lies beyond the cut. In the second, short value nothing is
// cut, and CR and LF become a "?" each.
TEST(PropertyChecks, TheMessageQuotesAValueShortAndWithoutControlCharacters) {
  const std::string message = CheckProperties(AutoTime(std::string(100, '9') + "\r\n" + u8"时", ""), Drives).problems;
  EXPECT_TRUE(Has(message, u8"AUTOTIME 的值“" + std::string(60, '9') + u8"…”")) << message;
  const std::string shortMessage = CheckProperties(AutoTime(u8"两点\r\n半", ""), Drives).problems;
  EXPECT_TRUE(Has(shortMessage, u8"AUTOTIME 的值“两点??半”")) << shortMessage;
  // DEL, a C1 control and bytes that are no whole character are shown as "?" too.
  const std::string bytes = CheckProperties(AutoTime("a\x7f" "b\xc2\x80" "c\x80" "d\xe4\xb8", ""), Drives).problems;
  EXPECT_TRUE(Has(bytes, u8"AUTOTIME 的值“a?b?c?d??”")) << bytes;
  // A cut never splits a character.
  const std::string chinese = CheckProperties(WorkDir(std::string(59, 'x') + u8"站点脚本", ""), Drives).problems;
  // 59 letters and 站 make the 60 characters that are shown. The cut counts characters, so the
  // three bytes of 站 stay together; the value is refused as no full path, which is enough to have
  // it quoted.
  EXPECT_TRUE(Has(chinese, std::string(59, 'x') + u8"站…”")) << chinese;
}

}  // namespace
}  // namespace installer_test
