/*
 * Feeds CheckProperties with property values as given at an install and as remembered from an
 * earlier one, and compares what comes back: the problems text, the settings and the shortcuts'
 * arguments. Small builders fill the properties under test and leave the rest at their defaults,
 * so an unexpected problem points at those properties. Accepted and refused values stand in tables
 * that run through parameterized fixtures; an empty problems string means accepted. Plain tests
 * after them cover refusals that span properties, uninstalls and the way a value is quoted.
 */
#include "package/property_checks.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace package_test {
namespace {

using package::CheckedProperties;
using package::CheckProperties;
using package::GivenProperties;

// Texts are UTF-8 here, as Windows Installer's properties reach the checks.
const std::string kCancelled = u8"安装已取消，没有做任何更改。";

// The folder stays empty, which the first row of WorkDirAccepted shows to be no problem in itself,
// so a message can only be about the time.
GivenProperties AutoTime(const std::string& given, const std::string& remembered) {
  GivenProperties properties;
  properties.autoTime = given;
  properties.rememberedAutoTime = remembered;
  return properties;
}

// The time stays empty and so counts as "off", as a row of AutoTimeAccepted shows; a message here
// is about the folder.
GivenProperties WorkDir(const std::string& given, const std::string& remembered) {
  GivenProperties properties;
  properties.workDir = given;
  properties.rememberedWorkDir = remembered;
  return properties;
}

// Compares bytes, which is enough for the Chinese texts because both sides are UTF-8.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A case in the test list: the given and the remembered value.
void PrintCase(const std::string& given, const std::string& remembered, std::ostream* os) {
  *os << "given \"" << given << "\", remembered \"" << remembered << "\"";
}

// The two results differ when there is no time: the setting is then the word "off", but the
// arguments are empty.
struct TimeCase {
  std::string given, remembered;
  std::string setting, arguments;  // what is remembered next, what the shortcuts get
};

// GoogleTest finds PrintTo by the argument's type, so it must stay in the namespace of TimeCase.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const TimeCase& c, std::ostream* os) { PrintCase(c.given, c.remembered, os); }

// Empty, but needed: a table is instantiated for a fixture by name, so a table with its own case
// type needs its own fixture.
class AutoTimeAccepted : public ::testing::TestWithParam<TimeCase> {};

TEST_P(AutoTimeAccepted, GivesTheShortcutsTheirArguments) {
  const CheckedProperties checked = CheckProperties(AutoTime(GetParam().given, GetParam().remembered));
  EXPECT_EQ("", checked.problems);
  EXPECT_EQ(GetParam().setting, checked.autoTime);
  EXPECT_EQ(GetParam().arguments, checked.arguments);
}

// Each setting here must itself be readable as a remembered value, since it comes back as one at
// the next install: " 2:30\t" becomes "02:30", and a remembered "02:30" with nothing given yields
// "02:30" again.
INSTANTIATE_TEST_SUITE_P(
    Values, AutoTimeAccepted,
    ::testing::Values(TimeCase{"02:30", "", "02:30", "/auto 02:30"},
                      // As the program reads /auto: spaces around it, one hour digit (padded here).
                      TimeCase{" 2:30\t", "", "02:30", "/auto 02:30"},
                      TimeCase{"0:00", "", "00:00", "/auto 00:00"},
                      TimeCase{"23:59", "", "23:59", "/auto 23:59"},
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

// The quoted text includes the words before the value, because these tell a given value from a
// remembered one.
struct RefusedTime {
  std::string given, remembered;
  std::string quoted;  // how the message names the value
};

void PrintTo(const RefusedTime& c, std::ostream* os) { PrintCase(c.given, c.remembered, os); }

class AutoTimeRefused : public ::testing::TestWithParam<RefusedTime> {};

TEST_P(AutoTimeRefused, WithTheValueAndTheAcceptedForm) {
  const CheckedProperties checked = CheckProperties(AutoTime(GetParam().given, GetParam().remembered));
  const std::string& message = checked.problems;
  // The reason is joined directly to the closing quotation mark, so a message with the right value
  // but another reason after it fails.
  EXPECT_TRUE(Has(message, GetParam().quoted + u8"不是有效的时间")) << message;
  EXPECT_TRUE(Has(message, u8"HH:MM 或 H:MM（时 0-23，分 00-59），例如 AUTOTIME=02:30")) << message;
  EXPECT_TRUE(Has(message, "AUTOTIME=off")) << message;
  EXPECT_TRUE(Has(message, kCancelled)) << message;
  // A refused time must not leak into the shortcuts, not even in part.
  EXPECT_EQ("", checked.arguments);
}

// The hour ends at 23 and the minute at 59, and the minute needs two digits, so "2:3" fails where
// "2:30" passes. Spaces around the value are dropped before it is quoted: " 02:30x " appears as
// “02:30x”. Full-width digits are not accepted as digits. The row with "none" shows that a bad
// given value is refused even when a good one is remembered.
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
        RefusedTime{u8"０２:３０", "", u8"AUTOTIME 的值“０２:３０”"},
        RefusedTime{"of", "", u8"AUTOTIME 的值“of”"},
        RefusedTime{"none", "02:30", u8"AUTOTIME 的值“none”"},
        // A remembered value is checked as a given one, and said to be the remembered one.
        RefusedTime{"", "25:00", u8"上次安装记下的 AUTOTIME 值“25:00”"}));

// Takes the time as well, because the switch has an effect only beside one. The remembered time
// stays empty, so an empty time here means that none is set.
GivenProperties CatchUp(const std::string& time, const std::string& given, const std::string& remembered) {
  GivenProperties properties;
  properties.autoTime = time;
  properties.catchUp = given;
  properties.rememberedCatchUp = remembered;
  return properties;
}

struct CatchUpCase {
  std::string time, given, remembered;
  std::string setting, arguments;
};

// The time is printed too, since two rows share the same given and remembered values and differ
// only in it.
void PrintTo(const CatchUpCase& c, std::ostream* os) {
  *os << "AUTOTIME \"" << c.time << "\", ";
  PrintCase(c.given, c.remembered, os);
}

class CatchUpAccepted : public ::testing::TestWithParam<CatchUpCase> {};

// The setting and the arguments are checked apart, because a remembered "on" is kept as the
// setting while the time is off and the arguments are empty.
TEST_P(CatchUpAccepted, AddsTheSwitchBesideTheTime) {
  const CheckedProperties checked = CheckProperties(CatchUp(GetParam().time, GetParam().given, GetParam().remembered));
  EXPECT_EQ("", checked.problems);
  EXPECT_EQ(GetParam().setting, checked.catchUp);
  EXPECT_EQ(GetParam().arguments, checked.arguments);
}

// "1" and "0" are other spellings of "on" and "off", and the setting comes out as the word. The
// switch follows the time: "02:30" with "on" gives "/auto 02:30 /catchup".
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

struct FolderCase {
  std::string given, remembered;
  std::string workDir;  // to install with
};

void PrintTo(const FolderCase& c, std::ostream* os) { PrintCase(c.given, c.remembered, os); }

class WorkDirAccepted : public ::testing::TestWithParam<FolderCase> {};

// The result is compared exactly, so it also shows what must not change: "d:/veldrane/" gets
// backslashes but keeps its small drive letter and its last separator.
TEST_P(WorkDirAccepted, IsAFullPathOnADrive) {
  const CheckedProperties checked = CheckProperties(WorkDir(GetParam().given, GetParam().remembered));
  EXPECT_EQ("", checked.problems);
  EXPECT_EQ(GetParam().workDir, checked.workDir);
}

INSTANTIATE_TEST_SUITE_P(Values, WorkDirAccepted,
                         ::testing::Values(FolderCase{"", "", ""},
                                           FolderCase{u8"C:\\Veldrane 站点脚本", "", u8"C:\\Veldrane 站点脚本"},
                                           FolderCase{" D:\\veldrane\\backup\t", "", "D:\\veldrane\\backup"},
                                           FolderCase{"d:/veldrane/", "", "d:\\veldrane\\"},
                                           FolderCase{"C:\\", "", "C:\\"},
                                           FolderCase{"", "E:\\site\\", "E:\\site\\"},
                                           FolderCase{"  ", "E:\\site", "E:\\site"},
                                           FolderCase{"F:\\new", "E:\\site", "F:\\new"}));

// The network flag picks the reason expected in the message, and whether the message must mention
// the two script files.
struct RefusedFolder {
  std::string given, remembered;
  std::string quoted;
  bool network;
};

void PrintTo(const RefusedFolder& c, std::ostream* os) { PrintCase(c.given, c.remembered, os); }

class WorkDirRefused : public ::testing::TestWithParam<RefusedFolder> {};

TEST_P(WorkDirRefused, WithTheValueAndTheAcceptedForm) {
  const std::string message = CheckProperties(WorkDir(GetParam().given, GetParam().remembered)).problems;
  const std::string why = GetParam().network ? u8"是网络路径" : u8"不是完整路径";
  EXPECT_TRUE(Has(message, GetParam().quoted + why)) << message;
  // Compared for equality, so the sentence about the scripts must be present for a network path
  // and absent for any other refusal in the table.
  EXPECT_EQ(GetParam().network, Has(message, u8"找不到 expdata.cmd 和 autoexpdata.cmd")) << message;
  EXPECT_TRUE(Has(message, u8"以盘符开头的完整路径，例如 WORKDIR=\"D:\\veldrane\\backup\"")) << message;
  EXPECT_TRUE(Has(message, kCancelled)) << message;
}

// A drive letter alone is not enough: Windows resolves "C:" and "C:scripts" against that drive's
// current directory, and "\veldrane" against the current drive. A start of two separators counts
// as a network path, with slashes as well, and so does the "\\?\" form though it names drive C.
// The value is quoted with its separators as given.
INSTANTIATE_TEST_SUITE_P(
    Values, WorkDirRefused,
    ::testing::Values(RefusedFolder{"\\\\server\\share\\backup", "", u8"WORKDIR 的值“\\\\server\\share\\backup”", true},
                      RefusedFolder{" //server/share ", "", u8"WORKDIR 的值“//server/share”", true},
                      RefusedFolder{"\\\\?\\C:\\veldrane", "", u8"WORKDIR 的值“\\\\?\\C:\\veldrane”", true},
                      RefusedFolder{"scripts", "", u8"WORKDIR 的值“scripts”", false},
                      RefusedFolder{".\\scripts", "", u8"WORKDIR 的值“.\\scripts”", false},
                      RefusedFolder{"C:", "", u8"WORKDIR 的值“C:”", false},
                      RefusedFolder{"C:scripts", "", u8"WORKDIR 的值“C:scripts”", false},
                      RefusedFolder{"\\veldrane", "", u8"WORKDIR 的值“\\veldrane”", false},
                      RefusedFolder{"1:\\veldrane", "", u8"WORKDIR 的值“1:\\veldrane”", false},
                      RefusedFolder{u8"站:\\脚本", "", u8"WORKDIR 的值“站:\\脚本”", false},
                      RefusedFolder{"", "\\\\server\\share", u8"上次安装记下的 WORKDIR 值“\\\\server\\share”", true}));

// "onx" and "10" begin with accepted words, so a check of the beginning alone would let them
// through. A given "on" without a time is refused, unlike the remembered one in CatchUpAccepted.
TEST(PropertyChecks, CatchUpRefused) {
  struct Case {
    std::string time, given, quoted, why;
  };
  for (const Case& c : {Case{"02:30", "yes", u8"CATCHUP 的值“yes”", u8"不是有效的值"},
                        Case{"02:30", "onx", u8"CATCHUP 的值“onx”", u8"不是有效的值"},
                        Case{"02:30", "10", u8"CATCHUP 的值“10”", u8"不是有效的值"},
                        Case{"", "on", u8"CATCHUP 的值“on”", u8"只能和定时一起使用"},
                        Case{"off", "1", u8"CATCHUP 的值“1”", u8"只能和定时一起使用"}}) {
    const CheckedProperties checked = CheckProperties(CatchUp(c.time, c.given, ""));
    EXPECT_TRUE(Has(checked.problems, c.quoted + c.why) && Has(checked.problems, kCancelled))
        << c.given << ": " << checked.problems;
  }
}

TEST(PropertyChecks, BothRefusedInOneMessage) {
  GivenProperties given;
  given.autoTime = "24:00";
  given.workDir = "scripts";
  const std::string message = CheckProperties(given).problems;
  const std::size_t time = message.find(u8"AUTOTIME 的值“24:00”");
  const std::size_t folder = message.find(u8"WORKDIR 的值“scripts”");
  const std::size_t cancelled = message.find(kCancelled);
  // npos is the largest value of its type, so the rising order together with the last test proves
  // that all three parts were found.
  EXPECT_TRUE(time < folder && folder < cancelled && cancelled != std::string::npos) << message;
  // find returns the first match, so a match that ends the message also shows that the sentence
  // about the cancelled install appears once, not after each problem.
  EXPECT_EQ(message.size(), cancelled + kCancelled.size()) << message;
}

// The values are the two that BothRefusedInOneMessage shows to be refused; a remembered bad value
// must not keep the product from being removed.
TEST(PropertyChecks, NothingHoldsUpAnUninstall) {
  GivenProperties given;
  given.autoTime = "24:00";
  given.workDir = "scripts";
  for (const char* remove : {"ALL", "all", " All "}) {
    given.remove = remove;
    EXPECT_EQ("", CheckProperties(given).problems) << remove;
  }
  // Removing a feature is not an uninstall.
  given.remove = "Autostart";
  // The same two values are refused again here, which shows that the loop above passed because of
  // the remove value.
  EXPECT_NE("", CheckProperties(given).problems);
}

TEST(PropertyChecks, TheMessageQuotesAValueShortAndWithoutControlCharacters) {
  // After 60 of the 100 nines comes an ellipsis in place of the rest, line break included.
  const std::string message = CheckProperties(AutoTime(std::string(100, '9') + "\r\n" + u8"时", "")).problems;
  EXPECT_TRUE(Has(message, u8"AUTOTIME 的值“" + std::string(60, '9') + u8"…”")) << message;
  // Here nothing is cut, so the line break shows: its two characters each become a question mark.
  const std::string shortMessage = CheckProperties(AutoTime(u8"两点\r\n半", "")).problems;
  EXPECT_TRUE(Has(shortMessage, u8"AUTOTIME 的值“两点??半”")) << shortMessage;
  // A cut never splits a character.
  const std::string chinese = CheckProperties(WorkDir(std::string(59, 'x') + u8"站点脚本", "")).problems;
  // The character after the 59 letters is the 60th, but in UTF-8 it takes bytes 60 to 62. It must
  // appear whole, with the ellipsis after it; a cut at byte 60 would leave a broken character.
  EXPECT_TRUE(Has(chinese, std::string(59, 'x') + u8"站…”")) << chinese;
}

}  // namespace
}  // namespace package_test
