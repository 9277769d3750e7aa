// The backup files watched through the owner, as the program drives it: a run's end held until
// the look into the folder has answered, what the end then says, the leftovers and the look's
// bound, the order of looks, the newest backup's age and, without a pattern, nothing changed.

#include "backup/files_watch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "fakes.h"
#include "owner_fixture.h"

namespace backup_test {
namespace {

using backup::FileTime;
using backup::LookAnswer;
using backup::Outcome;

constexpr FileTime kSecond = backup::FileTimeSecond;
constexpr FileTime kHour = 3600 * kSecond;
// The launcher's run n started at this moment of the system's clock (FakeLauncher's creation
// times): 2022-06-18 04:26:40 UTC, 12:26:40 as FakeFileLook shows file times.
FileTime StartOf(std::uint32_t run) { return 133000000000000000ull + run; }

const char kPattern[] = "D:\\backup\\exp*.dmp";

struct File {
  const char* name;
  std::uint64_t size;
  FileTime written;
  bool directory;
};

// The look's answer, listed as the file-system look lists a folder.
LookAnswer Answer(std::initializer_list<File> files, FileTime lookedAt, std::uint32_t windowsError = 0) {
  LookAnswer answer;
  answer.files.minimumSize = 1024;
  for (const File& f : files) answer.files.Add(f.name, f.size, f.written, f.directory);
  answer.files.lookedAt = lookedAt;
  answer.files.windowsError = windowsError;
  return answer;
}

// /auto 02:30 /expect "D:\backup\exp*.dmp", as WinMain hands it to the owner.
backup::DailySetting Expecting(backup::DailySetting own = CommandLine(2, 30)) {
  own.expect = kPattern;
  return own;
}

std::vector<std::string> Strings(const backup::RunRecord& r) { return backup::EventFor(r).strings; }

class Files : public OwnerTest {
 protected:
  FakeFileLook& look = program.fileLook;
  FakeNotices& notices = program.notices;

  // The start at 02:29:00 with a pattern, its look at the age answered with a fresh backup.
  void StartExpecting() {
    program.Start(At(2027, 3, 15, 2, 29, 0), Expecting());
    ASSERT_EQ(1u, look.asked.size());
    program.LookAnswers(Answer({{"exp0314.dmp", 4096, StartOf(1) - kHour, false}}, StartOf(1)));
  }
  // The daily minute's run (run 1), and its end at 02:31:00 with that exit code.
  void DailyRunEnds(std::uint32_t exitCode, std::uint32_t left = 0) {
    program.TickAt(At(2027, 3, 15, 2, 30, 0));
    ASSERT_EQ(1u, Starts());
    clock.Set(At(2027, 3, 15, 2, 31, 0));
    control.RunEnded(1, exitCode, 60, left);
  }
  const backup::RunRecord& Last() const { return reporter.records.back(); }
  // The last end's strings, the sixteen of an end checked for its file (empty past the end of a
  // shorter list, so that it fails and reads).
  std::vector<std::string> Checked() const {
    std::vector<std::string> strings = Strings(Last());
    EXPECT_EQ(16u, strings.size());
    strings.resize(16);
    return strings;
  }
};

struct EndCase {
  const char* name;
  bool button;  // 立即备份's run, else the daily one
  std::vector<File> files;
  std::uint32_t windowsError;
  std::uint32_t id;
  // Strings 12-16 of the end's event; 10, the Windows error.
  std::vector<std::string> found;
  const char* error;
  const char* tip;    // the daily run's
  const char* title;  // its balloon's; null: none
  const char* stored;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class RunsFile : public Files, public ::testing::WithParamInterface<EndCase> {};

// A run whose script ends with 0 is told once the look has answered: a success naming its file,
// or a failure of its own that says what there is instead; a folder that cannot be read is its
// own failure with the Windows error. The daily run's end keeps LastDailyRun until then.
TEST_P(RunsFile, ItsEndIsWhatTheLookFound) {
  const EndCase& c = GetParam();
  StartExpecting();
  const std::string stored = store.text;
  if (c.button) {
    clock.Set(At(2027, 3, 15, 2, 29, 30));
    control.StartButton();
    control.RunEnded(1, 0, 20);
  } else {
    DailyRunEnds(0);
  }
  ASSERT_EQ(2u, look.asked.size()) << "one look for the end";
  EXPECT_EQ("D:\\backup\\", look.asked[1].folder);
  EXPECT_EQ("exp*.dmp", look.asked[1].name);
  EXPECT_EQ(1024u, look.asked[1].minimumSize);
  EXPECT_FALSE(look.asked[1].freeSpace);
  EXPECT_TRUE(backup::Going(Last())) << "nothing told of the end before the look answered";
  if (!c.button) {
    EXPECT_FALSE(store.going.empty());
  }

  LookAnswer answer = Answer({}, StartOf(1) + 600 * kSecond, c.windowsError);
  for (const File& f : c.files) answer.files.Add(f.name, f.size, f.written, f.directory);
  program.LookAnswers(answer);

  const backup::Event event = backup::EventFor(Last());
  EXPECT_EQ(c.id, event.id);
  ASSERT_EQ(16u, event.strings.size());
  EXPECT_EQ(kPattern, event.strings[11]);
  EXPECT_EQ(c.found, std::vector<std::string>(event.strings.begin() + 12, event.strings.end()));
  EXPECT_EQ(c.error, event.strings[9]);
  EXPECT_EQ("0", event.strings[6]) << "the exit code, as the script left it";
  const backup::Balloon balloon = backup::BalloonFor(Last());
  EXPECT_EQ(c.title != nullptr, balloon.shown);
  if (c.title) {
    EXPECT_EQ(c.title, balloon.title);
    EXPECT_NE(std::string::npos, balloon.text.find("\xB1\xB8\xB7\xDD\xCE\xC4\xBC\xFE\xA3\xBA" + std::string(kPattern)))
        << "it ends with 备份文件：and the pattern";
  }
  if (c.button) {
    EXPECT_EQ(stored, store.text) << "a button run tells no daily time";
    return;
  }
  EXPECT_EQ(c.tip, backup::TipText(Last()));
  EXPECT_EQ(c.stored, store.text);
  EXPECT_TRUE(store.going.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, RunsFile,
    ::testing::Values(
        EndCase{"ItsFile", false, {{"exp0315.dmp", 2254857831ull, StartOf(1) + 60 * kSecond, false}}, 0, 1100,
                {"found", "exp0315.dmp", "2254857831", "2022-06-18 12:27:40"}, "-",
                "上次自动备份 03-15 02:30 成功 (2.1 GB)", nullptr, "2027-03-15 02:30 succeeded"},
        EndCase{"WrittenTwoSecondsBeforeTheStartCounts", false, {{"exp0315.dmp", 1024, StartOf(1) - 2 * kSecond, false}},
                0, 1100, {"found", "exp0315.dmp", "1024", "2022-06-18 12:26:38"}, "-",
                "上次自动备份 03-15 02:30 成功 (1.0 KB)", nullptr, "2027-03-15 02:30 succeeded"},
        EndCase{"WrittenThreeSecondsBeforeDoesNot", false, {{"exp0315.dmp", 4096, StartOf(1) - 3 * kSecond, false}}, 0,
                1105, {"older-file", "exp0315.dmp", "4096", "2022-06-18 12:26:37"}, "-",
                "上次自动备份 03-15 02:30 无新备份文件", "自动备份没有产生新的备份文件", "2027-03-15 02:30 failed"},
        EndCase{"TheNewestOfSeveralWins", false,
                {{"exp0315b.dmp", 5000, StartOf(1) + 90 * kSecond, false},
                 {"exp0315a.dmp", 9000, StartOf(1) + 30 * kSecond, false}},
                0, 1100, {"found", "exp0315b.dmp", "5000", "2022-06-18 12:28:10"}, "-",
                "上次自动备份 03-15 02:30 成功 (4.8 KB)", nullptr, "2027-03-15 02:30 succeeded"},
        EndCase{"NothingThatMatches", false, {}, 0, 1105, {"nothing", "-", "-", "-"}, "-",
                "上次自动备份 03-15 02:30 无新备份文件", "自动备份没有产生新的备份文件", "2027-03-15 02:30 failed"},
        EndCase{"AnEmptyFile", false, {{"exp0315.dmp", 0, StartOf(1) + 60 * kSecond, false}}, 0, 1105,
                {"empty-file", "exp0315.dmp", "0", "2022-06-18 12:27:40"}, "-",
                "上次自动备份 03-15 02:30 无新备份文件", "自动备份没有产生新的备份文件", "2027-03-15 02:30 failed"},
        EndCase{"SmallerThanTheMinimum", false, {{"exp0315.dmp", 1023, StartOf(1) + 60 * kSecond, false}}, 0, 1105,
                {"smaller-file", "exp0315.dmp", "1023", "2022-06-18 12:27:40"}, "-",
                "上次自动备份 03-15 02:30 无新备份文件", "自动备份没有产生新的备份文件", "2027-03-15 02:30 failed"},
        EndCase{"ADirectoryNamedLikeABackupNeverCounts", false, {{"exp0315.dmp", 0, StartOf(1) + 60 * kSecond, true}},
                0, 1105, {"nothing", "-", "-", "-"}, "-", "上次自动备份 03-15 02:30 无新备份文件",
                "自动备份没有产生新的备份文件", "2027-03-15 02:30 failed"},
        EndCase{"AFolderThatIsNotThere", false, {}, 3, 1106, {"folder-unreadable", "-", "-", "-"}, "3",
                "上次自动备份 03-15 02:30 备份文件夹无法读取 (错误 3)", "自动备份无法检查备份文件",
                "2027-03-15 02:30 failed"},
        EndCase{"AShareThatCannotBeReached", false, {}, 53, 1106, {"folder-unreadable", "-", "-", "-"}, "53",
                "上次自动备份 03-15 02:30 备份文件夹无法读取 (错误 53)", "自动备份无法检查备份文件",
                "2027-03-15 02:30 failed"},
        EndCase{"TheButtonsFile", true, {{"exp0315.dmp", 4096, StartOf(1) + 10 * kSecond, false}}, 0, 1100,
                {"found", "exp0315.dmp", "4096", "2022-06-18 12:26:50"}, "-", nullptr, nullptr, nullptr},
        EndCase{"TheButtonsRunWithout", true, {}, 0, 1105, {"nothing", "-", "-", "-"}, "-", nullptr,
                "立即备份没有产生新的备份文件", nullptr}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// A script that ends with another code is the failure it always was: no look, told at once.
TEST_F(Files, ARunThatEndsWithAnotherCodeIsNotLookedFor) {
  StartExpecting();
  DailyRunEnds(3);
  EXPECT_EQ(1u, look.asked.size()) << "only the start's";
  EXPECT_EQ(Outcome::Failed, Last().outcome);
  EXPECT_EQ(11u, Strings(Last()).size());
  EXPECT_EQ("2027-03-15 02:30 failed", store.text);
}

// What the script left running is waited for (a look each minute whether it still goes), then
// the folder is looked at; at most until 6 hours after the run's start.
TEST_F(Files, WhatTheScriptLeftIsWaitedForThenTheFileIsLookedFor) {
  StartExpecting();
  launcher.going = {1};
  DailyRunEnds(0, 4321);
  EXPECT_EQ(1u, look.asked.size()) << "no look while it goes";
  EXPECT_EQ(60u, look.timer);
  program.FilesTimerFiresAt(At(2027, 3, 15, 2, 32, 0));
  EXPECT_EQ(1u, look.asked.size());
  launcher.going.clear();
  program.FilesTimerFiresAt(At(2027, 3, 15, 2, 33, 0));
  ASSERT_EQ(2u, look.asked.size());
  program.LookAnswers(Answer({{"exp0315.dmp", 4096, StartOf(1) + 100 * kSecond, false}}, StartOf(1) + 200 * kSecond));
  EXPECT_EQ(Outcome::Succeeded, Last().outcome);
  EXPECT_EQ("left-running 4321", Checked()[10]);
  EXPECT_EQ("exp0315.dmp", Checked()[13]);
}

TEST_F(Files, ALeftoverThatNeverEndsIsWaitedForSixHoursAfterTheStart) {
  StartExpecting();
  launcher.going = {1};
  DailyRunEnds(0, 4321);
  program.FilesTimerFiresAt(At(2027, 3, 15, 8, 29, 59));
  // The hour's look at the age comes meanwhile; it does not tell the end.
  ASSERT_EQ(2u, look.asked.size());
  program.LookAnswers(Answer({}, StartOf(1) + 6 * kHour));
  EXPECT_TRUE(backup::Going(Last()));
  program.FilesTimerFiresAt(At(2027, 3, 15, 8, 30, 0));
  ASSERT_EQ(3u, look.asked.size());
  program.LookAnswers(Answer({}, StartOf(1) + 6 * kHour));
  EXPECT_EQ(Outcome::NoNewBackupFile, Last().outcome);
}

// A folder that never answers (a share that hangs) costs the run's result 5 minutes: then it is
// the folder's failure, ERROR_TIMEOUT. Its late answer is dropped; an end that waited meanwhile
// gets the same 5 minutes from its own end; once it has answered, the next look goes.
TEST_F(Files, ALookThatDoesNotAnswerIsTheFoldersFailureAfterFiveMinutes) {
  StartExpecting();
  DailyRunEnds(0);
  ASSERT_EQ(2u, look.asked.size());
  EXPECT_EQ(300u, look.timer);
  program.FilesTimerFiresAt(At(2027, 3, 15, 2, 35, 59));
  EXPECT_TRUE(backup::Going(Last()));
  program.FilesTimerFiresAt(At(2027, 3, 15, 2, 36, 0));
  EXPECT_EQ(Outcome::BackupFolderUnreadable, Last().outcome);
  EXPECT_EQ("1460", Checked()[9]);
  EXPECT_EQ("2027-03-15 02:30 failed", store.text);

  clock.Set(At(2027, 3, 15, 2, 40, 0));
  control.StartButton();
  control.RunEnded(2, 0, 5);
  EXPECT_EQ(2u, look.asked.size()) << "the look given up still holds the one look";
  program.FilesTimerFiresAt(At(2027, 3, 15, 2, 44, 59));
  EXPECT_TRUE(backup::Going(Last()));
  program.FilesTimerFiresAt(At(2027, 3, 15, 2, 45, 0));
  EXPECT_EQ(Outcome::BackupFolderUnreadable, Last().outcome);
  EXPECT_EQ(backup::RunKind::Button, Last().kind);

  const std::size_t told = reporter.records.size();
  program.LookAnswers(Answer({{"exp0315.dmp", 4096, StartOf(1) + 60 * kSecond, false}}, StartOf(1) + kHour));
  EXPECT_EQ(told, reporter.records.size()) << "the late answer tells nothing";
  clock.Set(At(2027, 3, 15, 2, 50, 0));
  control.StartButton();
  control.RunEnded(3, 0, 5);
  EXPECT_EQ(3u, look.asked.size());
}

// One look at a time: the ends that came before a look are told from its answer together, one
// that came while it went waits for the next.
TEST_F(Files, EndsAreCheckedByTheFirstLookThatBeganAfterThem) {
  program.Start(At(2027, 3, 15, 2, 29, 0), Expecting());
  ASSERT_EQ(1u, look.asked.size());  // the start's look at the age, not answered yet
  control.StartButton();
  control.StartButton();
  control.RunEnded(1, 0, 5);
  control.RunEnded(2, 0, 5);
  const LookAnswer both = Answer({{"exp0315.dmp", 4096, StartOf(2) + 10 * kSecond, false}}, StartOf(2) + kHour);
  program.LookAnswers(both);
  EXPECT_TRUE(backup::Going(Last())) << "they ended after the look began";
  ASSERT_EQ(2u, look.asked.size());
  control.StartButton();
  control.RunEnded(3, 0, 5);
  program.LookAnswers(both);
  ASSERT_EQ(5u, reporter.records.size());  // three starts, then two ends
  EXPECT_EQ(Outcome::Succeeded, reporter.records[3].outcome);
  EXPECT_EQ(Outcome::Succeeded, reporter.records[4].outcome);
  EXPECT_EQ(1001u, reporter.records[3].processId);
  EXPECT_EQ(1002u, reporter.records[4].processId);
  ASSERT_EQ(3u, look.asked.size()) << "run 3 ended while the second look went";
  program.LookAnswers(Answer({}, StartOf(3) + kHour));
  EXPECT_EQ(Outcome::NoNewBackupFile, Last().outcome);
  EXPECT_EQ(1003u, Last().processId);
}

// A look the system will not start is the folder's failure with its error, told at once.
TEST_F(Files, ALookTheSystemRefusesIsTheFoldersFailure) {
  StartExpecting();
  look.refuseWith = 8;
  DailyRunEnds(0);
  EXPECT_EQ(Outcome::BackupFolderUnreadable, Last().outcome);
  EXPECT_EQ("8", Checked()[9]);
}

// The day stored as failed is handled: a start inside its minute after a no-new-file end runs
// nothing again and reports nothing missed.
TEST_F(Files, ANoNewFileDayIsHandledForTheNextStart) {
  StartExpecting();
  DailyRunEnds(0);
  program.LookAnswers(Answer({}, StartOf(1) + kHour));
  ASSERT_EQ("2027-03-15 02:30 failed", store.text);
  Program again(clock, launcher, store);
  again.Start(At(2027, 3, 15, 2, 30, 30), Expecting());
  EXPECT_EQ(1u, Starts());
  EXPECT_TRUE(again.reporter.missed.empty());
  backup::HandledDaily read;
  ASSERT_TRUE(backup::ParseHandledDaily(store.text, read));
  EXPECT_EQ(backup::NoNewBackupFileOutcome, read.outcome);
}

// ---------------------------------------------------------------------------------------------
// The newest backup's age

struct AgeCase {
  const char* name;
  FileTime age;  // of the newest backup at the look
  bool warned;
};

void PrintTo(const AgeCase& c, std::ostream* os) { *os << c.name; }

class Age : public Files, public ::testing::WithParamInterface<AgeCase> {};

// At the start: 26 hours (the default) is old, a second less is not.
TEST_P(Age, AtStartIsWarnedOfFromTheLimitOn) {
  const AgeCase& c = GetParam();
  program.Start(At(2027, 3, 15, 9, 0, 0), Expecting());
  ASSERT_EQ(1u, look.asked.size());
  const FileTime now = StartOf(1) + 1000 * kHour;
  program.LookAnswers(Answer({{"exp0314.dmp", 4096, now - c.age, false}}, now));
  const std::vector<backup::Event> events = notices.Events();
  ASSERT_EQ(c.warned ? 1u : 0u, events.size());
  EXPECT_EQ(c.warned ? "最近的备份已有 26 小时" : "", notices.tipLine);
  if (!c.warned) return;
  EXPECT_EQ(1206u, events[0].id);
  EXPECT_EQ(backup::EventLevel::Warning, events[0].level);
  const backup::Balloon& balloon = notices.notices.back().balloon;
  EXPECT_TRUE(balloon.shown);
  EXPECT_EQ("最近的备份已有 26 小时", balloon.title);
}

INSTANTIATE_TEST_SUITE_P(Files, Age,
                         ::testing::Values(AgeCase{"TwentyFiveFiftyNineFiftyNine", 26 * kHour - kSecond, false},
                                           AgeCase{"TwentySixHours", 26 * kHour, true}),
                         [](const ::testing::TestParamInfo<AgeCase>& info) { return std::string(info.param.name); });

// Looked at every hour, warned of once a day while it stays old (the tip's line follows the
// hours), and told when a fresh one has come.
TEST_F(Files, AnOldBackupIsWarnedOfOnceADayUntilAFreshOneComes) {
  program.Start(At(2027, 3, 15, 9, 0, 0), Expecting());
  const FileTime written = StartOf(1);
  FileTime now = written + 30 * kHour;
  program.LookAnswers(Answer({{"exp0314.dmp", 4096, written, false}}, now));
  ASSERT_EQ(1u, notices.Events().size());
  const backup::Event first = notices.Events()[0];
  EXPECT_EQ((std::vector<std::string>{kPattern, "old", "exp0314.dmp", "4096", "2022-06-18 12:26:40", "30", "26", "-"}),
            first.strings);
  EXPECT_EQ(3600u, look.timer);

  program.FilesTimerFiresAt(At(2027, 3, 15, 10, 0, 0));
  ASSERT_EQ(2u, look.asked.size());
  now += kHour;
  program.LookAnswers(Answer({{"exp0314.dmp", 4096, written, false}}, now));
  EXPECT_EQ(1u, notices.Events().size()) << "not again within a day";
  EXPECT_EQ("最近的备份已有 31 小时", notices.tipLine);

  program.FilesTimerFiresAt(At(2027, 3, 16, 8, 59, 59));
  ASSERT_EQ(3u, look.asked.size());
  now += 23 * kHour;
  program.LookAnswers(Answer({{"exp0314.dmp", 4096, written, false}}, now));
  EXPECT_EQ(1u, notices.Events().size()) << "23:59:59 after the warning";
  clock.Set(At(2027, 3, 16, 9, 0, 0));
  control.PolicyChanged(backup::PolicyReading());
  ASSERT_EQ(4u, look.asked.size());
  program.LookAnswers(Answer({{"exp0314.dmp", 4096, written, false}}, now));
  ASSERT_EQ(2u, notices.Events().size()) << "24 hours after it";
  EXPECT_EQ(1206u, notices.Events()[1].id);

  program.FilesTimerFiresAt(At(2027, 3, 16, 10, 0, 0));
  program.LookAnswers(Answer({{"exp0316.dmp", 4096, now, false}}, now + kHour));
  ASSERT_EQ(3u, notices.Events().size());
  EXPECT_EQ(1207u, notices.Events()[2].id);
  EXPECT_EQ(backup::EventLevel::Information, notices.Events()[2].level);
  EXPECT_EQ("fresh", notices.Events()[2].strings[1]);
  EXPECT_FALSE(notices.notices.back().balloon.shown);
  EXPECT_EQ("", notices.tipLine);
}

// None at all, or a folder that cannot be read, is warned of as old is.
TEST_F(Files, NoBackupAtAllOrAnUnreadableFolderIsWarnedOf) {
  program.Start(At(2027, 3, 15, 9, 0, 0), Expecting());
  program.LookAnswers(Answer({{"exp0314.dmp", 1023, StartOf(1), false}}, StartOf(1) + kHour));
  ASSERT_EQ(1u, notices.Events().size());
  EXPECT_EQ("none", notices.Events()[0].strings[1]);
  EXPECT_EQ("未找到备份文件", notices.tipLine);
  EXPECT_EQ("未找到备份文件", notices.notices.back().balloon.title);

  Program other(clock, launcher, store);
  other.Start(At(2027, 3, 15, 9, 0, 0), Expecting());
  other.LookAnswers(Answer({}, StartOf(1), 53));
  ASSERT_EQ(1u, other.notices.Events().size());
  EXPECT_EQ("folder-unreadable", other.notices.Events()[0].strings[1]);
  EXPECT_EQ("53", other.notices.Events()[0].strings[7]);
  EXPECT_EQ("备份文件夹无法读取 (错误 53)", other.notices.tipLine);
}

// A policy's announcement looks at the age at once.
TEST_F(Files, APolicyAnnouncementLooks) {
  StartExpecting();
  control.PolicyChanged(backup::PolicyReading());
  EXPECT_EQ(2u, look.asked.size());
}

// A run's end finds a fresh backup: the warning ends then, not an hour later; a run's end never
// starts one (its own failure says enough).
TEST_F(Files, ARunsLookEndsTheWarningButNeverStartsOne) {
  program.Start(At(2027, 3, 15, 2, 29, 0), Expecting());
  program.LookAnswers(Answer({}, StartOf(1)));
  ASSERT_EQ(1u, notices.Events().size());
  DailyRunEnds(0);
  program.LookAnswers(Answer({{"exp0315.dmp", 4096, StartOf(1) + 60 * kSecond, false}}, StartOf(1) + kHour));
  ASSERT_EQ(2u, notices.Events().size());
  EXPECT_EQ(1207u, notices.Events()[1].id);

  Program other(clock, launcher, store);
  other.Start(At(2027, 3, 15, 2, 29, 0), Expecting());
  other.LookAnswers(Answer({{"exp0314.dmp", 4096, StartOf(1), false}}, StartOf(1) + kHour));
  other.control.StartButton();
  other.control.RunEnded(2, 0, 5);
  other.LookAnswers(Answer({}, StartOf(1) + 40 * kHour));
  EXPECT_TRUE(other.notices.Events().empty());
  EXPECT_EQ("", other.notices.tipLine) << "nor the tip's line";
  EXPECT_EQ(Outcome::NoNewBackupFile, other.reporter.records.back().outcome);
}

// ---------------------------------------------------------------------------------------------
// The policy's values

backup::PolicyReading Policy(backup::PolicyName name, const backup::RawValue& value) {
  backup::PolicyReading reading;
  reading.At(backup::Hive::Machine, name) = value;
  return reading;
}

struct SpaceCase {
  const char* name;
  std::uint64_t freeBytes;
  std::uint64_t newest;  // the newest backup's size (0: none)
  const char* why;       // 1208's string 2; null: no warning
};

void PrintTo(const SpaceCase& c, std::ostream* os) { *os << c.name; }

class Space : public Files, public ::testing::WithParamInterface<SpaceCase> {};

// MinFreeMB 100: the free space where the backups land is looked at beside each daily run's
// start (the run starts at once); exactly 100 MiB is enough, a byte less is not, and neither is
// less than the newest backup needs.
TEST_P(Space, BesideEachDailyRunsStart) {
  const SpaceCase& c = GetParam();
  program.Start(At(2027, 3, 15, 2, 29, 0), Expecting(), Policy(backup::PolicyName::MinFreeMB, Number(100)));
  program.LookAnswers(Answer({{"exp0314.dmp", 4096, StartOf(1) - kHour, false}}, StartOf(1)));
  program.TickAt(At(2027, 3, 15, 2, 30, 0));
  ASSERT_EQ(1u, Starts()) << "started at once";
  EXPECT_TRUE(backup::Going(Last()));
  ASSERT_EQ(2u, look.asked.size());
  EXPECT_TRUE(look.asked[1].freeSpace);
  LookAnswer answer = Answer({}, StartOf(1));
  if (c.newest != 0) answer.files.Add("exp0314.dmp", c.newest, StartOf(1) - kHour, false);
  answer.freeSpaceError = 0;
  answer.freeBytes = c.freeBytes;
  const std::size_t before = notices.Events().size();
  program.LookAnswers(answer);
  const std::vector<backup::Event> events = notices.Events();
  ASSERT_EQ(before + (c.why ? 1 : 0), events.size());
  if (!c.why) return;
  const backup::Event& low = events.back();
  EXPECT_EQ(1208u, low.id);
  EXPECT_EQ(backup::EventLevel::Warning, low.level);
  EXPECT_EQ((std::vector<std::string>{kPattern, c.why, backup::Decimal(c.freeBytes), "100",
                                      c.newest ? backup::Decimal(c.newest) : "-"}),
            low.strings);
  EXPECT_EQ("备份磁盘空间不足", notices.notices.back().balloon.title);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Space,
    ::testing::Values(SpaceCase{"ExactlyTheMinimum", 104857600, 0, nullptr},
                      SpaceCase{"AByteBelow", 104857599, 0, "below-minimum"},
                      SpaceCase{"AboveTheMinimumBelowTheNewest", 209715200, 209715201, "below-newest"},
                      SpaceCase{"AsMuchAsTheNewest", 209715200, 209715200, nullptr}),
    [](const ::testing::TestParamInfo<SpaceCase>& info) { return std::string(info.param.name); });

// Without MinFreeMB nothing asks for the free space, and 立即备份 never does.
TEST_F(Files, TheFreeSpaceOnlyWhereTheSiteSetAMinimumAndOnlyForTheDailyRun) {
  StartExpecting();
  program.TickAt(At(2027, 3, 15, 2, 30, 0));
  control.StartButton();
  EXPECT_EQ(1u, look.asked.size());

  Program other(clock, launcher, store);
  other.Start(At(2027, 3, 15, 9, 0, 0), Expecting(backup::DailySetting()),
              Policy(backup::PolicyName::MinFreeMB, Number(100)));
  other.LookAnswers(Answer({}, StartOf(1)));
  other.control.StartButton();
  EXPECT_EQ(1u, other.fileLook.asked.size());
}

// A missed day's catch-up is a daily run: the free space is looked at beside its start, and its
// 0-exit end is told once its file is found, as a catch-up.
TEST_F(Files, ACatchUpHasTheFreeSpaceLookedAtAndItsFileCheckedAsTheDailyRun) {
  Seed("2027-03-13 02:30 succeeded");
  program.Start(At(2027, 3, 15, 9, 0, 0), Expecting(CommandLine(2, 30, true)),
                Policy(backup::PolicyName::MinFreeMB, Number(100)));
  ASSERT_EQ(1u, look.asked.size());
  program.LookAnswers(Answer({{"exp0314.dmp", 4096, StartOf(1) - 20 * kHour, false}}, StartOf(1)));
  ASSERT_TRUE(timer.timerOn) << "the missed day is caught up";
  program.TimerFiresAt(At(2027, 3, 15, 9, 2, 0));
  ASSERT_EQ(1u, Starts());
  EXPECT_EQ(Outcome::CaughtUp, Last().outcome);
  ASSERT_EQ(2u, look.asked.size());
  EXPECT_TRUE(look.asked[1].freeSpace);
  LookAnswer space = Answer({{"exp0314.dmp", 4096, StartOf(1) - 20 * kHour, false}}, StartOf(1));
  space.freeSpaceError = 0;
  space.freeBytes = 104857599;
  program.LookAnswers(space);
  ASSERT_EQ(1u, notices.Events().size());
  EXPECT_EQ(1208u, notices.Events()[0].id);
  EXPECT_EQ("below-minimum", notices.Events()[0].strings[1]);

  clock.Set(At(2027, 3, 15, 9, 3, 0));
  control.RunEnded(1, 0, 60);
  EXPECT_TRUE(backup::Going(Last())) << "held for its look";
  ASSERT_EQ(3u, look.asked.size());
  EXPECT_FALSE(look.asked[2].freeSpace);
  program.LookAnswers(Answer({{"exp0315.dmp", 4096, StartOf(1) + 30 * kSecond, false}}, StartOf(1) + kHour));
  EXPECT_EQ(Outcome::Succeeded, Last().outcome);
  EXPECT_EQ(backup::Trigger::CatchUp, Last().trigger);
  EXPECT_EQ("catchup", Checked()[1]);
  EXPECT_EQ("found", Checked()[12]);
  EXPECT_EQ("exp0315.dmp", Checked()[13]);
  EXPECT_EQ("2027-03-15 02:30 succeeded", store.text);
}

// MinBackupKB is the look's minimum; MaxBackupAgeHours 0 watches no age (no look at the start,
// no hour's timer), so that a pattern alone changes nothing until a run ends.
TEST_F(Files, TheMinimumAndAnAgeNotWatched) {
  program.Start(At(2027, 3, 15, 2, 29, 0), Expecting(),
                Policy(backup::PolicyName::MinBackupKB, Number(2)));
  ASSERT_EQ(1u, look.asked.size());
  EXPECT_EQ(2048u, look.asked[0].minimumSize);

  Program other(clock, launcher, store);
  other.Start(At(2027, 3, 15, 2, 29, 0), Expecting(), Policy(backup::PolicyName::MaxBackupAgeHours, Number(0)));
  EXPECT_TRUE(other.fileLook.asked.empty());
  EXPECT_EQ(0u, other.fileLook.timer);
}

// The policy's BackupFiles switched off while an end waits for its look: it is told as without a
// pattern, and the tip's line goes.
TEST_F(Files, APatternTakenAwayTellsWhatWaitedAsBefore) {
  program.Start(At(2027, 3, 15, 2, 29, 0), Expecting());
  program.LookAnswers(Answer({}, StartOf(1)));
  ASSERT_EQ("未找到备份文件", notices.tipLine);
  DailyRunEnds(0);
  EXPECT_TRUE(backup::Going(Last()));
  control.PolicyChanged(Policy(backup::PolicyName::BackupFiles, Text("off")));
  EXPECT_EQ(Outcome::Succeeded, Last().outcome);
  EXPECT_EQ(11u, Strings(Last()).size());
  EXPECT_EQ("", notices.tipLine);
  EXPECT_EQ(0u, look.timer);
}

// ---------------------------------------------------------------------------------------------
// Without a pattern

// Nothing is looked at and nothing held: a day's run and 立即备份 give the records, events, tip
// and stored words they gave before the backup files were watched.
TEST_F(Files, WithoutAPatternEveryRunIsToldAsBefore) {
  program.Start(At(2027, 3, 15, 2, 29, 0), CommandLine(2, 30));
  program.TickAt(At(2027, 3, 15, 2, 30, 0));
  clock.Set(At(2027, 3, 15, 2, 31, 0));
  control.RunEnded(1, 0, 60, 4321);
  control.StartButton();
  control.RunEnded(2, 3, 7);
  EXPECT_TRUE(look.asked.empty());
  EXPECT_EQ(0, look.timersSet);
  EXPECT_TRUE(notices.notices.empty());
  ASSERT_EQ(4u, reporter.records.size());
  const std::vector<std::vector<std::string>> expected = {
      {"autoexpdata.cmd", "daily", "2027-03-15 02:30:00", "2027-03-15 02:30:00", "-", "1001", "-", "-", "-", "-", "-"},
      {"autoexpdata.cmd", "daily", "2027-03-15 02:30:00", "2027-03-15 02:30:00", "2027-03-15 02:31:00", "1001", "0",
       "0x00000000", "60", "-", "left-running 4321"},
      {"expdata.cmd", "button", "2027-03-15 02:31:00", "2027-03-15 02:31:00", "-", "1002", "-", "-", "-", "-", "-"},
      {"expdata.cmd", "button", "2027-03-15 02:31:00", "2027-03-15 02:31:00", "2027-03-15 02:31:00", "1002", "3",
       "0x00000003", "7", "-", "-"},
  };
  const std::uint32_t ids[] = {1001, 1100, 1000, 1101};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ids[i], backup::EventFor(reporter.records[i]).id);
    EXPECT_EQ(expected[i], Strings(reporter.records[i])) << i;
  }
  EXPECT_EQ("上次自动备份 03-15 02:30 成功", backup::TipText(reporter.records[1]));
  EXPECT_FALSE(backup::BalloonFor(reporter.records[1]).shown);
  EXPECT_EQ("2027-03-15 02:30 succeeded", store.text);
}

// ---------------------------------------------------------------------------------------------
// The tip's two lines and the sizes it shows

TEST(FilesTip, TheSecondLineIsCutWithTheTipAtSixtyThreeBytes) {
  EXPECT_EQ("上次自动备份 03-15 02:30 成功", backup::TipWithLine("上次自动备份 03-15 02:30 成功", ""));
  EXPECT_EQ("上次自动备份 03-15 02:30 无新备份文件\n最近的备份已有 100 小时",
            backup::TipWithLine("上次自动备份 03-15 02:30 无新备份文件", "最近的备份已有 100 小时"));
  // 41 + 1 + 22 bytes: the last character would end at byte 64, so it goes whole.
  const std::string first = "上次自动备份 03-15 02:30 失败 (退出码 31)";
  ASSERT_EQ(41u, first.size());
  EXPECT_EQ(first + "\n最近的备份已有 30 小", backup::TipWithLine(first, "最近的备份已有 30 小时"));
  const std::string exact = first.substr(0, 40);
  EXPECT_EQ(exact + "\n最近的备份已有 30 小时", backup::TipWithLine(exact, "最近的备份已有 30 小时"));
  EXPECT_EQ(63u, backup::TipWithLine(exact, "最近的备份已有 30 小时").size());
}

TEST(FilesTip, SizesInUnitsOf1024CutToOneDecimal) {
  const struct {
    std::uint64_t bytes;
    const char* shown;
  } rows[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.0 KB"},
      {1126, "1.0 KB"},
      {1127, "1.1 KB"},
      {1048575, "1023.9 KB"},
      {1048576, "1.0 MB"},
      {2254857830ull, "2.0 GB"},
      {2254857831ull, "2.1 GB"},
      {1099511627776ull, "1.0 TB"},
      {1125899906842624ull, "1024.0 TB"},
  };
  for (const auto& row : rows) EXPECT_EQ(row.shown, backup::SizeText(row.bytes)) << row.bytes;
}

}  // namespace
}  // namespace backup_test
