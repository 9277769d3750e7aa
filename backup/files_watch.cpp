#include "backup/files_watch.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace backup {

namespace {

// The facts of the notices' texts: \1 the newest backup's age in hours, \2 its name, \3 its
// time, \5 the pattern, \6 the Windows error, \7 the advice, \10 the free space.
// A balloon's title (for the age also the tip's line) and text.
using NoticeTexts = const char* const[2];
// By AgeCheck::Kind, from Old on.
const char* const kAgeTexts[][2] = {
    {"最近的备份已有 \1 小时", "最新的备份 \2 写于 \3。\7\5"},
    {"未找到备份文件", "没有找到这样的备份文件。\7\5"},
    {"备份文件夹无法读取 (错误 \6)", "无法读取备份文件夹 (Windows 错误 \6)。\7\5"},
};
const char kAdviceDaily[] = "\r\n请检查每天的备份是否运行、是否写到了这里；请通知系统管理员。\r\n备份文件：";
const char kAdviceShare[] = "\r\n请检查备份文件夹或网络共享；请通知系统管理员。\r\n备份文件：";
NoticeTexts kSpaceTexts = {
    "备份磁盘空间不足", "备份所在的磁盘只剩 \10。自动备份照常开始，但可能因此失败。\r\n请清理磁盘或通知系统管理员。\r\n备份文件：\5"};

Event EventOf(std::uint32_t id, EventLevel level, std::initializer_list<std::string_view> strings) {
  Event e;
  e.id = id;
  e.level = level;
  for (std::string_view s : strings) e.strings.emplace_back(s);
  return e;
}

}  // namespace

FilesWatch::FilesWatch(FileLook& look, Launcher& launcher, Clock& clock, RunReporter& ends, FilesReporter& notices)
    : look_(look), launcher_(launcher), clock_(clock), ends_(ends), notices_(notices) {}

std::int64_t FilesWatch::Now() { return WallSeconds(clock_.Now()); }

void FilesWatch::Notice(Event event, const char* const* texts, const TextFacts* facts) {
  FilesNotice notice;
  notice.event = std::move(event);
  if (texts) {
    notice.balloon.shown = true;
    notice.balloon.title = CutGbk(Expand(texts[0], *facts), 63);
    notice.balloon.text = CutGbk(Expand(texts[1], *facts), 255);
  }
  notice.tipLine = line_;
  notices_.Report(notice);
}

void FilesWatch::Set(const BackupFilesSetting& setting) {
  const bool was = setting_.set;
  setting_ = setting;
  ageWanted_ = setting.set && setting.maxBackupAgeHours != 0;
  if (!ageWanted_) {
    warned_ = false;
    if (!line_.empty()) {
      line_.clear();
      Notice(Event(), nullptr, nullptr);
    }
  }
  if (!setting.set) {
    // As without a pattern: what was held is told as it ended. An answer still to come is dropped.
    for (const Held& h : held_) ends_.Report(h.record);
    held_.clear();
    spaceWanted_ = false;
    if (was) look_.SetTimer(0);
    return;
  }
  nextAge_ = Now() + AgeLookSeconds;
  Next();
}

bool FilesWatch::Hold(const RunRecord& end) {
  if (!setting_.set || end.outcome != Outcome::Succeeded) return false;
  held_.emplace_back(end, Now());
  Next();
  return true;
}

void FilesWatch::DailyStarted() {
  if (!setting_.set || setting_.minFreeMB == 0) return;
  spaceWanted_ = true;
  Next();
}

void FilesWatch::Answered(const LookAnswer& answer) {
  const Look was = going_;
  going_ = Look::None;
  // The answer of a look given up comes late: what waited for it has been told.
  if (was == Look::Going && setting_.set) Serve(answer, lookAge_, lookSpace_, INT64_MIN);
  Next();
}

void FilesWatch::TimerFired() {
  const std::int64_t now = Now();
  // Also when the clock was set back since the hour was counted.
  if (setting_.maxBackupAgeHours != 0 && (now + 2 >= nextAge_ || nextAge_ - now > AgeLookSeconds)) {
    ageWanted_ = true;
    nextAge_ = now + AgeLookSeconds;
  }
  Next();
}

void FilesWatch::Next() {
  if (!setting_.set) return;
  const std::int64_t now = Now();
  std::int64_t wake = setting_.maxBackupAgeHours != 0 ? nextAge_ : INT64_MAX;
  bool wanted = ageWanted_ || spaceWanted_;
  for (Held& h : held_) {
    // What the script left is waited for, until StuckHours after the run began.
    if (h.waiting && (!launcher_.StillGoing(h.record.run) || now - WallSeconds(h.record.started) >= StuckHours * 3600)) {
      h.waiting = false;
      h.since = now;
    }
    if (h.waiting && now + LeftoverLookSeconds < wake) wake = now + LeftoverLookSeconds;
    wanted = wanted || !h.waiting;
  }
  if (going_ == Look::Going && now - lookStarted_ >= LookBoundSeconds) {
    going_ = Look::GivenUp;
    Unread(LookTimedOut, lookAge_, INT64_MIN);
  }
  if (going_ == Look::GivenUp) {
    // It still holds the one look there is: an end waiting for a look is told once it has waited
    // as long as a look may take; the age is told at once.
    Unread(LookTimedOut, ageWanted_, now - LookBoundSeconds);
    ageWanted_ = spaceWanted_ = false;
    for (const Held& h : held_) {
      if (!h.waiting && h.since + LookBoundSeconds < wake) wake = h.since + LookBoundSeconds;
    }
  } else if (going_ == Look::None && wanted) {
    for (Held& h : held_) h.inLook = !h.waiting;
    lookAge_ = ageWanted_;
    lookSpace_ = spaceWanted_;
    ageWanted_ = spaceWanted_ = false;
    const std::uint32_t error = look_.Start(setting_.pattern, MinimumBytes(setting_.minBackupKB), lookSpace_);
    if (error != 0) {
      // Not even started: the folder is not read, for the reason Windows gives.
      Unread(error, lookAge_, INT64_MIN);
    } else {
      going_ = Look::Going;
      lookStarted_ = now;
    }
  }
  if (going_ == Look::Going && lookStarted_ + LookBoundSeconds < wake) wake = lookStarted_ + LookBoundSeconds;
  std::int64_t seconds = wake - now;
  if (seconds > AgeLookSeconds) seconds = AgeLookSeconds;
  look_.SetTimer(wake == INT64_MAX ? 0 : seconds < 1 ? 1 : static_cast<std::uint32_t>(seconds));
}

void FilesWatch::Unread(std::uint32_t error, bool age, std::int64_t before) {
  LookAnswer unread;
  unread.files.windowsError = error;
  Serve(unread, age, false, before);
}

void FilesWatch::Serve(const LookAnswer& answer, bool age, bool space, std::int64_t before) {
  // The ends, in order: those the look covered, and those that waited for one since before.
  for (auto h = held_.begin(); h != held_.end();) {
    if (!h->inLook && (h->waiting || h->since > before)) {
      ++h;
      continue;
    }
    const RunFileCheck check = CheckRunFile(answer.files, h->record.processCreated);
    const RunRecord checked = CheckedRun(h->record, setting_.pattern, check, look_.Shown(check.file.written));
    h = held_.erase(h);
    ends_.Report(checked);
  }
  LookedAtAge(answer.files, age);
  const FreeSpace free = CheckFreeSpace(answer.freeBytes, setting_.minFreeMB, answer.files);
  if (!space || answer.freeSpaceError != 0 || free == FreeSpace::Enough || free == FreeSpace::NotChecked) return;
  TextFacts facts;
  facts[5] = setting_.pattern.path;
  facts[8] = SizeText(answer.freeBytes);
  const std::string size = Decimal(answer.files.newestLargeEnough.size);
  Notice(EventOf(event_id::BackupSpaceLow, EventLevel::Warning,
                 {facts[5], free == FreeSpace::BelowNewest ? "below-newest" : "below-minimum",
                  Decimal(answer.freeBytes), Decimal(setting_.minFreeMB),
                  answer.files.largeEnoughFound ? std::string_view(size) : "-"}),
         kSpaceTexts, &facts);
}

void FilesWatch::LookedAtAge(const FilesSeen& files, bool full) {
  const AgeCheck age = CheckBackupAge(files, setting_.maxBackupAgeHours);
  const bool fresh = age.kind == AgeCheck::Kind::Fresh || age.kind == AgeCheck::Kind::NotWatched;
  // A warning comes from a look at the age (at start, a policy's reading, the hour's); any look
  // that finds a fresh backup ends it.
  if (!warned_ && (fresh || !full)) return;
  const std::int64_t now = Now();
  const bool warn = !fresh && full && (!warned_ || now - warnedAt_ >= AgeWarningRepeatSeconds || now < warnedAt_);
  const bool have = age.kind == AgeCheck::Kind::Fresh || age.kind == AgeCheck::Kind::Old;
  const LocalTime written = look_.Shown(age.newest.written);
  TextFacts facts;
  facts[1] = Decimal(static_cast<std::uint64_t>(age.hours));
  facts[2] = age.newest.name;
  facts[3] = MonthDayTime(written);
  facts[5] = setting_.pattern.path;
  facts[6] = Decimal(age.windowsError);
  facts[7] = age.kind == AgeCheck::Kind::FolderUnreadable ? kAdviceShare : kAdviceDaily;
  const char* const* texts = kAgeTexts[fresh ? 0 : static_cast<int>(age.kind) - static_cast<int>(AgeCheck::Kind::Old)];
  const std::string line = fresh ? std::string() : Expand(texts[0], facts);
  warned_ = !fresh;
  if (warn) warnedAt_ = now;
  if (!warn && !fresh) {
    // Still warned of: the tip's line as it stands (the hours go on).
    if (line != line_) {
      line_ = line;
      Notice(Event(), nullptr, nullptr);
    }
    return;
  }
  line_ = line;
  static const char* const what[] = {"fresh", "fresh", "old", "none", "folder-unreadable"};
  const std::string size = Decimal(age.newest.size);
  const std::string time = EventTime(written);
  const std::string_view none = "-";
  Notice(EventOf(fresh ? event_id::BackupFreshAgain : event_id::BackupTooOld,
                 fresh ? EventLevel::Information : EventLevel::Warning,
                 {facts[5], what[static_cast<int>(age.kind)], have ? facts[2] : none, have ? size : none,
                  have ? time : none, have ? facts[1] : none, Decimal(setting_.maxBackupAgeHours),
                  age.kind == AgeCheck::Kind::FolderUnreadable ? facts[6] : none}),
         fresh ? nullptr : texts, &facts);
}

}  // namespace backup
