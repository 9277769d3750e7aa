/*
 * Checks the rules that decide whether a backup left a usable file, from the pattern an operator
 * writes down to the word kept for a run that left none. Patterns go through CheckPattern, with a
 * fake environment where variables are to be expanded and with null where they stay as written.
 * The later tests need no real folder: Look turns a list of entries into the FilesSeen that
 * CheckRunFile, CheckBackupAge and CheckFreeSpace judge, so sizes and moments can sit exactly on a
 * limit. All moments are in UTC file-time units, which is what lets the cases around a clock
 * change come out right. The last test carries the stored word through formatting, parsing and the
 * decision about what is due.
 */
#include "backup/backup_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "backup/missed_days.h"
#include "backup/run_store.h"
#include "base/local_time.h"
#include "fakes.h"

namespace backup_test {
namespace {

using backup::AgeCheck;
using backup::CheckedPattern;
using backup::FilesSeen;
using backup::FileTime;
using backup::PatternProblem;
using backup::RunFileCheck;
using backup::TextEncoding;

// Texts without a prefix are code page 936 here, as the program has them; u8"" ones UTF-8, as
// the installer's properties are.
constexpr TextEncoding Gbk = TextEncoding::CodePage936;
constexpr TextEncoding Utf8 = TextEncoding::Utf8;

// ---------------------------------------------------------------------------------------------
// The pattern

struct Accepted {
  // As typed, before the blanks around it, the slashes, the doubled backslashes and the variables
  // are dealt with.
  std::string written;
  TextEncoding encoding;
  // The folder keeps its closing backslash, so joining the two needs no separator: "D:\backup\"
  // and "exp*.dmp".
  std::string folder, name;  // path is folder + name
};

// GoogleTest finds this overload through the argument's namespace and prints the pattern as the
// parameter's value; without it a failure would show the struct's raw bytes.
void PrintTo(const Accepted& c, std::ostream* os) { *os << '"' << c.written << '"'; }

class PatternAccepted : public ::testing::TestWithParam<Accepted> {};

// The problem is compared first, with its word as the message, so a pattern refused by mistake
// names the reason in the log before the comparisons of its empty or partial results fail too.
TEST_P(PatternAccepted, IsOneFullPathWithWildcardsInItsLastPartOnly) {
  const FakeEnvironment environment;
  const CheckedPattern checked = backup::CheckPattern(GetParam().written, GetParam().encoding, &environment);
  EXPECT_EQ(PatternProblem::None, checked.problem) << backup::WordOf(checked.problem);
  EXPECT_EQ(GetParam().folder, checked.folder);
  EXPECT_EQ(GetParam().name, checked.name);
  // Compared apart from its two parts, because the path is a field of its own and could be wrong
  // while folder and name are right.
  EXPECT_EQ(GetParam().folder + GetParam().name, checked.path);
}

const std::string k256(256, 'x');

// Doubled backslashes fold into one except the pair that opens a server path. A lone percent sign
// and an empty pair (a%%b) stay as they are. The last case counts 3 + 237 + 1 + 14 + 4 = 259 as
// written, and 10 less once the 14 characters of %COMPUTERNAME% become the 4 of WS01. No name
// generator is given, so GoogleTest numbers the cases by position, and one put in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Forms, PatternAccepted,
    ::testing::Values(
        Accepted{"D:\\backup\\exp*.dmp", Gbk, "D:\\backup\\", "exp*.dmp"},
        Accepted{" D:/backup/exp?.dmp\t", Gbk, "D:\\backup\\", "exp?.dmp"},  // blanks around, slashes
        Accepted{"d:\\exp.dmp", Gbk, "d:\\", "exp.dmp"},                      // a drive's root, no wildcard
        Accepted{"D:\\\\backup\\\\\\x.dmp", Gbk, "D:\\backup\\", "x.dmp"},    // doubled backslashes are one
        Accepted{"D:\\*", Gbk, "D:\\", "*"},
        Accepted{"D:\\my backup\\exp 1.dmp", Gbk, "D:\\my backup\\", "exp 1.dmp"},
        Accepted{"D:\\backup\\100%.dmp", Gbk, "D:\\backup\\", "100%.dmp"},  // a percent sign that opens no name
        Accepted{"\\\\server\\backup\\exp*.dmp", Gbk, "\\\\server\\backup\\", "exp*.dmp"},
        Accepted{"//server/backup/ws/*.dmp", Gbk, "\\\\server\\backup\\ws\\", "*.dmp"},
        Accepted{"D:\\备份\\数据*.dmp", Gbk, "D:\\备份\\", "数据*.dmp"},
        Accepted{u8"D:\\备份\\数据*.dmp", Utf8, u8"D:\\备份\\", u8"数据*.dmp"},
        // 誠 is D5 5C and 亅 81 7C in code page 936: their second bytes are no backslash and no |.
        Accepted{"D:\\\xD5\x5C" "\\\x81\x7C" "*.dmp", Gbk, "D:\\\xD5\x5C" "\\", "\x81\x7C" "*.dmp"},
        // Variables expanded, the result checked again.
        Accepted{"\\\\server\\backup\\%COMPUTERNAME%-*.dmp", Gbk, "\\\\server\\backup\\", "WS01-*.dmp"},
        Accepted{"\\\\server\\%S%\\x.dmp", Gbk, "\\\\server\\s\\", "x.dmp"},
        Accepted{"D:\\dumps\\%SUB%\\x.dmp", Gbk, "D:\\dumps\\a\\b\\", "x.dmp"},
        Accepted{"D:\\%TRAILING%\\x.dmp", Gbk, "D:\\dumps\\", "x.dmp"},
        Accepted{"D:\\a%%b\\x.dmp", Gbk, "D:\\a%%b\\", "x.dmp"},
        // MAX_PATH less its NUL: 259 characters, counted as Windows counts them.
        Accepted{"D:\\" + k256, Gbk, "D:\\", k256},
        Accepted{"D:\\" + std::string(128, 'x') + "\\" + std::string(127, 'y'), Gbk,
                 "D:\\" + std::string(128, 'x') + "\\", std::string(127, 'y')},
        // 259 written, 249 expanded.
        Accepted{"D:\\" + std::string(237, 'x') + "\\%COMPUTERNAME%.dmp", Gbk, "D:\\" + std::string(237, 'x') + "\\",
                 "WS01.dmp"}));

// 256 characters of two bytes each, and of three in UTF-8: one unit each, 259 with D:\ .
std::string Repeated(const char* character, int times) {
  // The count in std::string's constructor repeats a single byte, so a character of two or three
  // bytes has to be appended whole.
  std::string text;
  for (int i = 0; i < times; ++i) text += character;
  return text;
}

TEST(PatternLength, CountsCharactersAsWindowsDoesNotBytes) {
  struct Case {
    std::string written;
    TextEncoding encoding;
    PatternProblem problem;
  } cases[] = {
      {"D:\\" + k256, Gbk, PatternProblem::None},
      {"D:\\" + k256 + "x", Gbk, PatternProblem::TooLong},
      {"D:\\" + Repeated("备", 256), Gbk, PatternProblem::None},
      {"D:\\" + Repeated("备", 257), Gbk, PatternProblem::TooLong},
      {u8"D:\\" + Repeated(u8"备", 256), Utf8, PatternProblem::None},
      {u8"D:\\" + Repeated(u8"备", 257), Utf8, PatternProblem::TooLong},
      // Beyond the BMP: two UTF-16 units.
      {u8"D:\\" + Repeated(u8"备", 254) + u8"\U0001F4BE", Utf8, PatternProblem::None},
      {u8"D:\\" + Repeated(u8"备", 255) + u8"\U0001F4BE", Utf8, PatternProblem::TooLong},
      {"\\\\server\\share\\" + std::string(244, 'x'), Gbk, PatternProblem::None},
      {"\\\\server\\share\\" + std::string(245, 'x'), Gbk, PatternProblem::TooLong},
  };
  for (const Case& c : cases) {
    // Without an environment the written form alone is measured. The message gives the size in
    // bytes, not the units the limit counts: 515 may stand for a path of 259.
    EXPECT_EQ(c.problem, backup::CheckPattern(c.written, c.encoding, nullptr).problem) << c.written.size();
  }
}

struct Refused {
  std::string written;
  PatternProblem problem;
  // Spelled out as a literal, so that a changed word in WordOf fails here even if the enumerator
  // stays the same.
  const char* word;
};

void PrintTo(const Refused& c, std::ostream* os) { *os << '"' << c.written << '"'; }

class PatternRefused : public ::testing::TestWithParam<Refused> {};

// Uses the same fake environment as the accepted forms, so a refusal can come from the pattern as
// written or from what its variables expand to.
TEST_P(PatternRefused, WithItsReasonWordInEitherEncoding) {
  const FakeEnvironment environment;
  // The written patterns are plain ASCII, the same bytes in both encodings, so one table serves
  // for both. A pattern with Chinese characters would not fit in here.
  for (const TextEncoding encoding : {Gbk, Utf8}) {
    const CheckedPattern checked = backup::CheckPattern(GetParam().written, encoding, &environment);
    EXPECT_EQ(GetParam().problem, checked.problem) << backup::WordOf(checked.problem);
    EXPECT_STREQ(GetParam().word, backup::WordOf(checked.problem));
    // A refused pattern leaves the path empty, so a caller has nothing half-checked to search
    // with. The folder and the name are not compared here.
    EXPECT_EQ("", checked.path);
  }
}

// Where a pattern breaks two rules, the table fixes which reason wins: the path in quotes does not
// begin with a drive letter, yet it is refused for the character, not as relative. A server
// without a share is relative, while a server with a share is a root that lacks a file name. The
// last case counts 3 + 238 + 1 + 14 + 4 = 260 as written and is refused although it would expand
// to 250.
INSTANTIATE_TEST_SUITE_P(
    Forms, PatternRefused,
    ::testing::Values(
        Refused{"", PatternProblem::Empty, "empty"},
        Refused{" \t ", PatternProblem::Empty, "empty"},
        Refused{"exp*.dmp", PatternProblem::Relative, "relative"},
        Refused{"backup\\exp.dmp", PatternProblem::Relative, "relative"},
        Refused{"\\backup\\exp.dmp", PatternProblem::Relative, "relative"},   // the current drive's
        Refused{"D:backup\\exp.dmp", PatternProblem::Relative, "relative"},   // drive D:'s current folder
        Refused{"D:", PatternProblem::Relative, "relative"},
        Refused{"1:\\backup\\x.dmp", PatternProblem::Relative, "relative"},
        Refused{"\\\\server", PatternProblem::Relative, "relative"},
        Refused{"\\\\server\\", PatternProblem::Relative, "relative"},
        Refused{"\\\\\\server\\share\\x.dmp", PatternProblem::Relative, "relative"},
        Refused{"\\\\.\\pipe\\x", PatternProblem::Relative, "relative"},
        Refused{"\\\\server\\..\\x.dmp", PatternProblem::Relative, "relative"},
        Refused{"D:\\backup\\..\\x.dmp", PatternProblem::Relative, "relative"},
        Refused{"D:\\.\\x.dmp", PatternProblem::Relative, "relative"},
        Refused{"D:\\backup\\..", PatternProblem::Relative, "relative"},
        Refused{"D:\\", PatternProblem::NoFileName, "no-file-name"},
        Refused{"D:\\backup\\", PatternProblem::NoFileName, "no-file-name"},
        Refused{"D:/backup//", PatternProblem::NoFileName, "no-file-name"},
        Refused{"\\\\server\\share", PatternProblem::NoFileName, "no-file-name"},
        Refused{"\\\\server\\share\\", PatternProblem::NoFileName, "no-file-name"},
        Refused{"D:\\back*\\exp.dmp", PatternProblem::WildcardInFolder, "wildcard-in-folder"},
        Refused{"D:\\b?\\exp.dmp", PatternProblem::WildcardInFolder, "wildcard-in-folder"},
        Refused{"D:\\*\\*.dmp", PatternProblem::WildcardInFolder, "wildcard-in-folder"},
        Refused{"\\\\serv*\\share\\x.dmp", PatternProblem::WildcardInFolder, "wildcard-in-folder"},
        Refused{"\\\\server\\sha?e\\x.dmp", PatternProblem::WildcardInFolder, "wildcard-in-folder"},
        Refused{"D:\\backup\\exp<.dmp", PatternProblem::ForbiddenCharacter, "forbidden-character"},
        Refused{"D:\\backup\\exp>.dmp", PatternProblem::ForbiddenCharacter, "forbidden-character"},
        Refused{"D:\\backup\\exp\".dmp", PatternProblem::ForbiddenCharacter, "forbidden-character"},
        Refused{"\"D:\\backup\\exp.dmp\"", PatternProblem::ForbiddenCharacter, "forbidden-character"},
        Refused{"D:\\backup\\exp|.dmp", PatternProblem::ForbiddenCharacter, "forbidden-character"},
        Refused{"D:\\back\tup\\exp.dmp", PatternProblem::ForbiddenCharacter, "forbidden-character"},
        Refused{std::string("D:\\backup\\exp\x01.dmp"), PatternProblem::ForbiddenCharacter, "forbidden-character"},
        Refused{std::string("D:\\backup\\exp\x1F.dmp"), PatternProblem::ForbiddenCharacter, "forbidden-character"},
        Refused{"D:\\backup\\exp.dmp:stream", PatternProblem::ForbiddenCharacter, "forbidden-character"},
        Refused{"\\\\server:445\\share\\x.dmp", PatternProblem::ForbiddenCharacter, "forbidden-character"},
        Refused{"D:\\" + std::string(256, 'x') + "y", PatternProblem::TooLong, "too-long"},
        // The written form must be a full path itself: a variable never stands for the drive.
        Refused{"%BACKUPDIR%\\exp*.dmp", PatternProblem::Relative, "relative"},
        // The result is checked again.
        Refused{"D:\\backup\\%NOPE%-*.dmp", PatternProblem::UndefinedVariable, "undefined-variable"},
        Refused{"D:\\backup\\%WILD%\\x.dmp", PatternProblem::WildcardInFolder, "wildcard-in-folder"},
        Refused{"D:\\backup\\%BAR%.dmp", PatternProblem::ForbiddenCharacter, "forbidden-character"},
        Refused{"\\\\%NOTHING%\\share\\x.dmp", PatternProblem::Relative, "relative"},
        Refused{"D:\\%NOTHING%", PatternProblem::NoFileName, "no-file-name"},
        // 19 characters written, 260 expanded; 260 written, 250 expanded: each is held to 259.
        Refused{"D:\\%LONGNAME%\\x.dmp", PatternProblem::TooLong, "too-long"},
        Refused{"D:\\" + std::string(238, 'x') + "\\%COMPUTERNAME%.dmp", PatternProblem::TooLong, "too-long"}));

// The environment pointer makes the difference: null keeps the text between percent signs, even a
// name that is set nowhere, while a given environment must resolve each name or the pattern is
// refused.
TEST(PatternVariables, StayAsWrittenWithoutAnEnvironmentAndAreNamedWhenNotSet) {
  // The installer's check: only the written form, the variable left for the program.
  const CheckedPattern written = backup::CheckPattern("\\\\server\\backup\\%COMPUTERNAME%-*.dmp", Utf8, nullptr);
  EXPECT_EQ(PatternProblem::None, written.problem);
  EXPECT_EQ("\\\\server\\backup\\%COMPUTERNAME%-*.dmp", written.path);
  EXPECT_EQ(PatternProblem::None, backup::CheckPattern("D:\\backup\\%NOPE%-*.dmp", Utf8, nullptr).problem);

  const FakeEnvironment environment;
  // Two variables, of which only the second is missing: the answer must name that one, without its
  // percent signs, not simply the first in the pattern.
  const CheckedPattern undefined = backup::CheckPattern("D:\\%BACKUPDIR%\\%NOPE%-*.dmp", Gbk, &environment);
  EXPECT_EQ(PatternProblem::UndefinedVariable, undefined.problem);
  EXPECT_EQ("NOPE", undefined.variable);
}

// ---------------------------------------------------------------------------------------------
// What a look found, and a run's file

// A moment given as the UTC calendar has it, in the files' units.
FileTime Utc(int year, int month, int day, int hour, int minute, int second) {
  // File times count from 1601-01-01, Unix time from 1970-01-01; the 134774 days between them are
  // 11644473600 seconds. The calendar fields are taken as they stand, with no time zone applied,
  // so the caller has to give them in UTC.
  const std::int64_t since1601 = base::WallSeconds(At(year, month, day, hour, minute, second)) + 11644473600;
  return static_cast<FileTime>(since1601) * backup::FileTimeSecond;
}

struct Entry {
  const char* name;
  std::uint64_t size;
  FileTime written;
  // False unless a case says so. A directory goes through Add like a file, so the cases can show
  // that it is passed over even when its name, size and moment would fit.
  bool directory = false;
};

// A folder's listing as the look goes through it, with the minimum MinBackupKB gives.
FilesSeen Look(const std::vector<Entry>& entries, std::uint32_t minBackupKB = backup::DefaultMinBackupKB,
               FileTime lookedAt = 0) {
  FilesSeen seen;
  // In place before the first Add, so that the result does not depend on whether sizes are weighed
  // while entries come in or only afterwards.
  seen.minimumSize = backup::MinimumBytes(minBackupKB);
  for (const Entry& e : entries) seen.Add(e.name, e.size, e.written, e.directory);
  // The moment ages are counted to. The cases about a run's file and about free space leave it at
  // 0, the ones about age give it.
  seen.lookedAt = lookedAt;
  return seen;
}

// 02:30 on the 20th there, eight hours ahead of UTC. The cases below are written as distances from
// this moment.
const FileTime kStart = Utc(2026, 12, 19, 18, 30, 0);  // 02:30 in Beijing
// One unit is 100 ns, so subtracting 1 gives the smallest step past a limit.
const FileTime kSecond = backup::FileTimeSecond;

struct RunCase {
  const char* what;
  std::vector<Entry> entries;
  RunFileCheck::Kind kind;
  // What was there in place of a new backup. Nothing both when the run's file was found and when
  // no file matched at all.
  RunFileCheck::Instead instead;
  const char* file;  // the file named: the run's, or the one found instead; "" for none
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.what; }

class RunFile : public ::testing::TestWithParam<RunCase> {};

// Look is called with the default minimum of 1 KB, which the cases of 1024 and 1023 bytes rely on.
TEST_P(RunFile, IsTheNewestLargeEnoughFileWrittenSinceTheRunStarted) {
  const RunFileCheck check = backup::CheckRunFile(Look(GetParam().entries), kStart);
  EXPECT_EQ(static_cast<int>(GetParam().kind), static_cast<int>(check.kind));
  EXPECT_EQ(static_cast<int>(GetParam().instead), static_cast<int>(check.instead));
  EXPECT_EQ(GetParam().file, check.file.name);
}

using Kind = RunFileCheck::Kind;
using Instead = RunFileCheck::Instead;

// A file counts from two seconds before the start on; one unit of 100 ns earlier it is an older
// file. When none counts, the moment is judged before the size: yesterday's empty file is reported
// as older, but a new empty file is reported as empty even beside yesterday's full one. A file
// below the minimum does not hide a good one: the log of 300 bytes is the newest, yet the 2048
// bytes written a second before it are the run's file.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunFile,
    ::testing::Values(
        RunCase{"written 2 s before the start", {{"exp.dmp", 1024, kStart - 2 * kSecond}}, Kind::Found,
                Instead::Nothing, "exp.dmp"},
        RunCase{"written 3 s before the start", {{"exp.dmp", 1024, kStart - 3 * kSecond}}, Kind::NotFound,
                Instead::OlderFile, "exp.dmp"},
        RunCase{"2 s and 100 ns before", {{"exp.dmp", 1024, kStart - 2 * kSecond - 1}}, Kind::NotFound,
                Instead::OlderFile, "exp.dmp"},
        RunCase{"1024 bytes: 1 KB", {{"exp.dmp", 1024, kStart + 60 * kSecond}}, Kind::Found, Instead::Nothing,
                "exp.dmp"},
        RunCase{"1023 bytes", {{"exp.dmp", 1023, kStart + 60 * kSecond}}, Kind::NotFound, Instead::SmallerFile,
                "exp.dmp"},
        RunCase{"an empty file", {{"exp.dmp", 0, kStart + 60 * kSecond}}, Kind::NotFound, Instead::EmptyFile,
                "exp.dmp"},
        RunCase{"yesterday's empty file", {{"exp.dmp", 0, kStart - 86400 * kSecond}}, Kind::NotFound,
                Instead::OlderFile, "exp.dmp"},  // nothing written since: older first, whatever its size
        RunCase{"nothing matches", {}, Kind::NotFound, Instead::Nothing, ""},
        RunCase{"the newest of several",
                {{"exp1.dmp", 2048, kStart + 10 * kSecond},
                 {"exp3.dmp", 4096, kStart + 30 * kSecond},
                 {"exp2.dmp", 8192, kStart + 20 * kSecond},
                 {"exp0.dmp", 9999, kStart - 86400 * kSecond}},
                Kind::Found, Instead::Nothing, "exp3.dmp"},
        RunCase{"yesterday's backup only",
                {{"exp1218.dmp", 2000000000, kStart - 86400 * kSecond}, {"exp1217.dmp", 2000000000, kStart - 2 * 86400 * kSecond}},
                Kind::NotFound, Instead::OlderFile, "exp1218.dmp"},
        RunCase{"a new directory named like a backup",
                {{"exp1219.dmp", 0, kStart + 60 * kSecond, true}, {"exp1218.dmp", 2048, kStart - 86400 * kSecond}},
                Kind::NotFound, Instead::OlderFile, "exp1218.dmp"},
        RunCase{"only a directory", {{"exp1219.dmp", 4096, kStart + 60 * kSecond, true}}, Kind::NotFound,
                Instead::Nothing, ""},
        RunCase{"an empty file after yesterday's",
                {{"exp1218.dmp", 2048, kStart - 86400 * kSecond}, {"exp1219.dmp", 0, kStart + 60 * kSecond}},
                Kind::NotFound, Instead::EmptyFile, "exp1219.dmp"},
        RunCase{"a log written after the backup, both matching",
                {{"exp1219.dmp", 2048, kStart + 60 * kSecond}, {"exp1219.dmp.log", 300, kStart + 61 * kSecond}},
                Kind::Found, Instead::Nothing, "exp1219.dmp"},
        // The night the clocks go back in Berlin: the file at 02:50 summer time (00:50 UTC), the run
        // at 02:10 winter time (01:10 UTC), twenty minutes later. Later by the wall clock, earlier
        // in fact.
        RunCase{"before the start across the change of time",
                {{"exp.dmp", 2048, Utc(2026, 10, 25, 0, 50, 0)}}, Kind::NotFound, Instead::OlderFile, "exp.dmp"}));

// A plain test may share the name RunFile with the fixture, because the parameterised tests run
// under the suite name Cases/RunFile and the two never mix.
TEST(RunFile, AcrossTheChangeOfTimeTheMomentsCountNotTheWallClock) {
  // The run at 02:10 winter time (01:10 UTC); its file at 02:11 of the same wall clock.
  const FileTime start = Utc(2026, 10, 25, 1, 10, 0);
  EXPECT_EQ(Kind::Found, backup::CheckRunFile(Look({{"exp.dmp", 2048, Utc(2026, 10, 25, 1, 11, 0)}}), start).kind);
  // 00:11 UTC is 02:11 in summer time, the same wall reading as the file above, but 59 minutes
  // before the start.
  EXPECT_EQ(Kind::NotFound, backup::CheckRunFile(Look({{"exp.dmp", 2048, Utc(2026, 10, 25, 0, 11, 0)}}), start).kind);
}

TEST(RunFile, AFolderThatCannotBeReadIsItsOwnAnswerNeverNoFile) {
  for (const std::uint32_t error : {3u, 5u, 53u, 67u, 1231u}) {
    // The entry would count as found by itself, so the loop shows that the error outranks it: a
    // listing that broke off says nothing certain about the rest of the folder.
    FilesSeen seen = Look({{"exp.dmp", 2048, kStart + 60 * kSecond}});
    seen.windowsError = error;  // the listing ended with an error after a file
    const RunFileCheck check = backup::CheckRunFile(seen, kStart);
    EXPECT_EQ(Kind::FolderUnreadable, check.kind) << error;
    // The code is handed on unchanged, so a report can say why the folder could not be read.
    EXPECT_EQ(error, check.windowsError);
  }
}

TEST(RunFile, TheMinimumIsMinBackupKBKilobytes) {
  EXPECT_EQ(1024u, backup::MinimumBytes(backup::DefaultMinBackupKB));
  // With a minimum of 2 KB, 2048 bytes are enough and 2047 are not; both files are written at the
  // very start, so only the size decides.
  EXPECT_EQ(Kind::Found, backup::CheckRunFile(Look({{"exp.dmp", 2048, kStart}}, 2), kStart).kind);
  EXPECT_EQ(Kind::NotFound, backup::CheckRunFile(Look({{"exp.dmp", 2047, kStart}}, 2), kStart).kind);
  // 4294967295 KB are 4398046510080 bytes, and the 1024 added makes 2 to the power of 42.
  // Multiplied in 32 bits the product would wrap to 4294966272.
  EXPECT_EQ(4398046511104u, backup::MinimumBytes(4294967295u) + 1024);  // no overflow at the largest DWORD
}

// ---------------------------------------------------------------------------------------------
// The newest backup's age

const FileTime kLooked = Utc(2026, 12, 20, 4, 0, 0);
constexpr FileTime kHour = 3600 * backup::FileTimeSecond;

struct AgeCase {
  const char* what;
  std::vector<Entry> entries;
  // 0 switches the watch off, however old the newest file is.
  std::uint32_t maxHours;
  AgeCheck::Kind kind;
  // Whole hours, rounded down: 25:59:59 is 25. It is 0 when nothing is watched, when there is no
  // backup, and when the file is later than the look.
  std::int64_t hours;
};

void PrintTo(const AgeCase& c, std::ostream* os) { *os << c.what; }

class BackupAge : public ::testing::TestWithParam<AgeCase> {};

// The minimum of 1 KB is passed outright, so the cases about size do not depend on the default.
TEST_P(BackupAge, IsOldFromMaxBackupAgeHoursOn) {
  const AgeCheck check = backup::CheckBackupAge(Look(GetParam().entries, 1, kLooked), GetParam().maxHours);
  EXPECT_EQ(static_cast<int>(GetParam().kind), static_cast<int>(check.kind));
  EXPECT_EQ(GetParam().hours, check.hours);
}

// The first two cases sit one second below 26 hours and exactly on it, so they hold only while
// this default is 26.
const std::uint32_t kDefault = backup::DefaultMaxBackupAgeHours;

// Only files that could be a backup have an age: the one of 1023 bytes, an hour old, is passed
// over, and the one of 1024 bytes, 30 hours old, makes the answer Old. A file dated an hour after
// the look, as when a server's clock runs ahead, gives 0 hours and not a negative or wrapped
// number.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackupAge,
    ::testing::Values(
        AgeCase{"25:59:59", {{"exp.dmp", 2048, kLooked - 26 * kHour + kSecond}}, kDefault, AgeCheck::Kind::Fresh, 25},
        AgeCase{"26:00:00", {{"exp.dmp", 2048, kLooked - 26 * kHour}}, kDefault, AgeCheck::Kind::Old, 26},
        AgeCase{"a week", {{"exp.dmp", 2048, kLooked - 7 * 24 * kHour}}, kDefault, AgeCheck::Kind::Old, 168},
        AgeCase{"not watched", {{"exp.dmp", 2048, kLooked - 7 * 24 * kHour}}, 0, AgeCheck::Kind::NotWatched, 0},
        AgeCase{"none at all", {}, kDefault, AgeCheck::Kind::NoBackup, 0},
        AgeCase{"a fresh file below the minimum, an old backup",
                {{"exp.dmp", 1023, kLooked - kHour}, {"old.dmp", 1024, kLooked - 30 * kHour}}, kDefault,
                AgeCheck::Kind::Old, 30},
        AgeCase{"only an empty file", {{"exp.dmp", 0, kLooked - kHour}}, kDefault, AgeCheck::Kind::NoBackup, 0},
        AgeCase{"a directory", {{"exp.dmp", 0, kLooked - kHour, true}}, kDefault, AgeCheck::Kind::NoBackup, 0},
        AgeCase{"after the look's moment", {{"exp.dmp", 2048, kLooked + kHour}}, kDefault, AgeCheck::Kind::Fresh, 0},
        AgeCase{"the newest of several",
                {{"a.dmp", 2048, kLooked - 40 * kHour}, {"b.dmp", 2048, kLooked - 2 * kHour}}, kDefault,
                AgeCheck::Kind::Fresh, 2}));

// Berlin's spring change: written 2026-03-28 02:30 CET (01:30 UTC), looked at 2026-03-29 04:30
// CEST (02:30 UTC): 26 hours by the wall clock, 25 in fact, so fresh; an hour later, old.
TEST(BackupAge, AcrossTheSpringChangeTheHoursAreRealOnes) {
  FilesSeen seen = Look({{"exp.dmp", 2048, Utc(2026, 3, 28, 1, 30, 0)}}, 1, Utc(2026, 3, 29, 2, 30, 0));
  EXPECT_EQ(AgeCheck::Kind::Fresh, backup::CheckBackupAge(seen, kDefault).kind);
  EXPECT_EQ(25, backup::CheckBackupAge(seen, kDefault).hours);
  // One hour later the distance is 26 real hours, which is where Old begins.
  seen.lookedAt = Utc(2026, 3, 29, 3, 30, 0);
  EXPECT_EQ(AgeCheck::Kind::Old, backup::CheckBackupAge(seen, kDefault).kind);
  // The listing still holds the old file, but an unreadable folder must be reported as such and
  // not as an old backup.
  seen.windowsError = 53;
  EXPECT_EQ(AgeCheck::Kind::FolderUnreadable, backup::CheckBackupAge(seen, kDefault).kind);
}

// ---------------------------------------------------------------------------------------------
// The disk's free space

TEST(FreeSpace, WarnsOneByteBelowTheMinimumOrTheNewestBackupNotAtIt) {
  using backup::FreeSpace;
  const FilesSeen none = Look({});
  // The small file is a second newer but one byte below the minimum, so the 2000000000 bytes stay
  // the measure. If it counted, 1999999999 bytes free would pass as enough.
  const FilesSeen newest = Look({{"exp.dmp", 2000000000, kStart}, {"small.dmp", 1023, kStart + kSecond}});
  // 100 MB are 104857600 bytes, and exactly that is enough. 4000 MB are 4194304000: with
  // 1999999999 free both limits are broken and the newest backup is the one named, with 3000000000
  // only the minimum is. A minimum of 0 switches the whole check off, the comparison with the
  // newest backup included, even with nothing free.
  const struct {
    std::uint64_t free;
    std::uint32_t minFreeMB;
    // A reference, so both listings have to be declared before the table and outlive it.
    const FilesSeen& seen;
    FreeSpace expected;
  } cases[] = {
      {104857600, 100, none, FreeSpace::Enough},
      {104857599, 100, none, FreeSpace::BelowMinimum},
      {2000000000, 100, newest, FreeSpace::Enough},
      {1999999999, 100, newest, FreeSpace::BelowNewest},
      {1999999999, 4000, newest, FreeSpace::BelowNewest},
      {3000000000, 4000, newest, FreeSpace::BelowMinimum},
      {0, 0, newest, FreeSpace::NotChecked},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(c.expected), static_cast<int>(backup::CheckFreeSpace(c.free, c.minFreeMB, c.seen)))
        << c.free << " free, MinFreeMB " << c.minFreeMB;
  }
}

// ---------------------------------------------------------------------------------------------
// What LastDaily keeps of a run that left no new backup file

TEST(NoNewBackupFileStored, AsAWordEveryCopyReadsThatKeepsTheDayHandled) {
  backup::HandledDaily record;
  record.scheduled = At(2026, 12, 19, 2, 30, 0);
  // Stored with the same word as a run that failed by its exit code, so the reason, the absent
  // file, cannot be read back from the record.
  record.outcome = backup::NoNewBackupFileOutcome;
  const std::string stored = backup::FormatHandledDaily(record);
  EXPECT_EQ("2026-12-19 02:30 failed", stored);
  backup::HandledDaily back;
  ASSERT_TRUE(backup::ParseHandledDaily(stored, back));  // one of the ten words every copy knows
  EXPECT_EQ(static_cast<int>(backup::DailyOutcome::Failed), static_cast<int>(back.outcome));

  // A start inside the same minute runs nothing again, and the next day that passes unhandled is
  // reported missed.
  backup::DueInput in;
  in.hour = 2;
  in.minute = 30;
  in.haveRecord = true;
  // The parsed record, not the one built above, so the decisions below rest on what the stored
  // text gives back.
  in.last = back;
  in.now = At(2026, 12, 19, 2, 30, 40);
  // The record names 02:30 of this very day, so 40 seconds into that minute there is nothing left
  // to run.
  EXPECT_EQ(backup::Due::Action::Nothing, backup::WhatIsDue(in).action);
  in.now = At(2026, 12, 20, 9, 0, 0);
  // At 09:00 on the 20th the record still names the 19th, so 02:30 of the 20th has passed without
  // a run.
  EXPECT_EQ(backup::Due::Action::RecordMissed, backup::WhatIsDue(in).action);
  // What a word of its own would be to a copy that does not know it: no record, the run again.
  in.haveRecord = false;
  // The same moment as in the first check, with in.last still filled: only haveRecord differs, and
  // it alone turns Nothing into RunNow.
  in.now = At(2026, 12, 19, 2, 30, 40);
  EXPECT_EQ(backup::Due::Action::RunNow, backup::WhatIsDue(in).action);
}

}  // namespace
}  // namespace backup_test
