/*
 * Checks how one backup run's record becomes the three things a user or administrator sees: the
 * tray tip, the balloon and the event log entry. A table pairs records, made by the backup
 * library's builder functions, with their expected views, and one parameterised test runs each row
 * through TipText, BalloonFor and EventFor. The remaining tests cover cutting at byte limits,
 * which states count as still going, and the event numbers. Times are fixed constants, so no clock
 * or script takes part. The byte counts hold only when the literals are compiled to a character
 * set with two bytes per Chinese character.
 */
#include "backup/run_record.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "fakes.h"

namespace backup_test {
namespace {

using backup::Outcome;
using backup::RunKind;
using backup::RunRecord;
using backup::Trigger;

// The three moments differ so that a mix-up of columns shows in the expected strings: the start
// comes 4 seconds after the scheduled minute. From kStart to kEnd is 11 min 5 s, which is the 665
// seconds that many rows pass to EndedRun.
const LocalTime kScheduled = At(2026, 12, 19, 2, 30, 0);
const LocalTime kStart = At(2026, 12, 19, 2, 30, 4);
const LocalTime kEnd = At(2026, 12, 19, 2, 41, 9);

// The process id 4321 comes back as the sixth insertion string and in the balloon of a stuck run.
RunRecord Daily() { return backup::StartedRun(RunKind::Daily, Trigger::Daily, kScheduled, kStart, 4321); }
// A button run has no scheduled minute of its own, so kStart serves for both times and 02:30:04
// stands twice in its expected strings.
RunRecord Button() { return backup::StartedRun(RunKind::Button, Trigger::Button, kStart, kStart, 77); }
// Started while an earlier daily run or a holder of the machine-wide object still went.
RunRecord Overridden(RunRecord r) {
  // Works on a copy, so it can wrap any builder's result. The mark shows only while the record is
  // a start: the tip gains a suffix and the last insertion string becomes lock-overridden. Rows
  // that wrap it in EndedRun or StuckRun expect neither.
  r.lockOverridden = true;
  return r;
}
// Ended with a process of its script still going.
RunRecord LeavingProcess(RunRecord r, std::uint32_t processId) {
  // Applied after EndedRun, since it describes what remained once the interpreter ended. It
  // changes the last insertion string alone: tip, balloon and event id stay those of the same end
  // without a leftover.
  r.leftProcessId = processId;
  return r;
}

// One record with all the views expected of it. The fields are filled by position in Cases, so a
// new field or a changed order has to be carried through every row.
struct Case {
  const char* name;
  RunRecord record;
  // Compared only when the record's kind is Daily; button rows leave it empty.
  const char* tip;          // the tip of a daily record
  // Failures, skips, missed days and stuck runs expect a balloon. Starts, successes, unknown
  // results and a record in the future expect none, even where their event is a warning.
  bool balloon;
  // Searched for only when balloon is true, so the empty string in the other rows is not looked
  // at.
  const char* balloonPart;  // a part of the balloon's text
  // Written as a plain number, not through backup::event_id, so that a renumbered constant makes
  // the row fail.
  std::uint32_t eventId;
  backup::EventLevel level;
  // Eleven strings in fixed order: script, trigger, scheduled, started, ended, process id, exit
  // code in decimal, the same in hex, seconds, Windows error, and a remark or folder. A value that
  // does not apply is "-", which keeps the later positions in place. Exit code 9009, for example,
  // fills the seventh and eighth as 9009 and 0x00002331.
  const char* strings;      // the insertion strings, joined by '|'
};

// The rows call the builders during static initialisation, so kScheduled, kStart and kEnd must
// stay defined above the table. The stuck row passes 6 * 3600 + 60 = 21660 seconds: its balloon
// speaks of 6 whole hours while the event keeps 21660. When an exit code has a remark of its own
// and a process was left too, both share the last string, joined by "; ". In the rows for missed
// days, unknown results and a future record, the fourth string is the kEnd passed in, not a start.
Case Cases[] = {
    {"daily started", Daily(), "上次自动备份 12-19 02:30 正在运行", false, "", 1001, backup::EventLevel::Information,
     "autoexpdata.cmd|daily|2026-12-19 02:30:00|2026-12-19 02:30:04|-|4321|-|-|-|-|-"},
    {"daily ok", backup::EndedRun(Daily(), kEnd, 0, 665), "上次自动备份 12-19 02:30 成功", false, "", 1100,
     backup::EventLevel::Information,
     "autoexpdata.cmd|daily|2026-12-19 02:30:00|2026-12-19 02:30:04|2026-12-19 02:41:09|4321|0|0x00000000|665|-|-"},
    {"daily exit 3", backup::EndedRun(Daily(), kEnd, 3, 665), "上次自动备份 12-19 02:30 失败 (退出码 3)", true,
     "以退出码 3 结束", 1101, backup::EventLevel::Error,
     "autoexpdata.cmd|daily|2026-12-19 02:30:00|2026-12-19 02:30:04|2026-12-19 02:41:09|4321|3|0x00000003|665|-|-"},
    // A failed daily run asks to check the backup, a failed 立即备份 to try again.
    {"daily exit 1 asks to check the backup", backup::EndedRun(Daily(), kEnd, 1, 665),
     "上次自动备份 12-19 02:30 失败 (退出码 1)", true, "备份可能没有完成。\r\n请检查备份；请通知系统管理员。", 1101,
     backup::EventLevel::Error,
     "autoexpdata.cmd|daily|2026-12-19 02:30:00|2026-12-19 02:30:04|2026-12-19 02:41:09|4321|1|0x00000001|665|-|-"},
    {"button exit 1 asks to try again", backup::EndedRun(Button(), kEnd, 1, 9), "", true,
     "备份可能没有完成。\r\n请再试一次；仍然失败时，请通知系统管理员。", 1101, backup::EventLevel::Error,
     "expdata.cmd|button|2026-12-19 02:30:04|2026-12-19 02:30:04|2026-12-19 02:41:09|77|1|0x00000001|9|-|-"},
    // The script was found and ran: a command inside it was not.
    {"daily exit 9009", backup::EndedRun(Daily(), kEnd, 9009, 1), "上次自动备份 12-19 02:30 失败 (退出码 9009)", true,
     "以退出码 9009 (脚本中的命令未找到) 结束，备份可能没有完成。\r\n请通知系统管理员检查脚本中的命令。", 1101,
     backup::EventLevel::Error,
     "autoexpdata.cmd|daily|2026-12-19 02:30:00|2026-12-19 02:30:04|2026-12-19 02:41:09|4321|9009|0x00002331|1|-|"
     "a command in the script was not found"},
    {"button exit 9009", backup::EndedRun(Button(), kEnd, 9009, 1), "", true,
     "立即备份 (expdata.cmd) 以退出码 9009 (脚本中的命令未找到) 结束，备份可能没有完成。\r\n请通知系统管理员检查脚本中的命令。",
     1101, backup::EventLevel::Error,
     "expdata.cmd|button|2026-12-19 02:30:04|2026-12-19 02:30:04|2026-12-19 02:41:09|77|9009|0x00002331|1|-|"
     "a command in the script was not found"},
    // 259 is also STILL_ACTIVE: read only after the wait, it is a real exit code and a failure.
    {"daily exit 259", backup::EndedRun(Daily(), kEnd, 259, 665), "上次自动备份 12-19 02:30 失败 (退出码 259)", true,
     "以退出码 259 (退出码与仍在运行相同) 结束", 1101, backup::EventLevel::Error,
     "autoexpdata.cmd|daily|2026-12-19 02:30:00|2026-12-19 02:30:04|2026-12-19 02:41:09|4321|259|0x00000103|665|-|"
     "the exit code equals STILL_ACTIVE"},
    {"daily largest exit code", backup::EndedRun(Daily(), kEnd, 0xFFFFFFFFu, 5),
     "上次自动备份 12-19 02:30 失败 (退出码 4294967295)", true, "4294967295", 1101, backup::EventLevel::Error,
     "autoexpdata.cmd|daily|2026-12-19 02:30:00|2026-12-19 02:30:04|2026-12-19 02:41:09|4321|4294967295|0xFFFFFFFF|5|-|-"},
    {"daily not found", backup::ScriptNotFoundRun(RunKind::Daily, Trigger::Daily, kScheduled, kStart),
     "上次自动备份 12-19 02:30 未找到脚本", true, "工作文件夹中没有 autoexpdata.cmd", 1102, backup::EventLevel::Error,
     "autoexpdata.cmd|daily|2026-12-19 02:30:00|2026-12-19 02:30:04|-|-|-|-|-|-|-"},
    {"daily not started", backup::NotStartedRun(RunKind::Daily, Trigger::Daily, kScheduled, kStart, 5),
     "上次自动备份 12-19 02:30 无法启动 (错误 5)", true, "Windows 错误 5", 1103, backup::EventLevel::Error,
     "autoexpdata.cmd|daily|2026-12-19 02:30:00|2026-12-19 02:30:04|-|-|-|-|-|5|-"},
    // A folder that cannot be read is not a missing script: its path and the Windows error.
    {"daily folder unreadable",
     backup::FolderUnreadableRun(RunKind::Daily, Trigger::Daily, kScheduled, kStart, 5, "D:\\veldrane"),
     "上次自动备份 12-19 02:30 工作文件夹无法读取 (错误 5)", true,
     "12-19 02:30：无法读取工作文件夹 (Windows 错误 5)，没有启动任何备份。\r\n请通知系统管理员。\r\n工作文件夹：D:\\veldrane", 1104,
     backup::EventLevel::Error, "autoexpdata.cmd|daily|2026-12-19 02:30:00|2026-12-19 02:30:04|-|-|-|-|-|5|D:\\veldrane"},
    {"button folder unreadable, a Chinese folder",
     backup::FolderUnreadableRun(RunKind::Button, Trigger::Button, kStart, kStart, 53, "D:\\站点\\备份"), "", true,
     "工作文件夹：D:\\站点\\备份", 1104, backup::EventLevel::Error,
     "expdata.cmd|button|2026-12-19 02:30:04|2026-12-19 02:30:04|-|-|-|-|-|53|D:\\站点\\备份"},
    {"folder unreadable, Windows named no folder",
     backup::FolderUnreadableRun(RunKind::Daily, Trigger::Daily, kScheduled, kStart, 1326, ""),
     "上次自动备份 12-19 02:30 工作文件夹无法读取 (错误 1326)", true, "(Windows 错误 1326)", 1104, backup::EventLevel::Error,
     "autoexpdata.cmd|daily|2026-12-19 02:30:00|2026-12-19 02:30:04|-|-|-|-|-|1326|-"},
    {"skipped, previous run", backup::SkippedRun(kScheduled, kStart, backup::SkipReason::PreviousRunGoing),
     "上次自动备份 12-19 02:30 已跳过", true, "上一次自动备份仍在运行", 1200, backup::EventLevel::Warning,
     "autoexpdata.cmd|daily|2026-12-19 02:30:00|2026-12-19 02:30:04|-|-|-|-|-|-|previous-run"},
    {"skipped, other session", backup::SkippedRun(kScheduled, kStart, backup::SkipReason::HeldElsewhere),
     "上次自动备份 12-19 02:30 已跳过", true, "另一个会话", 1200, backup::EventLevel::Warning,
     "autoexpdata.cmd|daily|2026-12-19 02:30:00|2026-12-19 02:30:04|-|-|-|-|-|-|other-session"},
    {"possibly stuck", backup::StuckRun(Daily(), 6 * 3600 + 60), "上次自动备份 12-19 02:30 可能卡住", true,
     "已运行 6 小时仍未结束 (进程 4321)", 1201, backup::EventLevel::Warning,
     "autoexpdata.cmd|daily|2026-12-19 02:30:00|2026-12-19 02:30:04|-|4321|-|-|21660|-|-"},
    {"missed", backup::MissedRun(kScheduled, kEnd, false), "上次自动备份 12-19 02:30 错过", true, "请按 立即备份", 1202,
     backup::EventLevel::Warning, "autoexpdata.cmd|daily|2026-12-19 02:30:00|2026-12-19 02:41:09|-|-|-|-|-|-|none"},
    {"missed, catch-up planned", backup::MissedRun(kScheduled, kEnd, true), "上次自动备份 12-19 02:30 错过, 将补做", true,
     "补做", 1202, backup::EventLevel::Warning,
     "autoexpdata.cmd|daily|2026-12-19 02:30:00|2026-12-19 02:41:09|-|-|-|-|-|-|catchup"},
    {"caught up", backup::StartedRun(RunKind::Daily, Trigger::CatchUp, kScheduled, kEnd, 99),
     "上次自动备份 12-19 02:30 补做, 正在运行", false, "", 1203, backup::EventLevel::Information,
     "autoexpdata.cmd|catchup|2026-12-19 02:30:00|2026-12-19 02:41:09|-|99|-|-|-|-|-"},
    {"catch-up failed",
     backup::EndedRun(backup::StartedRun(RunKind::Daily, Trigger::CatchUp, kScheduled, kStart, 99), kEnd, 1, 3),
     "上次自动备份 12-19 02:30 补做, 失败 (退出码 1)", true, "补做的自动备份", 1101, backup::EventLevel::Error,
     "autoexpdata.cmd|catchup|2026-12-19 02:30:00|2026-12-19 02:30:04|2026-12-19 02:41:09|99|1|0x00000001|3|-|-"},
    {"daily started beside an earlier run", Overridden(Daily()), "上次自动备份 12-19 02:30 正在运行, 之前的仍未结束", false,
     "", 1001, backup::EventLevel::Information,
     "autoexpdata.cmd|daily|2026-12-19 02:30:00|2026-12-19 02:30:04|-|4321|-|-|-|-|lock-overridden"},
    {"overridden run ok", backup::EndedRun(Overridden(Daily()), kEnd, 0, 665), "上次自动备份 12-19 02:30 成功", false, "",
     1100, backup::EventLevel::Information,
     "autoexpdata.cmd|daily|2026-12-19 02:30:00|2026-12-19 02:30:04|2026-12-19 02:41:09|4321|0|0x00000000|665|-|-"},
    {"overridden run exit 259", backup::EndedRun(Overridden(Daily()), kEnd, 259, 665),
     "上次自动备份 12-19 02:30 失败 (退出码 259)", true, "以退出码 259", 1101, backup::EventLevel::Error,
     "autoexpdata.cmd|daily|2026-12-19 02:30:00|2026-12-19 02:30:04|2026-12-19 02:41:09|4321|259|0x00000103|665|-|"
     "the exit code equals STILL_ACTIVE"},
    {"overridden run stuck", backup::StuckRun(Overridden(Daily()), 21600), "上次自动备份 12-19 02:30 可能卡住", true,
     "已运行 6 小时仍未结束", 1201, backup::EventLevel::Warning,
     "autoexpdata.cmd|daily|2026-12-19 02:30:00|2026-12-19 02:30:04|-|4321|-|-|21600|-|-"},
    {"overridden catch-up started", Overridden(backup::StartedRun(RunKind::Daily, Trigger::CatchUp, kScheduled, kEnd, 99)),
     "上次自动备份 12-19 02:30 补做, 正在运行, 之前的仍未结束", false, "", 1203, backup::EventLevel::Information,
     "autoexpdata.cmd|catchup|2026-12-19 02:30:00|2026-12-19 02:41:09|-|99|-|-|-|-|lock-overridden"},
    {"daily ok leaving a process", LeavingProcess(backup::EndedRun(Daily(), kEnd, 0, 665), 5150),
     "上次自动备份 12-19 02:30 成功", false, "", 1100, backup::EventLevel::Information,
     "autoexpdata.cmd|daily|2026-12-19 02:30:00|2026-12-19 02:30:04|2026-12-19 02:41:09|4321|0|0x00000000|665|-|"
     "left-running 5150"},
    {"daily exit 3 leaving a process", LeavingProcess(backup::EndedRun(Daily(), kEnd, 3, 665), 5150),
     "上次自动备份 12-19 02:30 失败 (退出码 3)", true, "以退出码 3 结束", 1101, backup::EventLevel::Error,
     "autoexpdata.cmd|daily|2026-12-19 02:30:00|2026-12-19 02:30:04|2026-12-19 02:41:09|4321|3|0x00000003|665|-|"
     "left-running 5150"},
    {"catch-up skipped",
     backup::SkippedRun(kScheduled, kStart, backup::SkipReason::PreviousRunGoing, Trigger::CatchUp),
     "上次自动备份 12-19 02:30 补做, 已跳过", true, "上一次自动备份仍在运行", 1200, backup::EventLevel::Warning,
     "autoexpdata.cmd|catchup|2026-12-19 02:30:00|2026-12-19 02:30:04|-|-|-|-|-|-|previous-run"},
    {"catch-up skipped, other session",
     backup::SkippedRun(kScheduled, kStart, backup::SkipReason::HeldElsewhere, Trigger::CatchUp),
     "上次自动备份 12-19 02:30 补做, 已跳过", true, "另一个会话", 1200, backup::EventLevel::Warning,
     "autoexpdata.cmd|catchup|2026-12-19 02:30:00|2026-12-19 02:30:04|-|-|-|-|-|-|other-session"},
    {"result unknown", backup::ResultUnknownRun(Trigger::Daily, kScheduled, kEnd, 4321, false),
     "上次自动备份 12-19 02:30 结果未知", false, "", 1204, backup::EventLevel::Warning,
     "autoexpdata.cmd|daily|2026-12-19 02:30:00|2026-12-19 02:41:09|-|4321|-|-|-|-|-"},
    {"result unknown, system restarted", backup::ResultUnknownRun(Trigger::CatchUp, kScheduled, kEnd, 99, true),
     "上次自动备份 12-19 02:30 补做, 结果未知", false, "", 1204, backup::EventLevel::Warning,
     "autoexpdata.cmd|catchup|2026-12-19 02:30:00|2026-12-19 02:41:09|-|99|-|-|-|-|system-restarted"},
    {"record in the future", backup::FutureRecordRun(At(2099, 1, 1, 2, 30, 0), kEnd), "", false, "", 1205,
     backup::EventLevel::Warning, "autoexpdata.cmd|daily|2099-01-01 02:30:00|2026-12-19 02:41:09|-|-|-|-|-|-|-"},
    {"button started", Button(), "", false, "", 1000, backup::EventLevel::Information,
     "expdata.cmd|button|2026-12-19 02:30:04|2026-12-19 02:30:04|-|77|-|-|-|-|-"},
    {"button ok", backup::EndedRun(Button(), kEnd, 0, 9), "", false, "", 1100, backup::EventLevel::Information,
     "expdata.cmd|button|2026-12-19 02:30:04|2026-12-19 02:30:04|2026-12-19 02:41:09|77|0|0x00000000|9|-|-"},
    {"button console closed", backup::EndedRun(Button(), kEnd, 0xC000013A, 9), "", true, "控制台窗口被关闭", 1101,
     backup::EventLevel::Error,
     "expdata.cmd|button|2026-12-19 02:30:04|2026-12-19 02:30:04|2026-12-19 02:41:09|77|3221225786|0xC000013A|9|-|"
     "the console was closed or interrupted"},
    {"button console closed leaving a process", LeavingProcess(backup::EndedRun(Button(), kEnd, 0xC000013A, 9), 5150),
     "", true, "控制台窗口被关闭", 1101, backup::EventLevel::Error,
     "expdata.cmd|button|2026-12-19 02:30:04|2026-12-19 02:30:04|2026-12-19 02:41:09|77|3221225786|0xC000013A|9|-|"
     "the console was closed or interrupted; left-running 5150"},
    {"button not found", backup::ScriptNotFoundRun(RunKind::Button, Trigger::Button, kStart, kStart), "", true,
     "工作文件夹中没有 expdata.cmd", 1102, backup::EventLevel::Error,
     "expdata.cmd|button|2026-12-19 02:30:04|2026-12-19 02:30:04|-|-|-|-|-|-|-"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Puts the bar before each string but the first: {"a", "b"} gives "a|b" and an empty vector gives
// "". One comparison then shows the whole event in a failure message.
std::string Joined(const std::vector<std::string>& strings) {
  std::string out;
  for (std::size_t i = 0; i < strings.size(); ++i) out += (i ? "|" : "") + strings[i];
  return out;
}

// Holds no state of its own; it only ties the Case parameter to the test, which runs once per row.
class RunRecordViews : public testing::TestWithParam<Case> {};

// Takes the three views from the same record, so a row also shows that they agree with each other.
// The checks are EXPECTs, so a wrong tip does not hide a wrong balloon or event.
TEST_P(RunRecordViews, TipBalloonAndEvent) {
  const Case& c = GetParam();
  // A button run has no tip to compare, because the tip speaks of the last automatic backup.
  if (c.record.kind == RunKind::Daily) {
    const std::string tip = backup::TipText(c.record);
    // One side is a std::string, so the contents are compared, not the pointers.
    EXPECT_EQ(c.tip, tip);
    EXPECT_LE(tip.size(), backup::TipBytes);
  }
  const backup::Balloon balloon = backup::BalloonFor(c.record);
  EXPECT_EQ(c.balloon, balloon.shown);
  // With no balloon expected, its title and text are left unchecked.
  if (c.balloon) {
    EXPECT_NE(std::string::npos, balloon.text.find(c.balloonPart)) << balloon.text;
    EXPECT_FALSE(balloon.title.empty());
    // The shell's balloon title buffer holds 64 characters and its text buffer 256, each with the
    // terminating zero, which leaves 63 and 255. size() counts bytes, so a Chinese character uses
    // two of them.
    EXPECT_LE(balloon.title.size(), 63u);
    EXPECT_LE(balloon.text.size(), 255u);
    // Every balloon says what to do.
    EXPECT_NE(std::string::npos, balloon.text.find("请")) << balloon.text;
  }
  const backup::Event event = backup::EventFor(c.record);
  EXPECT_EQ(c.eventId, event.id);
  EXPECT_EQ(c.level, event.level);
  // Checked apart from the joined text, so a lost or extra string is reported as such. Tests that
  // read strings[10] rely on there being eleven.
  EXPECT_EQ(static_cast<std::size_t>(backup::EventStringCount), event.strings.size());
  EXPECT_EQ(c.strings, Joined(event.strings));
}

// Builds each test's name from its row. GoogleTest accepts only letters, digits and underscores
// and needs unique names, so two rows must differ in more than punctuation: "daily exit 3" becomes
// daily_exit_3.
INSTANTIATE_TEST_SUITE_P(Records, RunRecordViews, testing::ValuesIn(Cases), [](const auto& info) {
  std::string name;
  // The cast matters because std::isalnum is undefined for negative values other than EOF, and
  // plain char may be signed.
  for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

// A length check alone would accept a tip that ends in half a character, so the text is also
// walked from its first byte.
TEST(RunRecord, TipStaysWithinTheShellsBytesWithoutSplittingACharacter) {
  // The longest state: a catch-up that failed with the largest exit code.
  const RunRecord r = backup::EndedRun(backup::StartedRun(RunKind::Daily, Trigger::CatchUp, kScheduled, kStart, 1),
                                       kEnd, 0xFFFFFFFFu, 1);
  // With the wording used in the table, this tip takes 55 bytes: 31 up to and including "补做, ",
  // then 24 for the failure and its ten-digit code.
  const std::string tip = backup::TipText(r);
  EXPECT_LE(tip.size(), backup::TipBytes);
  // A byte from 0x81 up opens a two-byte character and moves i by 2, any other byte by 1. If the
  // last character had lost its second byte, i would end at size() + 1 and the comparison below
  // would fail.
  std::size_t i = 0;
  while (i < tip.size()) i += static_cast<unsigned char>(tip[i]) >= 0x81 ? 2 : 1;
  EXPECT_EQ(tip.size(), i);
}

// Where a text is longer than the shell takes, it is cut at the limit, never inside a character:
// the tip at 63 bytes, the balloon's text at 255 (a long folder is what reaches them).
TEST(RunRecord, LongTextsAreCutAtTheShellsLimitsAtACharacter) {
  // The catch-up wording and a ten-digit error together push the tip over its limit.
  const RunRecord catchUp = backup::FolderUnreadableRun(RunKind::Daily, Trigger::CatchUp, kScheduled, kStart,
                                                        0xFFFFFFFFu, "D:\\veldrane");
  // The text up to "(错误 " takes 56 bytes, so seven digits fit and "295)" is dropped. All bytes at
  // the cut are single-byte characters, so the full 63 are used.
  EXPECT_EQ("上次自动备份 12-19 02:30 补做, 工作文件夹无法读取 (错误 4294967", backup::TipText(catchUp));
  EXPECT_EQ(63u, backup::TipText(catchUp).size());

  const std::string head =
      "12-19 02:30：无法读取工作文件夹 (Windows 错误 5)，没有启动任何备份。\r\n请通知系统管理员。\r\n工作文件夹：";
  // The sums in the rows below start from these 102 bytes. ASSERT stops here if the wording or the
  // literals' character set changes, rather than letting each row fail for a reason that is hard
  // to see.
  ASSERT_EQ(102u, head.size());
  // The folder is the last part of the balloon's text, so cutting the text shortens only the
  // folder and leaves the advice before it whole.
  struct Row {
    const char* name;
    std::string folder;
    std::string shown;  // what the balloon keeps of it
  };
  // 200 bytes in all. substr counts bytes too, so the rows take even lengths to keep whole
  // characters: 150 bytes are 75 of them, 148 are 74.
  std::string zhan;  // 站, 100 times
  for (int i = 0; i < 100; ++i) zhan += "站";
  // The three rows differ in what falls on byte 255: a single-byte character, the second byte of a
  // character, or the first byte of one.
  const Row rows[] = {
      // 102 + 153 = 255 bytes: the folder is cut at the last byte.
      {"ASCII", "D:\\" + std::string(297, 'x'), "D:\\" + std::string(150, 'x')},
      // 102 + 3 + 2 * 75 = 255: exactly whole.
      {"whole characters up to the limit", "D:\\" + zhan, "D:\\" + zhan.substr(0, 150)},
      // 102 + 4 + 2 * 74 = 254: the 75th character would end at byte 256, so it is left out whole.
      {"a character across the limit", "D:\\x" + zhan, "D:\\x" + zhan.substr(0, 148)},
  };
  for (const Row& row : rows) {
    const backup::Balloon balloon = backup::BalloonFor(
        backup::FolderUnreadableRun(RunKind::Daily, Trigger::Daily, kScheduled, kStart, 5, row.folder));
    // Compares the whole text, so a changed opening, a lost character and an added cut mark would
    // each fail.
    EXPECT_EQ(head + row.shown, balloon.text) << row.name;
    EXPECT_EQ("自动备份没有运行", balloon.title) << row.name;
    // The event keeps the whole folder.
    EXPECT_EQ(row.folder, backup::EventFor(backup::FolderUnreadableRun(RunKind::Daily, Trigger::Daily, kScheduled,
                                                                       kStart, 5, row.folder))
                              .strings[10])
        << row.name;
  }
}

// A run counts as going from its start until a record of its end. A stuck report does not end it,
// and a skipped minute never began one.
TEST(RunRecord, GoingUntilEnded) {
  EXPECT_TRUE(backup::Going(Daily()));
  // One second is far below any stuck threshold: the record's state has to decide, not the time it
  // carries.
  EXPECT_TRUE(backup::Going(backup::StuckRun(Daily(), 1)));
  EXPECT_FALSE(backup::Going(backup::EndedRun(Daily(), kEnd, 0, 1)));
  EXPECT_FALSE(backup::Going(backup::SkippedRun(kScheduled, kStart, backup::SkipReason::PreviousRunGoing)));
  // The length of -5 seconds is stored as 0, so a negative duration does not reach the views.
  EXPECT_EQ(0, backup::EndedRun(Daily(), kEnd, 0, -5).seconds);  // a clock set back mid-run
}

// The numbers are typed out on purpose: comparing the constants with anything derived from them
// would pass after a renumbering.
TEST(RunRecord, EventIdsNeverChange) {
  // Sites filter on these numbers: a change here breaks their monitoring.
  EXPECT_EQ(1000u, backup::event_id::ButtonRunStarted);
  EXPECT_EQ(1001u, backup::event_id::DailyRunStarted);
  EXPECT_EQ(1100u, backup::event_id::RunSucceeded);
  EXPECT_EQ(1101u, backup::event_id::RunFailed);
  EXPECT_EQ(1102u, backup::event_id::ScriptNotFound);
  EXPECT_EQ(1103u, backup::event_id::RunNotStarted);
  EXPECT_EQ(1104u, backup::event_id::WorkingFolderUnreadable);
  EXPECT_EQ(1200u, backup::event_id::DailyRunSkipped);
  EXPECT_EQ(1201u, backup::event_id::DailyRunPossiblyStuck);
  EXPECT_EQ(1202u, backup::event_id::DailyRunMissed);
  // The start of a catch-up is logged under this id in place of 1001. How it ends is logged under
  // the ordinary ids, such as 1101 for a failure.
  EXPECT_EQ(1203u, backup::event_id::MissedDayCaughtUp);
  EXPECT_EQ(1204u, backup::event_id::DailyRunResultUnknown);
  EXPECT_EQ(1205u, backup::event_id::FutureRecord);
  // From here on no row of Cases produces the id, so these lines are what holds the 13xx and 14xx
  // numbers in this test program's table of views.
  EXPECT_EQ(1300u, backup::event_id::CommandLineRefused);
  EXPECT_EQ(1301u, backup::event_id::SwitchedOnByOperator);
  EXPECT_EQ(1302u, backup::event_id::SwitchedOffByOperator);
  EXPECT_EQ(1303u, backup::event_id::EndedByOperator);
  EXPECT_EQ(1304u, backup::event_id::EndedByWindows);
  EXPECT_EQ(1400u, backup::event_id::PolicyApplied);
  EXPECT_EQ(1401u, backup::event_id::PolicyValueRefused);
  EXPECT_EQ(1402u, backup::event_id::PolicyRemoved);
}

}  // namespace
}  // namespace backup_test
