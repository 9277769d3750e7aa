// Group policy as a site sets it: the values written into the prefix's registry (HKLM and HKCU
// Software\Policies\Veldrane\VeldraneBackup) before the start and while the program runs, each
// change announced as Windows announces a policy refresh (WM_SETTINGCHANGE "Policy", broadcast
// to every top-level window). What the program did is read from its window, from Wine's eventlog
// output and from the sample script's log; the daily minute is reached with the clock shim
// (run-e2e.sh preloads it; the machine's clock is never touched).

#include <cstring>

#include "tests/e2e/e2e.h"
#include "tests/e2e/probes.h"
#include "tests/e2e/shell_output.h"

namespace e2e {

namespace {

const char kPolicyKey[] = "Software\\Policies\\Veldrane\\VeldraneBackup";
const char kProgramKey[] = "Software\\Veldrane\\VeldraneBackup";
const char kManagedHint[] = "由管理员设置";
const unsigned kInformation = 4;
const unsigned kWarning = 2;

// The policy editor writes the 64-bit view on 64-bit Windows; the program reads that view.
bool SetPolicy(HKEY root, const char* name, DWORD type, const std::string& bytes) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, kPolicyKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const bool set = RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                  static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
  RegCloseKey(key);
  return set;
}

bool SetPolicyText(HKEY root, const char* name, const char* text) {
  return SetPolicy(root, name, REG_SZ, std::string(text) + '\0');
}

bool SetPolicyNumber(HKEY root, const char* name, DWORD n) {
  return SetPolicy(root, name, REG_DWORD, std::string(reinterpret_cast<const char*>(&n), 4));
}

// Every value of the key gone (true also when there was none).
void ClearPolicy(HKEY root) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, kPolicyKey, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) return;
  for (const char* name :
       {"AutoTime", "CatchUp", "WakeToRun", "BackupFiles", "MinBackupKB", "MaxBackupAgeHours", "MinFreeMB"}) {
    RegDeleteValueA(key, name);
  }
  RegCloseKey(key);
}

// No record: the program's first start, which takes the last daily time as handled.
void ForgetRecord() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kProgramKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueA(key, "LastDaily");
  RegDeleteValueA(key, "LastDailyRun");
  RegCloseKey(key);
}

// As Windows after a policy refresh; returns once every top-level window has had it.
bool Announce() {
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("Policy"),
                             SMTO_ABORTIFHUNG, HangMs(), &result) != 0;
}

// A text as Wine's eventlog channel prints it: a backslash doubled, a quote after one.
std::string AsLogged(const std::string& text) {
  std::string logged;
  for (char c : text) {
    if (c == '\\' || c == '"') logged += '\\';
    logged += c;
  }
  return logged;
}

std::string Joined(const std::vector<std::string>& strings) {
  std::string text;
  for (const std::string& s : strings) text += (text.empty() ? "" : " | ") + s;
  return text;
}

class PolicySuite {
 public:
  PolicySuite(const Setup& setup, Report& r) : setup_(setup), r_(r), log_(setup) {}
  void Run();

 private:
  void Managed();
  void BadAtStart();
  void SameTimeLater();
  void RefusedUnderPolicy();
  void BackupFiles();
  // The first event of that ID after the first `after`, waited for; id 0 when none came.
  LoggedEvent WaitEvent(unsigned id, size_t after);
  size_t CountSince(size_t from, unsigned id) const;
  bool Tick();
  bool CheckEvent(const LoggedEvent& e, unsigned id, unsigned type, const std::vector<std::string>& strings,
                  const std::string& what);
  bool BoxesShow(const char* hour, const char* minute) const;
  // The toggle's state and who may use it, as the window shows it.
  void CheckWindow(const char* toggleCaption, bool managed, bool boxesEnabled, const std::string& what);
  SYSTEMTIME Tomorrow(int hour, int minute, int second) const;

  const Setup& setup_;
  Report& r_;
  WineLog log_;
  Program p_;
  Controls c_;
  UINT_PTR timerId_ = 0;
};

SYSTEMTIME PolicySuite::Tomorrow(int hour, int minute, int second) const {
  SYSTEMTIME t;
  GetLocalTime(&t);
  t = AddSeconds(t, 86400);
  t.wHour = static_cast<WORD>(hour);
  t.wMinute = static_cast<WORD>(minute);
  t.wSecond = static_cast<WORD>(second);
  t.wMilliseconds = 0;
  return t;
}

LoggedEvent PolicySuite::WaitEvent(unsigned id, size_t after) {
  LoggedEvent found;
  WaitUntil(Format("event %u", id), [&] {
    const std::vector<LoggedEvent> events = log_.Events();
    for (size_t i = after; i < events.size(); ++i) {
      if (events[i].id == id) {
        found = events[i];
        return true;
      }
    }
    return false;
  });
  return found;
}

size_t PolicySuite::CountSince(size_t from, unsigned id) const {
  const std::vector<LoggedEvent> events = log_.Events();
  size_t n = 0;
  for (size_t i = from; i < events.size(); ++i) n += events[i].id == id;
  return n;
}

bool PolicySuite::Tick() {
  PostMessageA(p_.form, WM_TIMER, timerId_, 0);
  return Drain(c_.emin);
}

bool PolicySuite::CheckEvent(const LoggedEvent& e, unsigned id, unsigned type, const std::vector<std::string>& strings,
                             const std::string& what) {
  return r_.Check(e.id == id && e.type == type && e.strings == strings, what,
                  e.id ? Format("%u type %u: ", e.id, e.type) + Joined(e.strings) : Format("no %u", id));
}

bool PolicySuite::BoxesShow(const char* hour, const char* minute) const {
  return TextOf(c_.ehour) == hour && TextOf(c_.emin) == minute;
}

void PolicySuite::CheckWindow(const char* toggleCaption, bool managed, bool boxesEnabled, const std::string& what) {
  const std::string status = StatusText(c_.status);
  const bool hinted = status.find(kManagedHint) != std::string::npos;
  r_.Check(TextOf(c_.button2) == toggleCaption && (IsWindowEnabled(c_.button2) != FALSE) == !managed &&
               (IsWindowEnabled(c_.ehour) != FALSE) == boxesEnabled &&
               (IsWindowEnabled(c_.emin) != FALSE) == boxesEnabled && hinted == managed &&
               status.compare(0, std::strlen(ClockPrefix), ClockPrefix) == 0,
           what,
           Format("toggle \"%s\" %s, boxes %s/%s, status \"%s\"", TextOf(c_.button2).c_str(),
                  IsWindowEnabled(c_.button2) ? "enabled" : "disabled", IsWindowEnabled(c_.ehour) ? "enabled" : "disabled",
                  IsWindowEnabled(c_.emin) ? "enabled" : "disabled", status.c_str()));
}

// One program run under a policy that is set, moved, refused, switched off and removed.
void PolicySuite::Managed() {
  ClearPolicy(HKEY_LOCAL_MACHINE);
  ClearPolicy(HKEY_CURRENT_USER);
  ForgetRecord();
  // The machine's time over the user's; the machine's CatchUp over /catchup.
  const bool set = SetPolicyText(HKEY_LOCAL_MACHINE, "AutoTime", "02:30") &&
                   SetPolicyText(HKEY_CURRENT_USER, "AutoTime", "04:00") &&
                   SetPolicyNumber(HKEY_LOCAL_MACHINE, "CatchUp", 0);
  if (!r_.Check(set, "the policy written into HKLM and HKCU before the start")) return;
  size_t before = log_.Count();
  if (!r_.Check(p_.Start(setup_, -1, "/auto 01:15 /catchup"), "started with /auto 01:15 /catchup")) return;
  c_ = FindControls(p_.form, "02", "30", StopCaption);
  if (!r_.Check(c_.Complete(), "the policy's 02:30 in the boxes, the daily backup on, over the command line's 01:15")) {
    return;
  }
  CheckEvent(WaitEvent(1400, before), 1400, kInformation,
             {"02:30", "HKLM", "off", "HKLM", "-", "-", "02:30", "off", "off"},
             "1400 names the machine's AutoTime and CatchUp and what now runs");
  CheckWindow(StopCaption, true, false, "the toggle and the boxes disabled, the status bar says 由管理员设置");

  // A click that reaches the disabled toggle changes nothing.
  Send(c_.button2, BM_CLICK);
  Drain(c_.emin);
  r_.Check(TextOf(c_.button2) == StopCaption && CountSince(before, 1302) == 0,
           "a click sent to the disabled toggle leaves the daily backup on, and logs no switch-off");

  // The daily minute: the policy's 02:30 runs the script.
  timerId_ = MinuteTimerId(c_);
  if (!r_.Check(timerId_ != 0, "the minute timer's WM_TIMER found")) return;
  before = log_.Count();
  const SYSTEMTIME minute = Tomorrow(2, 30, 5);
  const bool moved = MoveClockTo(setup_, Tomorrow(2, 29, 0)) && Tick() && MoveClockTo(setup_, minute) && Tick();
  const LoggedEvent started = moved ? WaitEvent(1001, before) : LoggedEvent();
  r_.Check(started.id == 1001 && started.strings.size() == WineLog::kStrings &&
               started.strings[2] == Day(minute) + " 02:30:00",
           "at the policy's minute the daily run starts (1001 for 02:30)",
           started.id ? Joined(started.strings) : "no 1001");
  const bool ranOnce = WaitUntil("the sample script's line", [&] { return LogLines(setup_, "autoexpdata.log") == 1; });
  r_.Check(ranOnce, "autoexpdata.cmd ran once", Format("%d lines", LogLines(setup_, "autoexpdata.log")));
  p_.WaitRunsEnded();

  // Moved while it runs: the boxes follow.
  before = log_.Count();
  r_.Check(SetPolicyText(HKEY_LOCAL_MACHINE, "AutoTime", "03:45") && Announce(), "AutoTime set to 03:45, announced");
  r_.Check(WaitUntil("the boxes to show 03:45", [&] { return BoxesShow("03", "45"); }),
           "the boxes follow the policy's new time", TextOf(c_.ehour) + ":" + TextOf(c_.emin));
  CheckEvent(WaitEvent(1400, before), 1400, kInformation,
             {"03:45", "HKLM", "off", "HKLM", "-", "-", "03:45", "off", "off"}, "1400 names the new time");
  CheckWindow(StopCaption, true, false, "still on and the organisation's");

  // A value that is not a time: the schedule stays, one warning for it however often it is read.
  before = log_.Count();
  r_.Check(SetPolicyText(HKEY_LOCAL_MACHINE, "AutoTime", "25:99") && Announce(), "AutoTime set to 25:99, announced");
  CheckEvent(WaitEvent(1401, before), 1401, kWarning,
             {"HKLM", "AutoTime", "25:99", "REG_SZ", "time-never-comes", "03:45", "policy"},
             "1401 (Warning) names the value, why, and the 03:45 it keeps");
  Drain(c_.emin);
  r_.Check(BoxesShow("03", "45"), "the boxes keep 03:45", TextOf(c_.ehour) + ":" + TextOf(c_.emin));
  CheckWindow(StopCaption, true, false, "the bad value never switches the daily backup off");
  r_.Check(Announce(), "announced again");
  Drain(c_.emin);

  // Off, as the organisation's: switched off, still not the operator's to switch on.
  const size_t offFrom = log_.Count();
  r_.Check(SetPolicyText(HKEY_LOCAL_MACHINE, "AutoTime", "off") && Announce(), "AutoTime set to off, announced");
  CheckEvent(WaitEvent(1400, offFrom), 1400, kInformation,
             {"off", "HKLM", "off", "HKLM", "-", "-", "off", "off", "off"}, "1400 names off");
  r_.Check(CountSince(before, 1401) == 1, "25:99 was reported once, though read twice",
           Format("%u warnings 1401", static_cast<unsigned>(CountSince(before, 1401))));
  Drain(c_.emin);
  CheckWindow(StartCaption, true, false, "off by policy: the toggle reads 启动自动备份 and stays disabled");

  // The machine's values gone: the user's AutoTime is in force.
  before = log_.Count();
  ClearPolicy(HKEY_LOCAL_MACHINE);
  r_.Check(Announce(), "the machine's values removed, announced");
  CheckEvent(WaitEvent(1400, before), 1400, kInformation,
             {"04:00", "HKCU", "-", "-", "-", "-", "04:00", "on", "off"},
             "1400 names the user's 04:00, and /catchup is back");
  r_.Check(WaitUntil("the boxes to show 04:00", [&] { return BoxesShow("04", "00"); }), "the boxes show 04:00",
           TextOf(c_.ehour) + ":" + TextOf(c_.emin));
  CheckWindow(StopCaption, true, false, "the user's policy switches it on again");

  // No policy: back to the command line's, the operator's again.
  before = log_.Count();
  ClearPolicy(HKEY_CURRENT_USER);
  r_.Check(Announce(), "the user's values removed, announced");
  CheckEvent(WaitEvent(1402, before), 1402, kInformation, {"01:15", "command-line", "on", "off"},
             "1402 says the command line's 01:15 is back");
  r_.Check(WaitUntil("the boxes to show 01:15", [&] { return BoxesShow("01", "15"); }), "the boxes show 01:15",
           TextOf(c_.ehour) + ":" + TextOf(c_.emin));
  Drain(c_.emin);
  CheckWindow(StopCaption, false, false, "the toggle is the operator's again, the hint gone");

  // The operator's hand is logged.
  before = log_.Count();
  Send(c_.button2, BM_CLICK);
  CheckEvent(WaitEvent(1302, before), 1302, kWarning, {"01:15"}, "the operator's switch-off is logged (1302, Warning)");
  CheckWindow(StartCaption, false, true, "switched off by the operator: the boxes are open");
  before = log_.Count();
  Send(c_.button2, BM_CLICK);
  CheckEvent(WaitEvent(1301, before), 1301, kInformation, {"01:15"},
             "the operator's switch-on is logged with its time (1301)");
  r_.Check(ExitByButton(p_, c_), "退出 ends it");
}

// A value the program cannot take at start: the command line's schedule runs, but the
// administrator set the value, so the toggle is the organisation's until it is gone.
void PolicySuite::BadAtStart() {
  // A run above that stopped half-way is still there: a later start would only bring it forward.
  if (p_.Running()) p_.Kill();
  ClearPolicy(HKEY_LOCAL_MACHINE);
  ClearPolicy(HKEY_CURRENT_USER);
  ForgetRecord();
  if (!r_.Check(SetPolicyNumber(HKEY_LOCAL_MACHINE, "AutoTime", 230), "AutoTime written as the DWORD 230")) return;
  size_t before = log_.Count();
  Program p;
  if (!r_.Check(p.Start(setup_, -1, "/auto 01:15"), "started with /auto 01:15")) return;
  c_ = FindControls(p.form, "01", "15", StopCaption);
  if (!r_.Check(c_.Complete(), "the command line's 01:15 runs")) return;
  const LoggedEvent refused = WaitEvent(1401, before);
  CheckEvent(refused, 1401, kWarning, {"HKLM", "AutoTime", "230", "REG_DWORD", "wrong-type", "01:15", "command-line"},
             "1401 names the DWORD and the command line's 01:15 it keeps");
  r_.Check(CountSince(before, 1400) == 0, "nothing is applied (no 1400)");
  Drain(c_.emin);
  CheckWindow(StopCaption, true, false, "refused, the value is still the administrator's: the toggle locked, 由管理员设置");
  Send(c_.button2, BM_CLICK);
  Drain(c_.emin);
  r_.Check(TextOf(c_.button2) == StopCaption && CountSince(before, 1302) == 0,
           "a click sent to the disabled toggle leaves the daily backup on, and logs no switch-off");

  // The value gone: the operator's again.
  before = log_.Count();
  ClearPolicy(HKEY_LOCAL_MACHINE);
  r_.Check(Announce(), "the refused value removed, announced");
  CheckEvent(WaitEvent(1402, before), 1402, kInformation, {"01:15", "command-line", "off", "off"},
             "1402: the command line's 01:15, the operator's to change again");
  Drain(c_.emin);
  CheckWindow(StopCaption, false, false, "the toggle is the operator's again, the hint gone");
  r_.Check(ExitByButton(p, c_), "退出 ends it");
}

// The command line's time, then a policy of the same time: the same schedule, now the organisation's.
void PolicySuite::SameTimeLater() {
  if (p_.Running()) p_.Kill();
  ClearPolicy(HKEY_LOCAL_MACHINE);
  ClearPolicy(HKEY_CURRENT_USER);
  ForgetRecord();
  Program p;
  if (!r_.Check(p.Start(setup_, -1, "/auto 02:30"), "started with /auto 02:30, no policy")) return;
  c_ = FindControls(p.form, "02", "30", StopCaption);
  if (!r_.Check(c_.Complete(), "the command line's 02:30 runs")) return;
  CheckWindow(StopCaption, false, false, "no policy: the toggle is the operator's");
  const size_t before = log_.Count();
  r_.Check(SetPolicyText(HKEY_LOCAL_MACHINE, "AutoTime", "02:30") && Announce(), "AutoTime set to 02:30, announced");
  CheckEvent(WaitEvent(1400, before), 1400, kInformation,
             {"02:30", "HKLM", "-", "-", "-", "-", "02:30", "off", "off"}, "1400 names the policy's 02:30");
  Drain(c_.emin);
  CheckWindow(StopCaption, true, false, "the same time by policy: the toggle locked, 由管理员设置 shown");
  r_.Check(ExitByButton(p, c_), "退出 ends it");
  ClearPolicy(HKEY_LOCAL_MACHINE);
}

// A command line that is not understood while a policy runs the backup: its event and its message
// say what runs, the event logged by the time the message is open.
void PolicySuite::RefusedUnderPolicy() {
  if (p_.Running()) p_.Kill();
  ClearPolicy(HKEY_LOCAL_MACHINE);
  ClearPolicy(HKEY_CURRENT_USER);
  ForgetRecord();
  if (!r_.Check(SetPolicyText(HKEY_LOCAL_MACHINE, "AutoTime", "02:30"), "AutoTime 02:30 before the start")) return;
  const size_t before = log_.Count();
  Program p;
  if (!r_.Check(p.Launch(setup_, "/start") && p.WaitWindows(false), "started with \"/start\"")) return;
  HWND dialog = ProgramDialog(p);
  const std::string off = "自动备份没有开启。";
  std::string expected = std::string(NotUnderstoodHead) + "不认识的参数“/start”" + NotUnderstoodTail;
  expected.replace(expected.size() - off.size(), off.size(), "自动备份由管理员设置为每天 02:30。");
  const std::string text = dialog ? DialogText(dialog) : std::string();
  r_.Check(dialog && text == expected, "its message says the policy's 02:30 runs, not that the backup is off", text);
  LoggedEvent logged;
  const std::vector<LoggedEvent> events = log_.Events();
  for (size_t i = before; i < events.size() && !logged.id; ++i) {
    if (events[i].id == 1300) logged = events[i];
  }
  CheckEvent(logged, 1300, kWarning, {"/start", "/start", "unknown-switch", "02:30"},
             "1300, logged by the time the message is open, names the 02:30 that runs");
  if (!dialog) return;
  HWND ok = FindChild(dialog, "Button", "OK");
  if (ok) PostMessageA(ok, BM_CLICK, 0, 0);
  r_.Check(ok && WaitUntil("the message closed", [&] { return !IsWindow(dialog) || !Visible(dialog); }), "OK closes it");
  c_ = FindControls(p.form, "02", "30", StopCaption);
  if (!r_.Check(p.WaitWindows(true) && c_.Complete(), "then the window: the policy's 02:30, on")) return;
  Drain(c_.emin);
  CheckWindow(StopCaption, true, false, "the organisation's: the toggle locked, 由管理员设置");
  r_.Check(ExitByButton(p, c_), "退出 ends it");
  ClearPolicy(HKEY_LOCAL_MACHINE);
}

// The backup files' values, as the program reads them from the registry: a refused one at start
// and later ones announced, each reported once as 1401 with what it keeps (the command line's
// /expect, the last good policy value, the default), expanded in the program's own environment;
// none of them a 1400, none of them touching the daily backup.
void PolicySuite::BackupFiles() {
  if (p_.Running()) p_.Kill();
  ClearPolicy(HKEY_LOCAL_MACHINE);
  ClearPolicy(HKEY_CURRENT_USER);
  ForgetRecord();
  const std::string expect = "C:\\my backups\\exp*.dmp";
  // The machine's refused pattern is in force, refused: the user's good one is not taken instead.
  const bool set = SetPolicyText(HKEY_LOCAL_MACHINE, "BackupFiles", "backup\\exp*.dmp") &&
                   SetPolicyText(HKEY_CURRENT_USER, "BackupFiles", "C:\\user\\exp*.dmp");
  if (!r_.Check(set, "BackupFiles written into HKLM (relative) and HKCU before the start")) return;
  size_t before = log_.Count();
  Program p;
  const std::string arguments = "/auto 01:15 /expect \"" + expect + "\"";
  if (!r_.Check(p.Start(setup_, -1, arguments.c_str()), "started with " + arguments)) return;
  c_ = FindControls(p.form, "01", "15", StopCaption);
  if (!r_.Check(c_.Complete(), "the quoted /expect is understood: 01:15, the daily backup on, no message")) return;
  CheckEvent(WaitEvent(1401, before), 1401, kWarning,
             {"HKLM", "BackupFiles", AsLogged("backup\\exp*.dmp"), "REG_SZ", "relative", AsLogged(expect), "command-line"},
             "1401 names the machine's relative pattern and the /expect pattern it keeps");
  r_.Check(CountSince(before, 1400) + CountSince(before, 1300) == 0, "no 1400, no 1300");
  Drain(c_.emin);
  CheckWindow(StopCaption, false, false, "the daily backup untouched: the toggle is the operator's");

  // While it runs: a good age, a refused minimum, a text for a number, a variable this user lacks.
  before = log_.Count();
  const bool values = SetPolicyNumber(HKEY_LOCAL_MACHINE, "MaxBackupAgeHours", 48) &&
                      SetPolicyNumber(HKEY_LOCAL_MACHINE, "MinBackupKB", 0) &&
                      SetPolicyText(HKEY_CURRENT_USER, "MinFreeMB", "100") &&
                      SetPolicyText(HKEY_LOCAL_MACHINE, "BackupFiles", "C:\\%VELDRANE_E2E_NOT_SET%\\exp*.dmp");
  r_.Check(values && Announce(), "MaxBackupAgeHours 48, MinBackupKB 0, MinFreeMB \"100\", an unset variable; announced");
  std::vector<std::vector<std::string>> refused;
  WaitUntil("three 1401", [&] {
    refused.clear();
    const std::vector<LoggedEvent> events = log_.Events();
    for (size_t i = before; i < events.size(); ++i) {
      if (events[i].id == 1401 && events[i].strings.size() == 7) refused.push_back(events[i].strings);
    }
    return refused.size() >= 3;
  });
  const std::vector<std::vector<std::string>> expected = {
      {"HKLM", "BackupFiles", AsLogged("C:\\%VELDRANE_E2E_NOT_SET%\\exp*.dmp"), "REG_SZ", "undefined-variable",
       AsLogged(expect), "command-line"},
      {"HKLM", "MinBackupKB", "0", "REG_DWORD", "out-of-range", "1", "default"},
      {"HKCU", "MinFreeMB", "100", "REG_SZ", "wrong-type", "0", "default"}};
  std::string seen;
  for (const std::vector<std::string>& e : refused) seen += Joined(e) + "; ";
  r_.Check(refused == expected, "one 1401 for each refused value, in the order of the key's names, none for 48", seen);
  r_.Check(Announce(), "announced again");
  Drain(c_.emin);
  r_.Check(CountSince(before, 1401) == 3 && CountSince(before, 1400) == 0,
           "read again, nothing new: each refusal once, and never a 1400",
           Format("%u warnings 1401", static_cast<unsigned>(CountSince(before, 1401))));

  // A pattern whose variable the program's environment has: taken, so a refusal keeps it, by policy.
  before = log_.Count();
  r_.Check(SetPolicyText(HKEY_LOCAL_MACHINE, "BackupFiles", "C:\\%USERNAME%\\exp*.dmp") && Announce(),
           "BackupFiles C:\\%USERNAME%\\exp*.dmp, announced");
  Drain(c_.emin);
  r_.Check(CountSince(before, 1401) == 0, "a variable the user has is expanded and taken: no 1401");
  r_.Check(SetPolicyText(HKEY_LOCAL_MACHINE, "BackupFiles", "C:\\b*\\exp.dmp") && Announce(),
           "BackupFiles C:\\b*\\exp.dmp, announced");
  CheckEvent(WaitEvent(1401, before), 1401, kWarning,
             {"HKLM", "BackupFiles", AsLogged("C:\\b*\\exp.dmp"), "REG_SZ", "wildcard-in-folder",
              AsLogged("C:\\%USERNAME%\\exp*.dmp"), "policy"},
             "1401 keeps the last good pattern, as written, from the policy");

  // The refused minimum removed and set again: reported again.
  HKEY key = nullptr;
  const bool removed = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPolicyKey, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key) ==
                           ERROR_SUCCESS &&
                       RegDeleteValueA(key, "MinBackupKB") == ERROR_SUCCESS;
  if (key) RegCloseKey(key);
  r_.Check(removed && Announce(), "MinBackupKB removed, announced");
  Drain(c_.emin);
  before = log_.Count();
  r_.Check(SetPolicyNumber(HKEY_LOCAL_MACHINE, "MinBackupKB", 0) && Announce(), "MinBackupKB 0 again, announced");
  CheckEvent(WaitEvent(1401, before), 1401, kWarning, {"HKLM", "MinBackupKB", "0", "REG_DWORD", "out-of-range", "1", "default"},
             "back after it was gone, the refusal is reported again");
  Drain(c_.emin);
  CheckWindow(StopCaption, false, false, "the daily backup still on at 01:15, the operator's");
  r_.Check(BoxesShow("01", "15"), "the boxes keep 01:15", TextOf(c_.ehour) + ":" + TextOf(c_.emin));
  r_.Check(ExitByButton(p, c_), "退出 ends it");
  ClearPolicy(HKEY_LOCAL_MACHINE);
  ClearPolicy(HKEY_CURRENT_USER);
}

void PolicySuite::Run() {
  SetEnvironmentVariableA("WINEDEBUG", WineLog::Debug);
  Managed();
  BadAtStart();
  SameTimeLater();
  RefusedUnderPolicy();
  BackupFiles();
}

}  // namespace

void SuitePolicy(const Setup& setup, Report& report) { PolicySuite(setup, report).Run(); }

}  // namespace e2e
