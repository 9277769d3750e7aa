#include "backup/command_line.h"

#include "backup/schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fakes.h"

namespace backup_test {
namespace {

using backup::AppliedDaily;
using backup::ReadCommandLine;
using backup::StartRequest;
using Kind = StartRequest::Kind;
using Problem = StartRequest::Problem;

// What runs after the plain start: off, with no policy (or a policy's off).
AppliedDaily Off() { return AppliedDaily(); }

// On at a group policy's time.
AppliedDaily ByPolicy(int hour, int minute) {
  AppliedDaily now;
  now.daily.on = true;
  now.daily.time = {hour, minute};
  now.managed = true;
  return now;
}

struct Accepted {
  std::string commandLine;
  int hour;
  int minute;
  bool catchUp = false;
  bool wake = false;
  std::string expect = "";  // /expect's pattern as the program keeps it
};

// The command line as the test list shows it, control and non-ASCII bytes escaped.
void PrintCommandLine(const std::string& text, std::ostream* os) {
  *os << '"';
  for (char c : text) {
    // Where char is signed, \xa3 would be negative and %02x would print it with leading ffffff.
    // The unsigned copy gives the four characters \xa3, which fit in escaped with the closing NUL.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
      *os << escaped;
    } else {
      *os << c;
    }
  }
  *os << '"';
}

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
void PrintTo(const Accepted& c, std::ostream* os) { PrintCommandLine(c.commandLine, os); }

class CommandLineAccepts : public ::testing::TestWithParam<Accepted> {};

TEST_P(CommandLineAccepts, TheAutoSwitchWithATime) {
  const FakeEnvironment environment;
  const StartRequest request = ReadCommandLine(GetParam().commandLine, &environment);
  EXPECT_EQ(Kind::AutoBackup, request.kind);
  EXPECT_EQ(GetParam().hour, request.time.hour);
  EXPECT_EQ(GetParam().minute, request.time.minute);
  EXPECT_EQ(GetParam().catchUp, request.catchUp);
  EXPECT_EQ(GetParam().wake, request.wake);
  EXPECT_EQ(GetParam().expect, request.expect);
  EXPECT_EQ(Problem::None, request.problem);
}

// 自 in code page 936.
std::string Zi(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "\xd7\xd4";
  return text;
}

// The longest pattern, 259 characters, and one more; and 259 characters that are 511 bytes.
const std::string kPattern259 = "D:\\" + std::string(252, 'x') + ".dmp";
const std::string kPattern260 = "D:\\" + std::string(253, 'x') + ".dmp";
const std::string kChinese259 = "D:\\" + Zi(252) + ".dmp";

INSTANTIATE_TEST_SUITE_P(Forms, CommandLineAccepts,
                         ::testing::Values(Accepted{"/auto 02:30", 2, 30},
                                           Accepted{"-auto 02:30", 2, 30},
                                           Accepted{"/AUTO 23:59", 23, 59},
                                           Accepted{"-Auto 0:00", 0, 0},
                                           Accepted{"/auto 9:05", 9, 5},
                                           Accepted{"  \t/auto \t 12:00\t  ", 12, 0},
                                           // Full-width digits and colon, as a Chinese input method types them.
                                           Accepted{"/auto 02\xa3\xba""30", 2, 30},
                                           Accepted{"/auto \xa3\xb2\xa3\xb3:\xa3\xb5\xa3\xb9", 23, 59},
                                           // /catchup beside the time, in either order.
                                           Accepted{"/auto 02:30 /catchup", 2, 30, true},
                                           Accepted{"-CatchUp\t-auto 2:30 ", 2, 30, true},
                                           // /wake beside the time, in any order with /catchup.
                                           Accepted{"/auto 02:30 /wake", 2, 30, false, true},
                                           Accepted{"-WAKE /auto 23:59", 23, 59, false, true},
                                           Accepted{"/auto 02:30 /catchup /wake", 2, 30, true, true},
                                           Accepted{"/wake /catchup /auto 0:00", 0, 0, true, true},
                                           Accepted{"/catchup /auto 2:30 -Wake", 2, 30, true, true},
                                           // /expect in any order beside them, as the installer writes it (last, quoted).
                                           Accepted{"/auto 02:30 /catchup /wake /expect \"D:\\my backups\\exp*.dmp\"", 2, 30,
                                                    true, true, "D:\\my backups\\exp*.dmp"},
                                           Accepted{"/auto 02:30 /expect D:\\backup\\exp*.dmp", 2, 30, false, false,
                                                    "D:\\backup\\exp*.dmp"},
                                           Accepted{"-EXPECT \"\\\\server\\backup\\%COMPUTERNAME%-*.dmp\"\t/auto 2:30 /wake", 2,
                                                    30, false, true, "\\\\server\\backup\\%COMPUTERNAME%-*.dmp"},
                                           Accepted{"/catchup /expect \"D:\\a b\\x.dmp\" /auto 23:59", 23, 59, true, false,
                                                    "D:\\a b\\x.dmp"},
                                           // Blanks inside the quotes around it are no part of it.
                                           Accepted{"/auto 0:00 /expect \" \tD:\\x.dmp  \"", 0, 0, false, false, "D:\\x.dmp"},
                                           Accepted{"/auto 02:30 /expect \"D:\\\xb1\xb8\xb7\xdd\\exp*.dmp\"", 2, 30, false, false,
                                                    "D:\\\xb1\xb8\xb7\xdd\\exp*.dmp"},  // D:\备份\exp*.dmp
                                           // The line's 256 bytes do not count the pattern, which has its own 259 characters.
                                           Accepted{"/auto 02:30 /expect " + kPattern259, 2, 30, false, false, kPattern259},
                                           Accepted{"/auto 02:30 /expect \"" + kChinese259 + "\"", 2, 30, false, false,
                                                    kChinese259}));

// /expect without /auto: the backups are looked at while the daily backup is off, or set by a
// group policy; the start is otherwise the plain one.
TEST(CommandLine, ExpectAloneIsThePlainStartWithItsPattern) {
  const FakeEnvironment environment;
  struct Row {
    const char* commandLine;
    const char* expect;
  };
  const Row rows[] = {
      {"/expect D:\\backup\\exp*.dmp", "D:\\backup\\exp*.dmp"},
      {" -Expect \"D:\\my backups\\exp*.dmp\" ", "D:\\my backups\\exp*.dmp"},
      {"/expect \"D:\\%COMPUTERNAME%\\x.dmp\"", "D:\\%COMPUTERNAME%\\x.dmp"},
  };
  for (const Row& row : rows) {
    const StartRequest request = ReadCommandLine(row.commandLine, &environment);
    EXPECT_EQ(Kind::Plain, request.kind) << row.commandLine;
    EXPECT_EQ(row.expect, request.expect) << row.commandLine;
    EXPECT_FALSE(request.catchUp || request.wake);
  }
  EXPECT_TRUE(ReadCommandLine("/auto 02:30").expect.empty());
  EXPECT_TRUE(ReadCommandLine("").expect.empty());
}

TEST(CommandLine, HelpShowsTheUsage) {
  for (const char* text : {"/?", "-?", " /HELP ", "-Help", "/? /auto 02:30"}) {
    EXPECT_EQ(Kind::Usage, ReadCommandLine(text).kind) << text;
  }
  const std::string usage = backup::UsageMessage(Off());
  EXPECT_NE(std::string::npos, usage.find("/auto HH:MM /catchup")) << usage;
  EXPECT_NE(std::string::npos, usage.find("/auto HH:MM /wake")) << usage;
  EXPECT_NE(std::string::npos, usage.find("/expect \"D:\\backup\\exp*.dmp\"")) << usage;
  EXPECT_NE(std::string::npos, usage.find("自动备份没有开启")) << usage;
  EXPECT_EQ(Kind::NotUnderstood, ReadCommandLine("/??").kind);
  EXPECT_EQ(Kind::NotUnderstood, ReadCommandLine("/helpx").kind);
}

TEST(CommandLine, NothingOrOnlySpacesIsThePlainStart) {
  // Blank input is a valid start without a schedule, not a refusal, so problem has to stay None.
  for (const char* text : {"", " ", "\t \t"}) {
    const StartRequest request = ReadCommandLine(text);
    EXPECT_EQ(Kind::Plain, request.kind) << '"' << text << '"';
    EXPECT_EQ(Problem::None, request.problem);
  }
}

struct Refused {
  // A std::string rather than a pointer, because one row carries a NUL inside its counted length
  // and others are built by repetition.
  std::string commandLine;
  Problem problem;
  std::string words;  // as the message shows them
};

void PrintTo(const Refused& c, std::ostream* os) { PrintCommandLine(c.commandLine, os); }

class CommandLineRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(CommandLineRefuses, WithWhatWasNotUnderstood) {
  const StartRequest request = ReadCommandLine(GetParam().commandLine);
  EXPECT_EQ(Kind::NotUnderstood, request.kind);
  EXPECT_EQ(GetParam().problem, request.problem);
  EXPECT_EQ(GetParam().words, request.words);
  EXPECT_FALSE(request.catchUp);
  EXPECT_FALSE(request.wake);
  // Each is logged for the site, as a warning naming the words and that the daily backup is off.
  const backup::Event event = backup::RefusedEvent(request, Off());
  EXPECT_EQ(1300u, event.id);
  EXPECT_EQ(backup::EventLevel::Warning, event.level);
  ASSERT_EQ(4u, event.strings.size());
  EXPECT_EQ(GetParam().words, event.strings[1]);
  EXPECT_EQ("off", event.strings[3]);
}

const std::string kLongWord(40, 'x');

const std::string kWord24 = "/" + std::string(23, 'x');

INSTANTIATE_TEST_SUITE_P(
    Kinds, CommandLineRefuses,
    ::testing::Values(
        Refused{"/start", Problem::UnknownSwitch, "/start"},
        Refused{"02:30", Problem::UnknownSwitch, "02:30"},
        Refused{"--auto 02:30", Problem::UnknownSwitch, "--auto"},
        Refused{"/auto02:30", Problem::UnknownSwitch, "/auto02:30"},
        Refused{"/auto=02:30", Problem::UnknownSwitch, "/auto=02:30"},
        Refused{"auto 02:30", Problem::UnknownSwitch, "auto"},
        Refused{"/autox 02:30", Problem::UnknownSwitch, "/autox"},
        Refused{"/auto", Problem::MissingTime, "/auto"},
        Refused{"  -AUTO  ", Problem::MissingTime, "-AUTO"},
        Refused{"/auto 2:3", Problem::BadTime, "2:3"},
        Refused{"/auto 123:00", Problem::BadTime, "123:00"},
        Refused{"/auto 02:300", Problem::BadTime, "02:300"},
        Refused{"/auto 0230", Problem::BadTime, "0230"},
        Refused{"/auto 02.30", Problem::BadTime, "02.30"},
        Refused{"/auto :30", Problem::BadTime, ":30"},
        Refused{"/auto 02:", Problem::BadTime, "02:"},
        Refused{"/auto 02:30:00", Problem::BadTime, "02:30:00"},
        Refused{"/auto +2:30", Problem::BadTime, "+2:30"},
        Refused{"/auto 02 30", Problem::BadTime, "02"},
        // Chinese text is shown as typed.
        Refused{"/auto \xc1\xbd\xb5\xe3\xb0\xeb", Problem::BadTime, "\xc1\xbd\xb5\xe3\xb0\xeb"},  // 两点半
        // The form of a time, but one that never comes: the shortcut has to be fixed.
        Refused{"/auto 25:00", Problem::TimeNeverComes, "25:00"},
        Refused{"/auto 12:60 /catchup", Problem::TimeNeverComes, "12:60"},
        Refused{"/auto \xa3\xb2\xa3\xb4\xa3\xba""00", Problem::TimeNeverComes, "\xa3\xb2\xa3\xb4\xa3\xba""00"},
        Refused{"/auto 02:30 /auto 03:00", Problem::ExtraWords, "/auto 03:00"},
        Refused{"/auto 02:30 now", Problem::ExtraWords, "now"},
        // Each run of spaces and tabs shown as one space, none at the end.
        Refused{"/auto 02:30 a  b \t ", Problem::ExtraWords, "a b"},
        Refused{"/auto 02:30 a\t \tb", Problem::ExtraWords, "a b"},
        // /catchup twice is said as such, wherever the second one stands.
        Refused{"/auto 02:30 /catchup /catchup", Problem::CatchUpTwice, "/catchup"},
        Refused{"/catchup /catchup", Problem::CatchUpTwice, "/catchup"},
        Refused{"-catchup /auto 02:30 /CATCHUP", Problem::CatchUpTwice, "/CATCHUP"},
        Refused{"/catchup -CatchUp /auto 02:30", Problem::CatchUpTwice, "-CatchUp"},
        Refused{"/auto /catchup 02:30", Problem::MissingTime, "/auto"},
        Refused{"/catchup", Problem::CatchUpWithoutTime, "/catchup"},
        Refused{"/catchupx /auto 02:30", Problem::UnknownSwitch, "/catchupx"},
        Refused{"/catch /auto 02:30", Problem::UnknownSwitch, "/catch"},
        // /wake only beside a time, once.
        Refused{"/wake", Problem::WakeWithoutTime, "/wake"},
        Refused{"/catchup /wake", Problem::CatchUpWithoutTime, "/catchup"},
        Refused{"/wake /catchup", Problem::CatchUpWithoutTime, "/catchup"},
        Refused{"/auto 02:30 /wake /wake", Problem::WakeTwice, "/wake"},
        Refused{"-wake /catchup /auto 02:30 /WAKE", Problem::WakeTwice, "/WAKE"},
        Refused{"/auto /wake 02:30", Problem::MissingTime, "/auto"},
        Refused{"/auto 02:30 /wake now", Problem::ExtraWords, "now"},
        Refused{"/auto 25:00 /wake", Problem::TimeNeverComes, "25:00"},
        Refused{"/wakeup /auto 02:30", Problem::UnknownSwitch, "/wakeup"},
        // Long words are cut short at a character; exactly ShownWordsLength bytes are not.
        Refused{"/" + kLongWord, Problem::UnknownSwitch, "/" + kLongWord.substr(0, 23) + "..."},
        Refused{kWord24, Problem::UnknownSwitch, kWord24},
        Refused{kWord24 + "y", Problem::UnknownSwitch, kWord24 + "..."},
        Refused{"/" + Zi(12), Problem::UnknownSwitch, "/" + Zi(11) + "..."},
        Refused{"/auto 02:30 " + std::string(23, 'x') + " y", Problem::ExtraWords, std::string(23, 'x') + "..."},
        // Bytes that are no character shown as '?': \x80, \xff, a lead byte without its second.
        Refused{"/x\x80y", Problem::UnknownSwitch, "/x?y"},
        Refused{"/\xff", Problem::UnknownSwitch, "/?"},
        Refused{"/\xd7 /auto 02:30", Problem::UnknownSwitch, "/?"},
        Refused{"/\xd7\xd4\xb6\xaf", Problem::UnknownSwitch, "/\xd7\xd4\xb6\xaf"},  // /自动
        // The whole line's problems show the line, from its first word to its last.
        Refused{"/auto " + std::string(300, ' ') + "02:30", Problem::TooLong, "/auto 02:30"},
        Refused{std::string(300, 'x'), Problem::TooLong, std::string(24, 'x') + "..."},
        Refused{" /auto \"02:30\" ", Problem::Quote, "/auto \"02:30\""},
        Refused{"\"/auto\" 02:30", Problem::Quote, "\"/auto\" 02:30"},
        Refused{"/auto 02:30\r\n", Problem::ControlCharacter, "/auto 02:30??"},
        Refused{std::string("/auto 02:30\0", 12), Problem::ControlCharacter, "/auto 02:30?"},
        Refused{"/auto 02:30\x7f", Problem::ControlCharacter, "/auto 02:30?"},
        // /expect: its pattern is the one quoted word the line may hold.
        Refused{"/expect \"D:\\a b.dmp\" /expect \"D:\\c d.dmp\"", Problem::Quote, "/expect \"D:\\a b.dmp\" /ex..."},
        Refused{"/expect \"D:\\a b.dmp", Problem::Quote, "/expect \"D:\\a b.dmp"},
        Refused{"/expect \"D:\\a\"b.dmp", Problem::Quote, "/expect \"D:\\a\"b.dmp"},
        Refused{"/expect D:\\a\"b.dmp\"", Problem::Quote, "/expect D:\\a\"b.dmp\""},
        Refused{"/auto \"02:30\" /expect D:\\x.dmp", Problem::Quote, "/auto \"02:30\" /expect D:..."},
        Refused{"\"/expect\" D:\\x.dmp", Problem::Quote, "\"/expect\" D:\\x.dmp"},
        Refused{"/expect", Problem::ExpectWithoutPattern, "/expect"},
        Refused{"/auto 02:30 -EXPECT  ", Problem::ExpectWithoutPattern, "-EXPECT"},
        Refused{"/expect /auto 02:30", Problem::ExpectWithoutPattern, "/expect"},
        Refused{"/auto 02:30 /expect /wake", Problem::ExpectWithoutPattern, "/expect"},
        Refused{"/auto /expect D:\\x.dmp", Problem::MissingTime, "/auto"},
        Refused{"/expect D:\\a.dmp /expect D:\\b.dmp", Problem::ExpectTwice, "/expect"},
        Refused{"/expect \"D:\\a b.dmp\" /auto 02:30 -Expect D:\\a.dmp", Problem::ExpectTwice, "-Expect"},
        Refused{"/expectx D:\\a.dmp", Problem::UnknownSwitch, "/expectx"},
        Refused{"/auto 02:30 /expect D:\\a.dmp now", Problem::ExtraWords, "now"},
        Refused{"/expect D:\\a.dmp /catchup", Problem::CatchUpWithoutTime, "/catchup"},
        // The line without its pattern is read up to 256 bytes.
        Refused{"/expect D:\\a.dmp" + std::string(250, ' ') + "/x", Problem::TooLong, "/expect D:\\a.dmp /x"}));

// A pattern the program cannot use: not understood, the pattern's own word in the event.
struct BadPattern {
  std::string commandLine;
  std::string words;   // the pattern as the message shows it
  const char* reason;  // the event's
};

void PrintTo(const BadPattern& c, std::ostream* os) { PrintCommandLine(c.commandLine, os); }

class CommandLineRefusesThePattern : public ::testing::TestWithParam<BadPattern> {};

TEST_P(CommandLineRefusesThePattern, NamingWhyInItsEvent) {
  const FakeEnvironment environment;
  const StartRequest request = ReadCommandLine(GetParam().commandLine, &environment);
  EXPECT_EQ(Kind::NotUnderstood, request.kind);
  EXPECT_EQ(Problem::ExpectBadPattern, request.problem);
  EXPECT_EQ(GetParam().words, request.words);
  EXPECT_TRUE(request.expect.empty());
  const std::vector<std::string> strings = backup::RefusedEvent(request, Off()).strings;
  ASSERT_EQ(4u, strings.size());
  EXPECT_EQ(GetParam().words.empty() ? "-" : GetParam().words, strings[1]);
  EXPECT_EQ(GetParam().reason, strings[2]);
  EXPECT_EQ("off", strings[3]);
}

INSTANTIATE_TEST_SUITE_P(
    Words, CommandLineRefusesThePattern,
    ::testing::Values(BadPattern{"/expect backup\\exp*.dmp", "backup\\exp*.dmp", "expect-relative"},
                      BadPattern{"/auto 02:30 /expect \"D:\\..\\x.dmp\"", "D:\\..\\x.dmp", "expect-relative"},
                      // Full as written, not after the program's environment expanded it.
                      BadPattern{"/expect D:\\%UP%\\x.dmp", "D:\\%UP%\\x.dmp", "expect-relative"},
                      BadPattern{"/expect D:\\backup\\", "D:\\backup\\", "expect-no-file-name"},
                      BadPattern{"/expect D:\\back*\\x.dmp /auto 02:30", "D:\\back*\\x.dmp", "expect-wildcard-in-folder"},
                      BadPattern{"/expect D:\\%WILD%\\x.dmp", "D:\\%WILD%\\x.dmp", "expect-wildcard-in-folder"},
                      BadPattern{"/expect \"D:\\a|b.dmp\"", "D:\\a|b.dmp", "expect-forbidden-character"},
                      BadPattern{"/expect D:\\a<b.dmp", "D:\\a<b.dmp", "expect-forbidden-character"},
                      BadPattern{"/expect " + kPattern260, "D:\\" + std::string(21, 'x') + "...", "expect-too-long"},
                      BadPattern{"/expect \"" + kChinese259 + "x\"", "D:\\" + Zi(10) + "...", "expect-too-long"},
                      BadPattern{"/expect D:\\backup\\%NOPE%-*.dmp", "D:\\backup\\%NOPE%-*.dmp", "expect-undefined-variable"},
                      BadPattern{"/expect \"\"", "", "expect-empty"},
                      BadPattern{"/expect \"  \" /auto 02:30", "", "expect-empty"}));

TEST(CommandLine, TheLongestLineThatIsStillRead) {
  const std::string padded = "/auto 02:30" + std::string(backup::MaxCommandLineLength - 11, ' ');
  EXPECT_EQ(Kind::AutoBackup, ReadCommandLine(padded).kind);
  EXPECT_EQ(Problem::TooLong, ReadCommandLine(padded + " ").problem);
  // 256 bytes beside the longest pattern, in its quotes or without them.
  const std::string quoted = "/expect \"" + kPattern259 + "\"" + std::string(248, ' ');
  EXPECT_EQ(Kind::Plain, ReadCommandLine(quoted).kind);
  EXPECT_EQ(kPattern259, ReadCommandLine(quoted).expect);
  EXPECT_EQ(Problem::TooLong, ReadCommandLine(quoted + " ").problem);
  const std::string bare = "/expect " + kPattern259 + std::string(248, ' ');
  EXPECT_EQ(Kind::Plain, ReadCommandLine(bare).kind);
  EXPECT_EQ(Problem::TooLong, ReadCommandLine(bare + " ").problem);
}

// Every reason and its own message, the whole text.
TEST(CommandLine, EachReasonHasItsOwnMessage) {
  const std::string head = "无法识别命令行：";
  const std::string tail =
      "。\r\n\r\n可以使用的形式：/auto HH:MM 或 /auto H:MM（例如 /auto 02:30），后面可以再加 /catchup 和 /wake；或者不带参数。\r\n"
      "数字和冒号用全角或半角都可以。/? 显示全部说明。\r\n程序照常启动，自动备份没有开启。";
  struct Row {
    std::string commandLine;
    Problem problem;
    std::string message;
    std::string event;  // the event's strings, joined by '|'
  };
  const Row rows[] = {
      {std::string(257, 'x'), Problem::TooLong,
       head + "命令行太长，最多只能有 256 个字符：“" + std::string(24, 'x') + "...”" + tail,
       std::string(256, 'x') + "...|" + std::string(24, 'x') + "...|too-long|off"},
      {std::string(300, ' '), Problem::TooLong, head + "命令行太长，最多只能有 256 个字符：“”" + tail, "-|-|too-long|off"},
      {"/auto \"2:30\"", Problem::Quote, head + "命令行里不能有引号：“/auto \"2:30\"”" + tail,
       "/auto \"2:30\"|/auto \"2:30\"|quote|off"},
      {"/auto\x7f", Problem::ControlCharacter, head + "命令行里有看不见的字符（下面显示为 ?）：“/auto?”" + tail,
       "/auto?|/auto?|control-character|off"},
      {"/start", Problem::UnknownSwitch, head + "不认识的参数“/start”" + tail, "/start|/start|unknown-switch|off"},
      // The event's line as the message shows words: from the first word to the last, runs of spaces as one.
      {" /start  now ", Problem::UnknownSwitch, head + "不认识的参数“/start”" + tail, "/start now|/start|unknown-switch|off"},
      {"-auto", Problem::MissingTime, head + "“-auto”后面缺少时间" + tail, "-auto|-auto|missing-time|off"},
      {"/auto 2:3", Problem::BadTime, head + "时间“2:3”的格式不对" + tail, "/auto 2:3|2:3|bad-time|off"},
      {"/auto 02:30 now", Problem::ExtraWords, head + "时间后面多了“now”" + tail, "/auto 02:30 now|now|extra-words|off"},
      {"/catchup", Problem::CatchUpWithoutTime, head + "“/catchup”只能和 /auto HH:MM 一起使用" + tail,
       "/catchup|/catchup|catchup-without-time|off"},
      {"/catchup /catchup", Problem::CatchUpTwice, head + "“/catchup”写了两次，只能写一次" + tail,
       "/catchup /catchup|/catchup|catchup-twice|off"},
      {"/wake", Problem::WakeWithoutTime, head + "“/wake”只能和 /auto HH:MM 一起使用" + tail,
       "/wake|/wake|wake-without-time|off"},
      {"/auto 2:30 /wake -wake", Problem::WakeTwice, head + "“-wake”写了两次，只能写一次" + tail,
       "/auto 2:30 /wake -wake|-wake|wake-twice|off"},
      {"/auto 25:00", Problem::TimeNeverComes,
       "命令行中的时间“25:00”不存在：时只能是 0-23，分只能是 00-59。\r\n"
       "这个时间来自程序的快捷方式，需要由系统管理员改正：请通知系统管理员。\r\n\r\n程序照常启动，自动备份没有开启。",
       "/auto 25:00|25:00|time-never-comes|off"},
      {"/auto 02:30 /expect", Problem::ExpectWithoutPattern, head + "“/expect”后面缺少备份文件的位置" + tail,
       "/auto 02:30 /expect|/expect|expect-without-pattern|off"},
      {"/expect D:\\a.dmp -expect D:\\b.dmp", Problem::ExpectTwice, head + "“-expect”写了两次，只能写一次" + tail,
       "/expect D:\\a.dmp -expect D:\\b.dmp|-expect|expect-twice|off"},
      // A pattern comes from a shortcut that only the administrator can fix.
      {"/auto 02:30 /expect \"backup\\exp*.dmp\"", Problem::ExpectBadPattern,
       "命令行中的备份文件位置“backup\\exp*.dmp”不能使用：要写成以盘符或 \\\\服务器\\共享 开头的完整路径，"
       "只有文件名可以用 * 和 ?，环境变量要已设置。\r\n"
       "这个位置来自程序的快捷方式，需要由系统管理员改正：请通知系统管理员。\r\n\r\n程序照常启动，自动备份没有开启。",
       "/auto 02:30 /expect \"backup\\exp*.dmp\"|backup\\exp*.dmp|expect-relative|off"},
  };
  for (const Row& row : rows) {
    const StartRequest request = ReadCommandLine(row.commandLine);
    EXPECT_EQ(row.problem, request.problem) << row.commandLine;
    EXPECT_EQ(row.message, backup::NotUnderstoodMessage(request, Off())) << row.commandLine;
    std::string event;
    for (const std::string& part : backup::RefusedEvent(request, Off()).strings) event += (event.empty() ? "" : "|") + part;
    EXPECT_EQ(row.event, event) << row.commandLine;
  }
  // Every reason is in the table.
  for (int p = static_cast<int>(Problem::TooLong); p <= static_cast<int>(Problem::ExpectBadPattern); ++p) {
    EXPECT_TRUE(std::any_of(std::begin(rows), std::end(rows),
                            [&](const Row& row) { return row.problem == static_cast<Problem>(p); }))
        << "reason " << p;
  }
  // A time that never comes is not the switch-on's message for a time typed by hand.
  EXPECT_EQ(std::string::npos,
            backup::NotUnderstoodMessage(ReadCommandLine("/auto 25:00"), Off()).find(backup::InvalidTimeMessage));
}

// Where a group policy runs the daily backup after a refused line, the event and the messages say
// so: its time, not off. A time that never comes has a message of its own; the usage ends alike.
TEST(CommandLine, UnderAPolicyTheRefusalSaysWhatRuns) {
  const std::string ending = "\r\n程序照常启动，自动备份由管理员设置为每天 02:30。";
  for (const char* commandLine : {"/start", "/auto 25:00", "/catchup", "/auto 02:30 /expect backup\\x.dmp"}) {
    const StartRequest request = ReadCommandLine(commandLine);
    const std::string message = backup::NotUnderstoodMessage(request, ByPolicy(2, 30));
    ASSERT_GT(message.size(), ending.size());
    EXPECT_EQ(ending, message.substr(message.size() - ending.size())) << message;
    EXPECT_EQ(std::string::npos, message.find("自动备份没有开启")) << message;
    const std::vector<std::string> strings = backup::RefusedEvent(request, ByPolicy(2, 30)).strings;
    ASSERT_EQ(4u, strings.size());
    EXPECT_EQ("02:30", strings[3]) << commandLine;
  }
  const std::string usage = backup::UsageMessage(ByPolicy(23, 5));
  const std::string usageEnding = "\r\n程序照常启动，自动备份由管理员设置为每天 23:05。";
  ASSERT_GT(usage.size(), usageEnding.size());
  EXPECT_EQ(usageEnding, usage.substr(usage.size() - usageEnding.size())) << usage;
}

}  // namespace
}  // namespace backup_test
