/*
 * Makes the record of one run, or of a daily time that did not run, and turns it into the
 * operator's texts and the event. StartedRun begins a record; StuckRun and EndedRun work on a copy
 * of it, and CheckedRun on a copy of the ended one, so schedule, trigger and process id carry
 * through. The other makers fill in a record whose outcome is already settled. TipText and
 * BalloonFor take their wording from one table indexed by Outcome and put the facts in with
 * Expand, while EventFor has its own switch. A new Outcome therefore needs a table row and a case,
 * and a place in Going or Ended if it belongs there.
 */
#include "backup/run_record.h"

#include <initializer_list>
#include <string_view>

#include "base/code_page_936.h"

namespace backup {

const char* const IdleTip = "Veldrane-数据备份";

RunRecord::RunRecord(const RunRecord&) = default;  // the one copy (run_record.h: why)

// Joined in one go: the program's link-time build must not instantiate string + string of two
// temporaries here as well as in the framework (the linker would find it defined twice).
std::string Cat(std::initializer_list<std::string_view> parts) {
  // The parts are only views. Temporaries written inside the caller's braces live until the full
  // expression ends, which is long enough because the result is an own string.
  std::string out;
  for (std::string_view p : parts) out.append(p.data(), p.size());
  return out;
}

std::string MonthDayTime(const LocalTime& t) { return TimeText(t, TimeField::Month, TimeField::Minute); }

std::string CutGbk(const std::string& text, std::size_t maxBytes) { return text.substr(0, base::GbkCutLength(text, maxBytes)); }

namespace {

std::string Hex(std::uint32_t value) {
  std::string out = "0x";
  // From the highest four bits down, always eight digits: 9009 gives 0x00002331.
  for (int shift = 28; shift >= 0; shift -= 4) out += "0123456789ABCDEF"[(value >> shift) & 0xF];
  return out;
}

// What is not set here keeps its default (ids, codes and seconds 0, flags false), so each maker
// adds just the facts its outcome has. started is now even when nothing was started: it is then
// the moment this was noticed.
RunRecord Base(RunKind kind, Trigger trigger, Outcome outcome, const LocalTime& scheduled, const LocalTime& now) {
  RunRecord r;
  r.kind = kind;
  r.trigger = trigger;
  r.outcome = outcome;
  r.scheduled = scheduled;
  r.started = now;
  return r;
}

const char* TriggerWord(Trigger trigger) {
  switch (trigger) {
    case Trigger::Button: return "button";
    case Trigger::Daily: return "daily";
    case Trigger::CatchUp: return "catchup";
  }
  return "-";
}

// The run as the operator names it.
std::string RunName(const RunRecord& r) {
  // The kind decides first; the trigger only tells a catch-up from an ordinary daily run.
  if (r.kind == RunKind::Button) return "立即备份";
  return r.trigger == Trigger::CatchUp ? "补做的自动备份" : "自动备份";
}

}  // namespace

// A possibly stuck run still counts as going: StuckRun changes only its outcome and seconds, and
// its end can still come through EndedRun.
bool Going(const RunRecord& record) {
  return record.outcome == Outcome::Running || record.outcome == Outcome::CaughtUp ||
         record.outcome == Outcome::PossiblyStuck;
}

// The outcomes EndedRun and CheckedRun give. EventFor fills in end time and exit code for these
// alone, so an outcome such as Skipped or NotStarted, which is neither going nor ended, shows "-"
// there.
bool Ended(const RunRecord& record) {
  return record.outcome == Outcome::Succeeded || record.outcome == Outcome::Failed ||
         record.outcome == Outcome::NoNewBackupFile || record.outcome == Outcome::BackupFolderUnreadable;
}

const char* ScriptOf(RunKind kind) { return kind == RunKind::Button ? "expdata.cmd" : "autoexpdata.cmd"; }

RunRecord StartedRun(RunKind kind, Trigger trigger, const LocalTime& scheduled, const LocalTime& now,
                     std::uint32_t processId) {
  RunRecord r = Base(kind, trigger, trigger == Trigger::CatchUp ? Outcome::CaughtUp : Outcome::Running,
                     scheduled, now);
  r.processId = processId;
  return r;
}

RunRecord ScriptNotFoundRun(RunKind kind, Trigger trigger, const LocalTime& scheduled, const LocalTime& now) {
  return Base(kind, trigger, Outcome::ScriptNotFound, scheduled, now);
}

RunRecord NotStartedRun(RunKind kind, Trigger trigger, const LocalTime& scheduled, const LocalTime& now,
                        std::uint32_t windowsError) {
  RunRecord r = Base(kind, trigger, Outcome::NotStarted, scheduled, now);
  r.windowsError = windowsError;
  return r;
}

RunRecord FolderUnreadableRun(RunKind kind, Trigger trigger, const LocalTime& scheduled, const LocalTime& now,
                              std::uint32_t windowsError, const std::string& folder) {
  RunRecord r = Base(kind, trigger, Outcome::FolderUnreadable, scheduled, now);
  r.windowsError = windowsError;
  r.folder = folder;
  return r;
}

RunRecord SkippedRun(const LocalTime& scheduled, const LocalTime& now, SkipReason reason, Trigger trigger) {
  RunRecord r = Base(RunKind::Daily, trigger, Outcome::Skipped, scheduled, now);
  r.skip = reason;
  return r;
}

// Takes a record in any going state, also one StuckRun has marked; a lockOverridden set at the
// start stays set.
RunRecord EndedRun(const RunRecord& started, const LocalTime& now, std::uint32_t exitCode, std::int64_t seconds) {
  RunRecord r = started;
  // With a pattern in force, Succeeded holds only until CheckedRun has looked for the file.
  r.outcome = exitCode == 0 ? Outcome::Succeeded : Outcome::Failed;
  r.ended = now;
  r.exitCode = exitCode;
  // A negative time, as from a clock set back, would become a huge number when EventFor casts it
  // to 32 bits: -1 would read 4294967295.
  r.seconds = seconds < 0 ? 0 : seconds;
  return r;
}

RunRecord StuckRun(const RunRecord& started, std::int64_t seconds) {
  RunRecord r = started;
  r.outcome = Outcome::PossiblyStuck;
  r.seconds = seconds;
  return r;
}

// For a record that ended with exit code 0: the outcome is replaced whatever it was, and the
// balloon texts for a missing file or an unreadable folder state exit code 0 as fixed words.
RunRecord CheckedRun(const RunRecord& ended, const CheckedPattern& pattern, const RunFileCheck& check,
                     const LocalTime& fileTime) {
  RunRecord r = ended;
  r.outcome = check.kind == RunFileCheck::Kind::Found      ? Outcome::Succeeded
              : check.kind == RunFileCheck::Kind::NotFound ? Outcome::NoNewBackupFile
                                                            : Outcome::BackupFolderUnreadable;
  r.windowsError = check.windowsError;
  // From here on folder holds the pattern's path, not the working folder: the balloon's last line
  // and the event's %12 show it.
  r.folder = pattern.path;
  r.checked = true;
  r.fileCheck = check;
  r.fileTime = fileTime;
  return r;
}

RunRecord MissedRun(const LocalTime& scheduled, const LocalTime& now, bool catchUpPlanned) {
  RunRecord r = Base(RunKind::Daily, Trigger::Daily, Outcome::Missed, scheduled, now);
  r.catchUpPlanned = catchUpPlanned;
  return r;
}

// The process id is the one kept from the earlier copy. started is the moment of noticing, as the
// real start is not passed in.
RunRecord ResultUnknownRun(Trigger trigger, const LocalTime& scheduled, const LocalTime& now, std::uint32_t processId,
                           bool systemRestarted) {
  RunRecord r = Base(RunKind::Daily, trigger, Outcome::ResultUnknown, scheduled, now);
  r.processId = processId;
  r.systemRestarted = systemRestarted;
  return r;
}

// The stored time goes in as scheduled, so the event shows both the date kept and the present one.
RunRecord FutureRecordRun(const LocalTime& stored, const LocalTime& now) {
  return Base(RunKind::Daily, Trigger::Daily, Outcome::FutureRecord, stored, now);
}

std::string ExitCodeName(std::uint32_t exitCode) {
  switch (exitCode) {
    // The script was found (nothing is started without it): a command inside it was not.
    case 9009: return "脚本中的命令未找到";
    case 0xC000013A: return "控制台窗口被关闭";  // STATUS_CONTROL_C_EXIT: console closed or Ctrl+C
    case 259: return "退出码与仍在运行相同";     // STILL_ACTIVE as a real exit code
  }
  // Empty for a code such as 1 or 3. FactsOf then leaves out the bracketed name, and the balloon
  // gives the number alone.
  return std::string();
}

// Goes into the event's %11. It must know the same codes as ExitCodeName, or the balloon would
// name a code that the event leaves unnamed.
std::string ExitCodeNameEnglish(std::uint32_t exitCode) {
  switch (exitCode) {
    case 9009: return "a command in the script was not found";
    case 0xC000013A: return "the console was closed or interrupted";
    case 259: return "the exit code equals STILL_ACTIVE";
  }
  return std::string();
}

std::string Expand(const char* pattern, const TextFacts& facts) {
  std::string out;
  // Only the pattern is scanned. A fact is appended as it is, so a control byte inside a folder's
  // name is not taken for another fact.
  for (const char* p = pattern; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    // Byte 9 stands for a fact, so a pattern cannot contain a tab.
    if (c >= 1 && c <= TextFactCount) {
      out += facts[c];
    } else {
      out += *p;
    }
  }
  return out;
}

namespace {

// The facts a tip or balloon of a run can name, by the control characters that stand for them
// in the texts below.
enum Fact { When = 1, Name, Script, ExitCode, ExitName, WindowsError, Hours, ProcessId, Folder, FactCount = Folder };

void FactsOf(const RunRecord& r, TextFacts& facts) {
  // A button run is named by its start, a daily one by the time it was meant for, even when a
  // catch-up ran hours later.
  facts[When] = MonthDayTime(r.kind == RunKind::Button ? r.started : r.scheduled);
  facts[Name] = RunName(r);
  facts[Script] = ScriptOf(r.kind);
  facts[ExitCode] = Decimal(r.exitCode);
  const std::string named = ExitCodeName(r.exitCode);
  // The name brings its own space and brackets, so that \4\5 in a text reads "9009 (脚本中的命令未找到)"
  // with a name and plain "1" without.
  if (!named.empty()) facts[ExitName] = Cat({" (", named, ")"});
  facts[WindowsError] = Decimal(r.windowsError);
  // Whole hours, cut: 21600 to 25199 seconds all give 6.
  facts[Hours] = Decimal(static_cast<std::uint32_t>(r.seconds / 3600));
  facts[ProcessId] = Decimal(r.processId);
  facts[Folder] = r.folder;
}

// Tips and balloons by outcome, in the order of Outcome.
struct Texts {
  const char* tip;
  const char* title;  // null: no balloon
  const char* text;
};
// TextsOf indexes this by the outcome's number, so a row out of place shows another outcome's
// words. The escapes are octal: \10 is byte 8, ProcessId, and \11 is byte 9, Folder. An octal
// escape takes up to three digits, so a digit from 0 to 7 must not directly follow a one- or
// two-digit escape.
const Texts kTexts[] = {
    /* Running */ {"正在运行", nullptr, nullptr},
    /* Succeeded */ {"成功", nullptr, nullptr},
    /* Failed */
    {"失败 (退出码 \4)", "\2失败",
     "\1 的\2 (\3) 以退出码 \4\5 结束，备份可能没有完成。\r\n请检查备份；请通知系统管理员。"},
    /* ScriptNotFound */
    {"未找到脚本", "\2没有运行", "\1：工作文件夹中没有 \3，没有启动任何备份。\r\n请通知系统管理员。"},
    /* NotStarted */
    {"无法启动 (错误 \6)", "\2没有运行", "\1：无法启动命令解释器 (Windows 错误 \6)，没有运行备份。\r\n请通知系统管理员。"},
    /* Skipped */
    {"已跳过", "自动备份已跳过", "\1 的自动备份没有启动：上一次自动备份仍在运行。\r\n如果它长时间不结束，请通知系统管理员。"},
    /* PossiblyStuck */
    {"可能卡住", "自动备份可能卡住了",
     "\1 开始的\2已运行 \7 小时仍未结束 (进程 \10)，程序不会结束它。\r\n请检查它是否在等待输入；请通知系统管理员。"},
    /* Missed */
    {"错过", "错过了自动备份", "\1 的自动备份没有运行 (当时程序没有运行或电脑在睡眠)。\r\n请按 立即备份；或请通知系统管理员。"},
    /* CaughtUp */ {"补做, 正在运行", nullptr, nullptr},
    /* FolderUnreadable: the folder last, so that a long one is what the balloon's cut shortens */
    {"工作文件夹无法读取 (错误 \6)", "\2没有运行",
     "\1：无法读取工作文件夹 (Windows 错误 \6)，没有启动任何备份。\r\n请通知系统管理员。\r\n工作文件夹：\11"},
    /* ResultUnknown */ {"结果未知", nullptr, nullptr},
    /* FutureRecord */ {"", nullptr, nullptr},
    /* NoNewBackupFile */
    {"无新备份文件", "\2没有产生新的备份文件",
     "\1 的\2 (\3) 以退出码 0 结束，但没有产生新的备份文件。\r\n请检查脚本的导出步骤和备份文件夹；请通知系统管理员。\r\n备份文件：\11"},
    /* BackupFolderUnreadable */
    {"备份文件夹无法读取 (错误 \6)", "\2无法检查备份文件",
     "\1 的\2 (\3) 以退出码 0 结束，但无法读取备份文件夹 (Windows 错误 \6)。\r\n请检查备份文件夹或网络共享；请通知系统管理员。\r\n备份文件：\11"},
};
// The variants of three of them.
const char kButtonFailedText[] =
    "\1 的\2 (\3) 以退出码 \4\5 结束，备份可能没有完成。\r\n请再试一次；仍然失败时，请通知系统管理员。";
// 9009: the interpreter found no program for a command of the script; only the script's owner
// can change that, whichever run it was.
const char kCommandNotFoundText[] =
    "\1 的\2 (\3) 以退出码 \4\5 结束，备份可能没有完成。\r\n请通知系统管理员检查脚本中的命令。";
const char kSkippedElsewhereText[] =
    "\1 的自动备份没有启动：本机另一个会话或本程序之前的一次启动的自动备份仍在运行。\r\n如果它长时间不结束，请通知系统管理员。";
const char kMissedCatchUpTip[] = "错过, 将补做";
// Started while an earlier daily run or a holder of the machine-wide object still went.
const char kBesideEarlierTip[] = ", 之前的仍未结束";
const char kMissedCatchUpText[] =
    "\1 的自动备份没有运行 (当时程序没有运行或电脑在睡眠)。\r\n程序将很快补做这次备份；补做也失败时，请通知系统管理员。";

const Texts& TextsOf(const RunRecord& r) { return kTexts[static_cast<int>(r.outcome)]; }

}  // namespace

std::string TipText(const RunRecord& d) {
  if (d.outcome == Outcome::FutureRecord) return std::string();
  TextFacts facts;
  FactsOf(d, facts);
  // The planned catch-up changes only the words for Missed; the other outcomes take their row of
  // the table.
  const char* state = d.outcome == Outcome::Missed && d.catchUpPlanned ? kMissedCatchUpTip : TextsOf(d).tip;
  // CaughtUp's own tip already says 补做, so the word is added only for the later states of a
  // catch-up run. One that succeeded with its file found reads "上次自动备份 12-19 02:30 补做, 成功 (2.1
  // GB)".
  const bool catchUp = d.trigger == Trigger::CatchUp && d.outcome != Outcome::CaughtUp;
  // lockOverridden stays in the record after the run's end, but the earlier run may be over by
  // then, so only a start mentions it.
  const bool beside = d.lockOverridden && (d.outcome == Outcome::Running || d.outcome == Outcome::CaughtUp);
  // A success whose file was found says how large it is.
  const bool sized = d.outcome == Outcome::Succeeded && d.checked;
  // The inner Cat's string lives until the whole expression ends, so the outer one may view it.
  // The cut comes last and shortens from the end.
  return CutGbk(Cat({"上次自动备份 ", facts[When], catchUp ? " 补做, " : " ", Expand(state, facts),
                     sized ? Cat({" (", SizeText(d.fileCheck.file.size), ")"}) : "", beside ? kBesideEarlierTip : ""}),
                TipBytes);
}

// The tip comes first, so when both are too long together the second line is what gets shortened.
std::string TipWithLine(const std::string& tip, const std::string& line) {
  return line.empty() ? tip : CutGbk(Cat({tip, "\n", line}), TipBytes);
}

std::string SizeText(std::uint64_t bytes) {
  int unit = 0;  // B, KB, MB, GB, TB
  std::uint64_t scale = 1;
  // Stops at TB, so larger sizes keep that unit with more digits. 1048575 bytes stay at KB,
  // because 1048575 / 1024 is 1023, and show as "1023.9 KB".
  while (unit < 4 && bytes / scale >= 1024) {
    scale *= 1024;
    ++unit;
  }
  std::string text = Decimal(bytes / scale);
  if (unit != 0) {
    text += '.';
    // The first decimal, cut: for 1536 bytes 15360 / 1024 is 15, whose last digit gives "1.5 KB".
    text += static_cast<char>('0' + static_cast<std::uint32_t>(bytes * 10 / scale) % 10);
  }
  text += ' ';
  // The string's leading space only shifts the letters, so that unit 1 is K and 4 is T.
  if (unit != 0) text += " KMGT"[unit];
  text += 'B';
  return text;
}

Balloon BalloonFor(const RunRecord& r) {
  Balloon b;
  const Texts& texts = TextsOf(r);
  // Running, Succeeded, CaughtUp, ResultUnknown and FutureRecord have no title, so b goes back
  // with shown false.
  if (!texts.title) return b;
  TextFacts facts;
  FactsOf(r, facts);
  const char* text = texts.text;
  if (r.outcome == Outcome::Failed && r.kind == RunKind::Button) text = kButtonFailedText;
  // Tested after the button's own text and so replaces it: trying again does not help when the
  // script names a command that is not there.
  if (r.outcome == Outcome::Failed && r.exitCode == 9009) text = kCommandNotFoundText;
  if (r.outcome == Outcome::Skipped && r.skip == SkipReason::HeldElsewhere) text = kSkippedElsewhereText;
  if (r.outcome == Outcome::Missed && r.catchUpPlanned) text = kMissedCatchUpText;
  b.shown = true;
  // Cut after Expand, because the facts decide the length; a folder's path can be longer than the
  // whole balloon.
  b.title = CutGbk(Expand(texts.title, facts), 63);
  b.text = CutGbk(Expand(text, facts), 255);
  return b;
}

Event EventFor(const RunRecord& r) {
  Event e;
  const bool ended = Ended(r);
  // Says whether there is a process id to show: a run still going has one, but no end and no exit
  // code yet.
  const bool started = ended || Going(r);
  // Becomes %11. Outcomes with nothing to add leave the "-".
  std::string extra = "-";
  switch (r.outcome) {
    case Outcome::Running:
      e.id = r.kind == RunKind::Button ? event_id::ButtonRunStarted : event_id::DailyRunStarted;
      break;
    case Outcome::CaughtUp: e.id = event_id::MissedDayCaughtUp; break;
    case Outcome::Succeeded: e.id = event_id::RunSucceeded; break;
    case Outcome::Failed:
      e.id = event_id::RunFailed;
      e.level = EventLevel::Error;
      // An unnamed code leaves "-" here; its number still appears in %7 and %8.
      if (!ExitCodeNameEnglish(r.exitCode).empty()) extra = ExitCodeNameEnglish(r.exitCode);
      break;
    case Outcome::ScriptNotFound:
      e.id = event_id::ScriptNotFound;
      e.level = EventLevel::Error;
      break;
    case Outcome::NotStarted:
      e.id = event_id::RunNotStarted;
      e.level = EventLevel::Error;
      break;
    case Outcome::FolderUnreadable:
      e.id = event_id::WorkingFolderUnreadable;
      e.level = EventLevel::Error;
      if (!r.folder.empty()) extra = r.folder;
      break;
    case Outcome::Skipped:
      e.id = event_id::DailyRunSkipped;
      e.level = EventLevel::Warning;
      extra = r.skip == SkipReason::HeldElsewhere ? "other-session" : "previous-run";
      break;
    case Outcome::PossiblyStuck:
      e.id = event_id::DailyRunPossiblyStuck;
      e.level = EventLevel::Warning;
      break;
    case Outcome::Missed:
      e.id = event_id::DailyRunMissed;
      e.level = EventLevel::Warning;
      extra = r.catchUpPlanned ? "catchup" : "none";
      break;
    case Outcome::ResultUnknown:
      e.id = event_id::DailyRunResultUnknown;
      e.level = EventLevel::Warning;
      if (r.systemRestarted) extra = "system-restarted";
      break;
    case Outcome::FutureRecord:
      e.id = event_id::FutureRecord;
      e.level = EventLevel::Warning;
      break;
    case Outcome::NoNewBackupFile:
      e.id = event_id::NoNewBackupFile;
      e.level = EventLevel::Error;
      break;
    case Outcome::BackupFolderUnreadable:
      e.id = event_id::BackupFolderUnreadable;
      e.level = EventLevel::Error;
      break;
  }
  // Only the start says so: the run's other events keep their own words.
  if (r.lockOverridden && (r.outcome == Outcome::Running || r.outcome == Outcome::CaughtUp)) extra = "lock-overridden";
  if (ended && r.leftProcessId != 0) {
    const std::string left = Cat({"left-running ", Decimal(r.leftProcessId)});
    // Appended to an exit code's name if there is one: "a command in the script was not found;
    // left-running 4321". Cat builds the new string before the assignment, so viewing the old
    // extra is fine.
    extra = extra == "-" ? left : Cat({extra, "; ", left});
  }
  const bool timed = ended || r.outcome == Outcome::PossiblyStuck;
  const char* const none = "-";
  std::vector<std::string>& v = e.strings;
  v.reserve(EventStringCount);
  // The position is the insertion string's number, so a fact that does not apply pushes "-" rather
  // than nothing; a skipped push would shift all that follow.
  v.push_back(ScriptOf(r.kind));
  v.push_back(TriggerWord(r.trigger));
  v.push_back(EventTime(r.scheduled));
  v.push_back(EventTime(r.started));
  v.push_back(ended ? EventTime(r.ended) : none);
  // ResultUnknown is neither going nor ended, yet it has the process id kept from its start.
  v.push_back(started || r.outcome == Outcome::ResultUnknown ? Decimal(r.processId) : none);
  v.push_back(ended ? Decimal(r.exitCode) : none);
  v.push_back(ended ? Hex(r.exitCode) : none);
  // Seconds past 32 bits would be 136 years.
  v.push_back(timed ? Decimal(static_cast<std::uint32_t>(r.seconds)) : none);
  // CheckedRun copies the look's windowsError whatever it found, so the code is shown only for
  // outcomes where the system refused something.
  const bool refused = r.outcome == Outcome::NotStarted || r.outcome == Outcome::FolderUnreadable ||
                       r.outcome == Outcome::BackupFolderUnreadable;
  v.push_back(refused ? Decimal(r.windowsError) : none);
  v.push_back(extra);
  if (r.checked) {
    const RunFileCheck& c = r.fileCheck;
    // A file is also described when it was not good enough (empty, older, smaller), so that the
    // site sees what lies there instead.
    const bool file = c.kind == RunFileCheck::Kind::Found ||
                      (c.kind == RunFileCheck::Kind::NotFound && c.instead != RunFileCheck::Instead::Nothing);
    // Indexed by c.instead, so the words must stand in the order of RunFileCheck::Instead.
    static const char* const found[] = {"nothing", "empty-file", "older-file", "smaller-file"};
    v.push_back(r.folder);
    v.push_back(c.kind == RunFileCheck::Kind::Found      ? "found"
                : c.kind == RunFileCheck::Kind::NotFound ? found[static_cast<int>(c.instead)]
                                                          : "folder-unreadable");
    v.push_back(file ? c.file.name : none);
    v.push_back(file ? Decimal(c.file.size) : none);
    v.push_back(file ? EventTime(r.fileTime) : none);
  }
  return e;
}

}  // namespace backup
