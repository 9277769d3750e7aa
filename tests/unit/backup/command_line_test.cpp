#include "backup/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace backup_test {
namespace {

using backup::ReadCommandLine;
using backup::StartRequest;
using Kind = StartRequest::Kind;
using Problem = StartRequest::Problem;

struct Accepted {
  const char* commandLine;
  const char* hour;
  const char* minute;
  bool catchUp = false;
};

// The command line as the test list shows it, control and non-ASCII bytes escaped.
void PrintCommandLine(const std::string& text, std::ostream* os) {
  *os << '"';
  for (char c : text) {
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

void PrintTo(const Accepted& c, std::ostream* os) { PrintCommandLine(c.commandLine, os); }

class CommandLineAccepts : public ::testing::TestWithParam<Accepted> {};

TEST_P(CommandLineAccepts, TheAutoSwitchWithATime) {
  const StartRequest request = ReadCommandLine(GetParam().commandLine);
  EXPECT_EQ(Kind::AutoBackup, request.kind);
  EXPECT_EQ(GetParam().hour, request.hour);
  EXPECT_EQ(GetParam().minute, request.minute);
  EXPECT_EQ(GetParam().catchUp, request.catchUp);
  EXPECT_EQ(Problem::None, request.problem);
}

INSTANTIATE_TEST_SUITE_P(Forms, CommandLineAccepts,
                         ::testing::Values(Accepted{"/auto 02:30", "02", "30"},
                                           Accepted{"-auto 02:30", "02", "30"},
                                           Accepted{"/AUTO 23:59", "23", "59"},
                                           Accepted{"-Auto 0:00", "0", "00"},
                                           Accepted{"/auto 9:05", "9", "05"},
                                           Accepted{"  \t/auto \t 12:00\t  ", "12", "00"},
                                           // /catchup beside the time, in either order.
                                           Accepted{"/auto 02:30 /catchup", "02", "30", true},
                                           Accepted{"-CatchUp\t-auto 2:30 ", "2", "30", true},
                                           // The range is the switch-on's check, with its own message.
                                           Accepted{"/auto 25:99", "25", "99"}));

TEST(CommandLine, NothingOrOnlySpacesIsThePlainStart) {
  for (const char* text : {"", " ", "\t \t"}) {
    const StartRequest request = ReadCommandLine(text);
    EXPECT_EQ(Kind::Plain, request.kind) << '"' << text << '"';
    EXPECT_EQ(Problem::None, request.problem);
  }
}

struct Refused {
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
  EXPECT_TRUE(request.hour.empty() && request.minute.empty());
}

const std::string kLongWord(40, 'x');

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
        Refused{"/auto 02:30 /auto 03:00", Problem::ExtraWords, "/auto 03:00"},
        Refused{"/auto 02:30 now", Problem::ExtraWords, "now"},
        Refused{"/auto 02:30 /catchup /catchup", Problem::ExtraWords, "/catchup"},
        Refused{"/auto /catchup 02:30", Problem::MissingTime, "/auto"},
        Refused{"/catchup", Problem::CatchUpWithoutTime, "/catchup"},
        Refused{"/catchupx /auto 02:30", Problem::UnknownSwitch, "/catchupx"},
        Refused{"/catch /auto 02:30", Problem::UnknownSwitch, "/catch"},
        // Long words are cut short in the message; a long line is not read at all.
        Refused{"/" + kLongWord, Problem::UnknownSwitch, "/" + kLongWord.substr(0, 23) + "..."},
        Refused{"/auto " + std::string(300, ' ') + "02:30", Problem::TooLong, ""},
        Refused{"/auto \"02:30\"", Problem::Quote, ""},
        Refused{"\"/auto\" 02:30", Problem::Quote, ""},
        Refused{"/auto 02:30\r\n", Problem::ControlCharacter, ""},
        Refused{std::string("/auto 02:30\0", 12), Problem::ControlCharacter, ""},
        Refused{"/auto 02:30\x7f", Problem::ControlCharacter, ""},
        // Full-width digits (GBK) and other bytes above ASCII are never shown back.
        Refused{"/auto \xa3\xb0\xa3\xb2:30", Problem::NotAscii, ""},
        Refused{"/\xd7\xd4\xb6\xaf", Problem::NotAscii, ""}));

TEST(CommandLine, TheLongestLineThatIsStillRead) {
  const std::string padded = "/auto 02:30" + std::string(backup::MaxCommandLineLength - 11, ' ');
  EXPECT_EQ(Kind::AutoBackup, ReadCommandLine(padded).kind);
  EXPECT_EQ(Problem::TooLong, ReadCommandLine(padded + " ").problem);
}

TEST(CommandLine, TheMessageNamesWhatWasNotUnderstoodAndTheAcceptedForm) {
  const std::string message = backup::NotUnderstoodMessage(ReadCommandLine("/start now"));
  EXPECT_NE(std::string::npos, message.find("不认识的参数“/start”")) << message;
  EXPECT_NE(std::string::npos, message.find("/auto HH:MM")) << message;
  EXPECT_NE(std::string::npos, message.find("自动备份没有开启")) << message;
  // Every kind of refusal says what it is about.
  const std::string missing = backup::NotUnderstoodMessage(ReadCommandLine("-auto"));
  EXPECT_NE(std::string::npos, missing.find("“-auto”后面缺少时间")) << missing;
  const std::string quotes = backup::NotUnderstoodMessage(ReadCommandLine("\"x\""));
  EXPECT_NE(std::string::npos, quotes.find("引号")) << quotes;
}

}  // namespace
}  // namespace backup_test
