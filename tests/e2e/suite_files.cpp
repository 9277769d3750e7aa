// The backup files checked: the real program started as the installer's shortcut starts it, with
// /expect "FOLDER\exp*.dmp", on the real clock (the clock shim moves no file's time; an old backup
// is made with touch -d from outside). An old backup at the start (1206, its balloon and the tip's
// second line); 立即备份 with a script whose export fails and that then copies its log (ends with
// 0: 1105, what was found instead), one that leaves an empty file, one that writes into another
// folder, one that writes its file (1100 naming it, then 1207), the folder gone (1106, error 3);
// a daily run with MinFreeMB above the disk's free space (1208 and its balloon, the run started
// all the same) that writes its file (1100, the tip 成功 with its size, LastDaily succeeded); the
// policy's MinBackupKB, MaxBackupAgeHours (0 too) and BackupFiles changed while it runs.
// Where FUSE can be had, a share that does not answer: the window goes on, and 退出 lets go of
// the tray icon, the window and the one-copy name while the look still hangs.

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/e2e.h"
#include "tests/e2e/probes.h"
#include "tests/e2e/shell_output.h"

namespace e2e {

namespace {

const char kPolicyKey[] = "Software\\Policies\\Veldrane\\VeldraneBackup";

// A value of HKLM's policy key set (type and bytes) or, with type REG_NONE, removed.
bool SetMachinePolicy(const char* name, DWORD type, const std::string& bytes) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPolicyKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const bool set = type == REG_NONE ? RegDeleteValueA(key, name) == ERROR_SUCCESS
                                    : RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                                     static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
  RegCloseKey(key);
  return set;
}

bool SetMachinePolicyNumber(const char* name, DWORD n) {
  return SetMachinePolicy(name, REG_DWORD, std::string(reinterpret_cast<const char*>(&n), sizeof n));
}

// As Windows after a policy refresh; returns once every top-level window has had it.
bool AnnouncePolicy() {
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("Policy"),
                             SMTO_ABORTIFHUNG, HangMs(), &result) != 0;
}

// As Wine's trace prints a string: each backslash doubled.
std::string Traced(const std::string& text) {
  std::string out;
  for (char ch : text) out += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
  return out;
}

const size_t kChecked = 16;  // the strings of an end checked for its file
const char kPayload[] = "payload.bin";
const int kPayloadBytes = 5000;

class FilesSuite {
 public:
  FilesSuite(const Setup& setup, Report& r) : setup_(setup), r_(r), log_(setup) {}
  void Run();

 private:
  std::string Path(const std::string& name) const { return setup_.workWin + "\\" + name; }
  std::string Backup(const std::string& name) const { return Path("backup\\" + name); }
  void OldBackupAtStart();
  void ButtonRuns(const Controls& c);
  void DailyRun(const Controls& c);
  void PolicyValues(const Controls& c);
  void HangingShare();
  // The tray icon's tip, as the shell shows it, exactly tip (no second line).
  bool TipIs(const std::string& tip, std::string& seen);
  // A 1206 or 1207 logged since `before`, with strings 1-3 and 7 (pattern, what, file, MaxBackupAgeHours).
  void CheckAge(size_t before, unsigned id, const std::string& pattern, const char* what, const char* file,
                const char* maxHours, const std::string& why);
  // 立即备份 once; its end event (endId), complete, or false.
  bool Press(const Controls& c, unsigned endId, LoggedEvent& end, size_t& before);

  const Setup& setup_;
  Report& r_;
  WineLog log_;
  std::string pattern_;
  std::string dailyTip_;  // after the daily run
};

bool FilesSuite::TipIs(const std::string& tip, std::string& seen) {
  MoveMouse(setup_, TrayIconPoint());
  const bool alone = WaitUntil("the tip alone", [&] {
    seen.clear();
    for (const std::string& t : TooltipTexts()) {
      seen += "[" + t + "] ";
      if (t == tip) return true;
    }
    return false;
  });
  MoveMouse(setup_, POINT{200, 200});
  return alone;
}

void FilesSuite::CheckAge(size_t before, unsigned id, const std::string& pattern, const char* what, const char* file,
                          const char* maxHours, const std::string& why) {
  LoggedEvent e;
  const bool logged = log_.WaitForEvent(id, before, HangMs(), &e) >= 0;
  r_.Check(logged && e.count == 8 && e.strings[0] == Traced(pattern) && e.strings[1] == what &&
               e.strings[2] == file && e.strings[6] == maxHours,
           why, logged ? EventText(e) : Format("no %u", id));
}

bool FilesSuite::Press(const Controls& c, unsigned endId, LoggedEvent& end, size_t& before) {
  before = log_.Count();
  PostMessageA(c.button1, BM_CLICK, 0, 0);
  return log_.WaitForEvent(endId, before, HangMs(), &end) >= 0;
}

void FilesSuite::OldBackupAtStart() {
  LoggedEvent old;
  const bool warned = log_.WaitForEvent(1206, 0, HangMs(), &old) >= 0;
  const int hours = warned ? atoi(old.strings[5].c_str()) : -1;
  r_.Check(warned && old.type == 2 && old.strings[0] == Traced(pattern_) && old.strings[1] == "old" &&
               old.strings[2] == "exp0.dmp" && old.strings[3] == Format("%d", kPayloadBytes) && hours >= 30 &&
               hours <= 31 && old.strings[6] == "26",
           "a backup 30 hours old at the start: one 1206 (Warning) naming the pattern, the file, its size and age",
           warned ? EventText(old) : "no 1206");
  std::string seen;
  // The shell's tooltip window holds a balloon's text (its title is drawn apart).
  r_.Check(WaitForTooltip("最新的备份 exp0.dmp 写于", HangMs(), seen), "its balloon names the newest backup", seen);
  Screenshot(setup_, "files-balloon-old-backup");
  r_.Check(TipShows(setup_, "\n最近的备份已有 30 小时", HangMs(), seen), "the tip's second line says how old it is",
           seen);
}

void FilesSuite::ButtonRuns(const Controls& c) {
  struct Case {
    const char* what;
    const char* removed;  // a file of the backup folder taken away first, or null
    const char* script;
    unsigned endId;
    const char* found;  // string 13
    const char* file;   // string 14
    const char* size;   // string 15
    const char* balloon;
  };
  const std::string fresh = Format("%d", kPayloadBytes);
  const Case cases[] = {
      // The silent failure: the export tool is missing, the script then copies its log and ends with 0.
      {"a script whose export fails and that then copies its log", nullptr,
       "@echo off\r\nexptool.exe backup\\exp1.dmp\r\ncopy /y run.log run2.log\r\n", 1105, "older-file", "exp0.dmp",
       fresh.c_str(), "但没有产生新的备份文件"},
      {"a script that leaves an empty file", nullptr, "@echo off\r\ntype nul > backup\\exp1.dmp\r\n", 1105, "empty-file",
       "exp1.dmp", "0", "但没有产生新的备份文件"},
      {"a script that writes into another folder", "exp1.dmp", "@echo off\r\ntype payload.bin > other\\exp2.dmp\r\n",
       1105, "older-file", "exp0.dmp", fresh.c_str(), "但没有产生新的备份文件"},
      {"a script that writes its file", nullptr, "@echo off\r\ntype payload.bin > backup\\exp3.dmp\r\n", 1100, "found",
       "exp3.dmp", fresh.c_str(), nullptr},
  };
  WriteFile(Path("run.log"), "the export's log\r\n");
  for (const Case& k : cases) {
    if (k.removed) DeleteFileA(Backup(k.removed).c_str());
    WriteFile(Path("expdata.cmd"), k.script);
    LoggedEvent end;
    size_t before = 0;
    const bool ended = Press(c, k.endId, end, before);
    r_.Check(ended && end.count == kChecked && end.strings[6] == "0" && end.strings[11] == Traced(pattern_) &&
                 end.strings[12] == k.found && end.strings[13] == k.file && end.strings[14] == k.size,
             Format("立即备份, %s: %u naming the pattern and %s %s", k.what, k.endId, k.found, k.file),
             ended ? EventText(end) : Format("no %u", k.endId));
    if (k.balloon) {
      std::string seen;
      r_.Check(WaitForTooltip(k.balloon, HangMs(), seen), Format("立即备份, %s: its balloon", k.what), seen);
    }
  }
  Screenshot(setup_, "files-after-runs");
  // The file written: the age warned of at the start ends.
  LoggedEvent freshAgain;
  const bool told = log_.WaitForEvent(1207, 0, HangMs(), &freshAgain) >= 0;
  r_.Check(told && freshAgain.type == 4 && freshAgain.strings[1] == "fresh" && freshAgain.strings[2] == "exp3.dmp",
           "once a fresh backup is there, 1207 (Information) names it", told ? EventText(freshAgain) : "no 1207");
  std::string seen;
  r_.Check(TipIs(AppTitle, seen), "and the tip has no second line any more", seen);

  // The folder gone: its own failure with Windows' error, never "no file".
  for (const char* name : {"exp0.dmp", "exp1.dmp", "exp3.dmp"}) DeleteFileA(Backup(name).c_str());
  RemoveDirectoryA(Path("backup").c_str());
  WriteFile(Path("expdata.cmd"), "@echo off\r\nexit /b 0\r\n");
  LoggedEvent end;
  size_t before = 0;
  const bool ended = Press(c, 1106, end, before);
  r_.Check(ended && end.type == 1 && end.strings[9] == "3" && end.strings[12] == "folder-unreadable",
           "立即备份 with the backup folder gone: 1106 (Error) with Windows error 3",
           ended ? EventText(end) : "no 1106");
  r_.Check(WaitForTooltip("无法读取备份文件夹 (Windows 错误 3)", HangMs(), seen),
           "its balloon says the backup folder cannot be read, with the error", seen);
  CreateDirectoryA(Path("backup").c_str(), nullptr);
}

// MinFreeMB of 4 TiB is more than this disk has: the daily run's start warns and the run goes on.
void FilesSuite::DailyRun(const Controls& c) {
  WriteFile(Path("autoexpdata.cmd"), "@echo off\r\ntype payload.bin > backup\\exp4.dmp\r\n");
  if (TextOf(c.button2) == StopCaption) Send(c.button2, BM_CLICK);
  SYSTEMTIME now;
  GetLocalTime(&now);
  while (now.wSecond >= 57) WaitFor([&] { GetLocalTime(&now); return now.wSecond < 57; }, 5000);
  SYSTEMTIME target = AddSeconds(now, 60);
  target.wSecond = 0;
  Send(c.ehour, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Format("%02u", target.wHour).c_str()));
  Send(c.emin, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Format("%02u", target.wMinute).c_str()));
  Send(c.button2, BM_CLICK);
  if (!r_.Check(TextOf(c.button2) == StopCaption,
                Format("daily backup switched on for %02u:%02u", target.wHour, target.wMinute))) {
    return;
  }
  const size_t before = log_.Count();
  LoggedEvent started, low, ended;
  const bool ran = log_.WaitForEvent(1001, before, 60000 + HangMs(), &started) >= 0;
  const bool warned = ran && log_.WaitForEvent(1208, before, HangMs(), &low) >= 0;
  r_.Check(warned && low.type == 2 && low.strings[0] == Traced(pattern_) && low.strings[1] == "below-minimum" &&
               low.strings[3] == "4194304",
           "MinFreeMB above the disk's free space: the daily run's start gives 1208 (Warning), below-minimum",
           warned ? EventText(low) : "no 1208");
  std::string seen;
  r_.Check(WaitForTooltip("备份所在的磁盘只剩", HangMs(), seen), "its balloon says how little is left", seen);
  const bool done = ran && log_.WaitForEvent(1100, before, HangMs(), &ended) >= 0;
  r_.Check(done && ended.strings[1] == "daily" && ended.count == kChecked && ended.strings[12] == "found" &&
               ended.strings[13] == "exp4.dmp",
           "the run started all the same and its end (1100) names its file", done ? EventText(ended) : "no 1100");
  dailyTip_ = Format("上次自动备份 %02u-%02u %02u:%02u 成功 (4.8 KB)", target.wMonth, target.wDay, target.wHour,
                     target.wMinute);
  r_.Check(TipShows(setup_, dailyTip_, HangMs(), seen), "the tip says 成功 with the file's size", seen);
  const std::string stored = ProgramValue("LastDaily");
  r_.Check(stored == Format("%04u-%02u-%02u %02u:%02u succeeded", target.wYear, target.wMonth, target.wDay,
                            target.wHour, target.wMinute),
           "LastDaily keeps the day as succeeded", stored);
  Send(c.button2, BM_CLICK);
}

// The policy's values while the program runs, each announced as a policy refresh is: MinBackupKB
// in the age's look and in a run's, MaxBackupAgeHours as the age's limit (0: not watched), and
// BackupFiles over /expect until it is removed. The backup folder holds exp4.dmp (5000 bytes,
// the daily run's) and gets exp9.dmp, 6000 bytes, 30 hours old.
void FilesSuite::PolicyValues(const Controls& c) {
  WriteFile(Backup("exp9.dmp"), std::string(6000, 'x'));
  r_.Check(RunUnix(setup_, "touch -d '30 hours ago' '" + setup_.workUnix + "/backup/exp9.dmp'"),
           "exp9.dmp, 6000 bytes, made 30 hours old");
  size_t before = log_.Count();
  r_.Check(SetMachinePolicyNumber("MinBackupKB", 5) && AnnouncePolicy(), "MinBackupKB 5 (5120 bytes), announced");
  CheckAge(before, 1206, pattern_, "old", "exp9.dmp", "26",
           "MinBackupKB 5: the 5000 bytes of exp4.dmp do not count, the newest backup is exp9.dmp, old (1206)");

  WriteFile(Path("expdata.cmd"), "@echo off\r\ntype payload.bin > backup\\exp5.dmp\r\n");
  LoggedEvent end;
  const bool ended = Press(c, 1105, end, before);
  r_.Check(ended && end.count == kChecked && end.strings[12] == "smaller-file" && end.strings[13] == "exp5.dmp" &&
               end.strings[14] == Format("%d", kPayloadBytes),
           "立即备份 writing 5000 bytes under MinBackupKB 5: 1105, smaller-file exp5.dmp",
           ended ? EventText(end) : "no 1105");

  std::string seen;
  r_.Check(SetMachinePolicyNumber("MaxBackupAgeHours", 0) && AnnouncePolicy(), "MaxBackupAgeHours 0, announced");
  r_.Check(TipIs(dailyTip_, seen), "MaxBackupAgeHours 0: the age is not watched, the tip's second line goes", seen);
  before = log_.Count();
  r_.Check(SetMachinePolicyNumber("MaxBackupAgeHours", 24) && AnnouncePolicy(), "MaxBackupAgeHours 24, announced");
  CheckAge(before, 1206, pattern_, "old", "exp9.dmp", "24", "MaxBackupAgeHours 24: exp9.dmp is old again (1206)");
  before = log_.Count();
  r_.Check(SetMachinePolicyNumber("MaxBackupAgeHours", 48) && AnnouncePolicy(), "MaxBackupAgeHours 48, announced");
  CheckAge(before, 1207, pattern_, "fresh", "exp9.dmp", "48", "MaxBackupAgeHours 48: 30 hours are fresh (1207)");

  // The policy's pattern over /expect's: the other folder's exp2.dmp is below MinBackupKB.
  const std::string policyPattern = Path("other\\exp*.dmp");
  before = log_.Count();
  r_.Check(SetMachinePolicy("BackupFiles", REG_SZ, policyPattern + '\0') && AnnouncePolicy(),
           "BackupFiles " + policyPattern + ", announced");
  CheckAge(before, 1206, policyPattern, "none", "-", "48", "the policy's BackupFiles goes over /expect: none there (1206)");
  before = log_.Count();
  r_.Check(SetMachinePolicy("BackupFiles", REG_NONE, "") && SetMachinePolicy("MinBackupKB", REG_NONE, "") &&
               SetMachinePolicy("MaxBackupAgeHours", REG_NONE, "") && AnnouncePolicy(),
           "BackupFiles, MinBackupKB and MaxBackupAgeHours removed, announced");
  CheckAge(before, 1207, pattern_, "fresh", "exp5.dmp", "26",
           "removed: /expect's pattern, 1 KB and 26 hours again, exp5.dmp fresh (1207)");
}

// A share that does not answer (a FUSE folder of run-e2e.sh's whose every look waits for a
// release file): the start's look hangs, the window goes on, 立即备份's end waits for a look;
// 退出 removes the icon and the window and lets a next start take the session, while the
// process itself waits for the share. Released, it ends.
void FilesSuite::HangingShare() {
  if (!Exists(Path("slow-share-ready"))) {
    r_.Note("no FUSE here: the share that does not answer is not tried");
    return;
  }
  Program p;
  if (!r_.Check(p.Start(setup_, -1, "/expect \"\\\\slow\\share\\backup\\exp*.dmp\""),
                "started with a pattern on a share that does not answer")) {
    return;
  }
  const Controls c = FindControls(p.form);
  DWORD took = 0;
  r_.Check(c.Complete() && Answers(p.form, 5000, &took), "the window answers while its look hangs",
           Format("%lu ms", took));
  WriteFile(Path("expdata.cmd"), "@echo off\r\nexit /b 0\r\n");
  const size_t before = log_.Count();
  PostMessageA(c.button1, BM_CLICK, 0, 0);
  LoggedEvent started;
  r_.Check(log_.WaitForEvent(1000, before, HangMs(), &started) >= 0 && p.WaitRunsEnded(),
           "立即备份 runs while the look hangs");
  const std::vector<LoggedEvent> events = log_.Events();
  bool told = false;
  for (size_t i = before; i < events.size(); ++i) told = told || events[i].id == 1100 || events[i].id == 1105;
  r_.Check(!told && Answers(p.form, 5000, &took), "its end waits for the folder, the window answers meanwhile");
  PostMessageA(c.button3, BM_CLICK, 0, 0);
  const HWND form = p.form;
  r_.Check(WaitUntil("the form gone", [&] { return !IsWindow(form); }) && !TrayIconPresent(form),
           "退出: the window and the tray icon go while the look still hangs");
  r_.Note(p.Running() ? "the process itself waits for the share (its look's thread is held in the folder)"
                      : "the process ended although its look still hangs");
  Program next;
  r_.Check(next.Start(setup_), "a next start takes the session and shows its window");
  WriteFile(Path("slow-share-release"), "1");
  r_.Check(p.WaitExit() != STILL_ACTIVE, "released, the process of the first ends");
  const Controls c2 = FindControls(next.form);
  r_.Check(c2.Complete() && ExitByButton(next, c2), "退出 ends the next start");
}

void FilesSuite::Run() {
  SetEnvironmentVariableA("WINEDEBUG", WineLog::Debug);
  CreateDirectoryA(Path("backup").c_str(), nullptr);
  CreateDirectoryA(Path("other").c_str(), nullptr);
  WriteFile(Path(kPayload), std::string(kPayloadBytes, 'x'));
  WriteFile(Backup("exp0.dmp"), std::string(kPayloadBytes, 'x'));
  r_.Check(RunUnix(setup_, "touch -d '30 hours ago' '" + setup_.workUnix + "/backup/exp0.dmp'"),
           "an old backup made (touch -d '30 hours ago')");
  r_.Check(SetMachinePolicyNumber("MinFreeMB", 4194304), "MinFreeMB 4194304 (4 TiB) in HKLM's policy");
  pattern_ = Backup("exp*.dmp");
  Program p;
  if (!r_.Check(p.Start(setup_, -1, "/expect \"" + pattern_ + "\""), "started with /expect \"" + pattern_ + "\"")) {
    return;
  }
  const Controls c = FindControls(p.form);
  if (!r_.Check(c.Complete(), "its controls found")) return;
  OldBackupAtStart();
  ButtonRuns(c);
  DailyRun(c);
  PolicyValues(c);
  r_.Check(ExitByButton(p, c), "退出 ends it");
  HangingShare();
}

}  // namespace

void SuiteFiles(const Setup& setup, Report& report) { FilesSuite(setup, report).Run(); }

}  // namespace e2e
