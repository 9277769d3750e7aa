// package_driver FLOW key=value...: one flow of the installer package under Wine (default,
// workdir, upgrade, refused), run in the same Wine desktop as everything it starts; prints a line
// per check and "N passed, N failed". Keys: work (the flow's folder, for logs and screenshots),
// msi, exe, version (the package under test, the exe it holds, its version), icon, and for the
// upgrade prevmsi, prevexe, prevversion (a package of a lower version).
// package_driver open LINK: opens a shortcut as the shell does; the flows start it detached.

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <msi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/e2e.h"

namespace {

using e2e::Format;
using e2e::ReadAll;
using e2e::Report;

// The package's fixed identity (package/VeldraneBackup.wxs), shared by every version.
const char kUpgradeCode[] = "{6681455B-220B-4DEE-96C9-DA1BED480A5C}";
const char kProductName[] = "Veldrane-数据备份";
const char kShortcutFile[] = "Veldrane-数据备份.lnk";
const char kGuideFile[] = "操作说明.txt";
// The program's refusal of an impossible time, quoted by the guide (UTF-8, as the guide is).
const char kGuideQuote[] = u8"请输入有效的时间：时 00-23，分 00-59。";
// The first sentence of the package's downgrade refusal, as msiexec shows it.
const char kDowngradeMessage[] = "已经安装了更新版本的 Veldrane-数据备份。";
const char kUtf8Bom[] = "\xEF\xBB\xBF";
// The shortcuts' arguments with AUTOTIME=02:30, and with CATCHUP=on beside it.
const char kAutoArguments[] = "/auto 02:30";
const char kCatchUpArguments[] = "/auto 02:30 /catchup";

struct Args {
  std::string flow, work, workUnix, msi, exe, version, icon, prevMsi, prevExe, prevVersion;
};

// ---------------------------------------------------------------------------------------------
// Files and folders

bool WriteAll(const std::string& path, const std::string& data) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
  return fclose(f) == 0 && ok;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Sorted by name.
std::vector<std::string> FolderEntries(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = fd.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  std::sort(names.begin(), names.end());
  return names;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out.empty() ? "(empty)" : out;
}

std::string WithoutSlash(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

bool SamePath(const std::string& a, const std::string& b) {
  return lstrcmpiA(WithoutSlash(a).c_str(), WithoutSlash(b).c_str()) == 0;
}

std::string ShellFolder(int csidl) {
  char buf[MAX_PATH] = "";
  if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf))) return std::string();
  return buf;
}

// The 32-bit Program Files folder ("Program Files (x86)" on 64-bit Windows) and ours in it.
std::string InstallDir() { return ShellFolder(CSIDL_PROGRAM_FILESX86) + "\\Veldrane\\VeldraneBackup"; }
std::string VendorDir() { return ShellFolder(CSIDL_PROGRAM_FILESX86) + "\\Veldrane"; }
std::string InstalledExe() { return InstallDir() + "\\VeldraneBackup.exe"; }
std::string InstalledGuide() { return InstallDir() + "\\" + kGuideFile; }

std::string FileVersion(const std::string& path) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  if (!size) return "none";
  std::vector<char> data(size);
  VS_FIXEDFILEINFO* info = nullptr;
  UINT len = 0;
  if (!GetFileVersionInfoA(path.c_str(), 0, size, data.data()) ||
      !VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &len) || len < sizeof *info) {
    return "none";
  }
  return Format("%u.%u.%u", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                HIWORD(info->dwFileVersionLS));
}

// The exe's about text (关于) ends with this version: its whole text, as it stands in the exe.
bool AboutNamesVersion(const std::string& path, const std::string& version) {
  const std::string about = "Veldrane 数据备份  版权所有 (C) Veldrane 支付系统  V" + version + std::string(1, '\0');
  return ReadAll(path).find(about) != std::string::npos;
}

// ---------------------------------------------------------------------------------------------
// The site's scripts: each run of expdata.cmd appends a line with the folder it ran in.

class SiteScripts {
 public:
  bool PlaceIn(const std::string& dir) {
    const std::string scripts[][2] = {
        {"expdata.cmd", "@echo off\r\nrem the site's manual backup\r\necho expdata %CD%>>expdata.log\r\n"},
        {"autoexpdata.cmd", "@echo off\r\nrem the site's daily backup\r\necho autoexpdata %CD%>>autoexpdata.log\r\n"},
    };
    bool ok = true;
    for (const auto& s : scripts) {
      const std::string path = dir + "\\" + s[0];
      ok = WriteAll(path, s[1]) && ok;
      files_[path] = s[1];
    }
    return ok;
  }

  // Every script as placed, byte for byte; the first difference otherwise.
  bool Unchanged(std::string& detail) const {
    for (const auto& f : files_) {
      if (!Exists(f.first)) {
        detail = f.first + " is gone";
        return false;
      }
      if (ReadAll(f.first) != f.second) {
        detail = f.first + " changed";
        return false;
      }
    }
    detail = Format("%d scripts", static_cast<int>(files_.size()));
    return true;
  }

 private:
  std::map<std::string, std::string> files_;
};

void CheckScripts(Report& report, const SiteScripts& scripts, const std::string& when) {
  std::string detail;
  report.Check(scripts.Unchanged(detail), "the site's scripts unchanged " + when, detail);
}

// ---------------------------------------------------------------------------------------------
// msiexec

constexpr DWORD kNotStarted = 0xFFFFFFFF;

// Started with a verbose log in the flow's folder; returns the process, or null.
HANDLE StartMsiexec(const Args& args, const std::string& arguments, const std::string& log) {
  std::string cmd = "msiexec.exe " + arguments + " /l*v \"" + args.work + "\\" + log + "\"";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return nullptr;
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

// The whole exit code (a shell sees only its low 8 bits: 1603 as 67).
DWORD FinishMsiexec(HANDLE process) {
  if (!process) return kNotStarted;
  DWORD code = STILL_ACTIVE;
  // An install under Wine on a slowed machine takes minutes: only a hang reaches this.
  const DWORD start = GetTickCount();
  if (WaitForSingleObject(process, 3 * e2e::HangMs()) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process, &code);
  } else {
    e2e::RanOut("msiexec to end", GetTickCount() - start);
    TerminateProcess(process, 1);
  }
  CloseHandle(process);
  return code;
}

DWORD Msiexec(const Args& args, const std::string& arguments, const std::string& log) {
  return FinishMsiexec(StartMsiexec(args, arguments, log));
}

bool CheckMsiexec(Report& report, const Args& args, const std::string& what, const std::string& arguments,
                  const std::string& log) {
  const DWORD start = GetTickCount();
  const DWORD code = Msiexec(args, arguments, log);
  return report.Check(code == ERROR_SUCCESS, what + " returns 0",
                      Format("exit code %lu, %lu ms; msiexec %s; log %s", code, GetTickCount() - start,
                             arguments.c_str(), log.c_str()));
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// ---------------------------------------------------------------------------------------------
// What Windows Installer has registered

std::vector<std::string> RelatedProducts() {
  std::vector<std::string> codes;
  char code[39];
  for (DWORD i = 0; MsiEnumRelatedProductsA(kUpgradeCode, 0, i, code) == ERROR_SUCCESS; ++i) codes.push_back(code);
  return codes;
}

std::string ProductInfo(const std::string& code, const char* property) {
  char buf[1024] = "";
  DWORD size = sizeof buf;
  if (MsiGetProductInfoA(code.c_str(), property, buf, &size) != ERROR_SUCCESS) return "<none>";
  return buf;
}

// A value of the Add/Remove Programs entry, in whichever registry view Windows Installer wrote it.
std::string UninstallValue(const std::string& code, const char* name) {
  const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + code;
  for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | view, &h) != ERROR_SUCCESS) continue;
    char buf[512] = "";
    DWORD size = sizeof buf - 1;
    DWORD type = 0;
    const LONG r = RegQueryValueExA(h, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(h);
    if (r == ERROR_SUCCESS) return buf;
  }
  return "<none>";
}

std::string UninstallDisplayName(const std::string& code) { return UninstallValue(code, "DisplayName"); }

// Where the package keeps the working folder for upgrades (and its other key paths).
bool OurRegistryKey() {
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Veldrane", 0, KEY_READ | KEY_WOW64_32KEY, &h) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(h);
  return true;
}

// A value the package keeps for the next installation ("AutoTime", "WorkDir"); "<none>" if absent.
std::string RememberedValue(const char* name) {
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Veldrane\\VeldraneBackup", 0, KEY_READ | KEY_WOW64_32KEY, &h) !=
      ERROR_SUCCESS) {
    return "<none>";
  }
  char buf[512] = "";
  DWORD size = sizeof buf - 1;
  DWORD type = 0;
  const LONG r = RegQueryValueExA(h, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(h);
  return r == ERROR_SUCCESS && type == REG_SZ ? std::string(buf) : "<none>";
}

// The event source's registration: "EventMessageFile|TypesSupported", "<none>" if the key is absent.
const char kEventSourceKey[] = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\VeldraneBackup";
std::string EventSource() {
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEventSourceKey, 0, KEY_READ, &h) != ERROR_SUCCESS) return "<none>";
  char file[512] = "";
  DWORD size = sizeof file - 1;
  DWORD type = 0;
  std::string text;
  text = RegQueryValueExA(h, "EventMessageFile", nullptr, &type, reinterpret_cast<BYTE*>(file), &size) == ERROR_SUCCESS
             ? Format("%s (type %lu)", file, type)
             : std::string("no EventMessageFile");
  DWORD types = 0;
  size = sizeof types;
  text += RegQueryValueExA(h, "TypesSupported", nullptr, &type, reinterpret_cast<BYTE*>(&types), &size) == ERROR_SUCCESS
              ? Format("|%lu (type %lu)", types, type)
              : std::string("|no TypesSupported");
  RegCloseKey(h);
  return text;
}

// The one installed product of the package's family, with its version; the code in `code`.
bool CheckOneProduct(Report& report, const std::string& version, const std::string& when, std::string& code) {
  const std::vector<std::string> codes = RelatedProducts();
  code = codes.empty() ? std::string() : codes[0];
  const std::string installed = codes.empty() ? "-" : ProductInfo(code, INSTALLPROPERTY_VERSIONSTRING);
  return report.Check(codes.size() == 1 && installed == version, "one product registered " + when + ", version " + version,
                      Format("%d with the UpgradeCode; version %s", static_cast<int>(codes.size()), installed.c_str()));
}

// Add/Remove Programs names the install folder (not the working folder) and, as its help link,
// the operator guide installed there; Windows Installer's own record says the same.
bool CheckArpLocation(Report& report, const std::string& code, const std::string& when) {
  const std::string location = UninstallValue(code, "InstallLocation");
  const std::string help = UninstallValue(code, "HelpLink");
  return report.Check(SamePath(location, InstallDir()) && ProductInfo(code, INSTALLPROPERTY_INSTALLLOCATION) == location &&
                          SamePath(help, InstalledGuide()) && ProductInfo(code, INSTALLPROPERTY_HELPLINK) == help &&
                          Exists(help),
                      "Add/Remove Programs " + when + ": the install folder, and the installed operator guide as help",
                      "InstallLocation " + location + ", HelpLink " + help);
}

// ---------------------------------------------------------------------------------------------
// Shortcuts

struct Shortcut {
  bool loaded = false;
  std::string target, arguments, workdir;
  bool advertised = false;
  int showCmd = -1;
};

std::wstring Wide(const std::string& ansi) {
  std::wstring w(ansi.size() + 1, L'\0');
  const int n = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, &w[0], static_cast<int>(w.size()));
  w.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
  return w;
}

Shortcut ReadShortcut(const std::string& path) {
  Shortcut s;
  IShellLinkA* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&link)))) {
    return s;
  }
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    if (SUCCEEDED(file->Load(Wide(path).c_str(), STGM_READ))) {
      char buf[MAX_PATH] = "";
      WIN32_FIND_DATAA found;
      s.loaded = link->GetPath(buf, MAX_PATH, &found, SLGP_RAWPATH) == S_OK;
      s.target = buf;
      buf[0] = '\0';
      link->GetArguments(buf, MAX_PATH);
      s.arguments = buf;
      buf[0] = '\0';
      link->GetWorkingDirectory(buf, MAX_PATH);
      s.workdir = buf;
      link->GetShowCmd(&s.showCmd);
      IShellLinkDataList* data = nullptr;
      if (SUCCEEDED(link->QueryInterface(IID_IShellLinkDataList, reinterpret_cast<void**>(&data)))) {
        DWORD flags = 0;
        data->GetFlags(&flags);
        s.advertised = (flags & SLDF_HAS_DARWINID) != 0;
        data->Release();
      }
    }
    file->Release();
  }
  link->Release();
  return s;
}

// Where a per-machine shortcut of ours is: the all-users folder (Windows) or the user's (where
// Wine puts per-machine shortcuts). Every copy found.
std::vector<std::string> ShortcutCopies(int commonFolder, int userFolder) {
  std::vector<std::string> found;
  for (int csidl : {commonFolder, userFolder}) {
    const std::string folder = ShellFolder(csidl);
    if (!folder.empty() && Exists(folder + "\\" + kShortcutFile)) found.push_back(folder + "\\" + kShortcutFile);
  }
  return found;
}

std::vector<std::string> MenuShortcuts() { return ShortcutCopies(CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS); }
std::vector<std::string> StartupShortcuts() { return ShortcutCopies(CSIDL_COMMON_STARTUP, CSIDL_STARTUP); }

// One copy, a normal shortcut to the installed exe with the arguments given, that starts in
// workdir. Its path in `path`.
bool CheckShortcut(Report& report, const char* which, const std::vector<std::string>& copies,
                   const std::string& arguments, const std::string& workdir, std::string& path,
                   const char* whichFolder = "the working folder") {
  path = copies.size() == 1 ? copies[0] : std::string();
  if (!report.Check(copies.size() == 1, Format("the %s shortcut is there, once", which), Joined(copies))) {
    return false;
  }
  const Shortcut s = ReadShortcut(path);
  return report.Check(s.loaded && !s.advertised && SamePath(s.target, InstalledExe()) && s.arguments == arguments &&
                          SamePath(s.workdir, workdir),
                      Format("the %s shortcut: not advertised, the installed exe %s, starting in %s", which,
                             arguments.empty() ? "without arguments" : ("with \"" + arguments + "\"").c_str(),
                             whichFolder),
                      Format("target %s, arguments \"%s\", start in %s, advertised %d, show %d", s.target.c_str(),
                             s.arguments.c_str(), s.workdir.c_str(), s.advertised, s.showCmd));
}

// Both shortcuts' arguments, and the value kept for the next installation.
void CheckAutoTime(Report& report, const std::string& arguments, const std::string& remembered,
                   const std::string& when) {
  std::vector<std::string> found;
  for (const std::vector<std::string>& copies : {MenuShortcuts(), StartupShortcuts()}) {
    for (const std::string& path : copies) found.push_back(ReadShortcut(path).arguments);
  }
  const bool same = found.size() == 2 && found[0] == arguments && found[1] == arguments;
  report.Check(same && RememberedValue("AutoTime") == remembered,
               Format("%s: both shortcuts %s, AutoTime \"%s\" remembered", when.c_str(),
                      arguments.empty() ? "without arguments" : ("with \"" + arguments + "\"").c_str(),
                      remembered.c_str()),
               Format("%d shortcuts: \"%s\", \"%s\"; AutoTime %s", static_cast<int>(found.size()),
                      found.empty() ? "" : found[0].c_str(), found.size() < 2 ? "" : found[1].c_str(),
                      RememberedValue("AutoTime").c_str()));
}

// ---------------------------------------------------------------------------------------------
// The program, started through a shortcut as the shell starts it

std::string OwnPath() {
  char buf[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, buf, sizeof buf);
  return buf;
}

// This driver again, detached from our console as Explorer is: a program started from a console
// program inherits its console under Wine, and the scripts it starts then show no window.
bool OpenAsShellDoes(const std::string& link) {
  const std::string self = OwnPath();
  std::string cmd = Quoted(self) + " open " + Quoted(link);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(self.c_str(), &cmd[0], nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &si,
                      &pi)) {
    return false;
  }
  DWORD code = STILL_ACTIVE;
  if (WaitForSingleObject(pi.hProcess, e2e::HangMs()) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return code == 0;
}

class StartedProgram {
 public:
  StartedProgram() = default;
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;
  ~StartedProgram() {
    if (process_) {
      if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 99);
      CloseHandle(process_);
    }
  }

  // Opens the shortcut and waits for the program's form to be shown.
  bool Start(const std::string& link) {
    if (!OpenAsShellDoes(link)) return false;
    const bool shown = e2e::WaitUntil("the program's form shown", [&] {
      for (HWND w : e2e::TopLevelOf(0, true)) {
        if (e2e::ClassOf(w) == "TForm1") form = w;
      }
      return form != nullptr;
    });
    if (!shown) return false;
    GetWindowThreadProcessId(form, &pid);
    process_ = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    char buf[MAX_PATH] = "";
    DWORD size = sizeof buf;
    if (process_ && QueryFullProcessImageNameA(process_, 0, buf, &size)) image = buf;
    return process_ != nullptr;
  }

  // 退出, and the process ends with exit code 0.
  bool Exit(HWND button3) {
    PostMessageA(button3, BM_CLICK, 0, 0);
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process_, e2e::HangMs()) == WAIT_OBJECT_0) GetExitCodeProcess(process_, &code);
    return code == 0;
  }

  HWND form = nullptr;
  DWORD pid = 0;
  std::string image;

 private:
  HANDLE process_ = nullptr;
};

// The time boxes of the form, left to right (hour, minute), and the toggle's caption.
struct ScheduleState {
  std::string hour, minute, toggle;
  bool hourEnabled = false, minuteEnabled = false;
};

ScheduleState ReadSchedule(HWND form) {
  ScheduleState state;
  HWND group = e2e::FindChild(form, "Button", e2e::AppTitle);
  if (!group) return state;
  std::vector<HWND> boxes;
  for (HWND c : e2e::ChildrenOf(group)) {
    if (e2e::ClassOf(c) == "Edit") boxes.push_back(c);
  }
  if (boxes.size() != 2) return state;
  if (e2e::RectIn(boxes[0], form).left > e2e::RectIn(boxes[1], form).left) std::swap(boxes[0], boxes[1]);
  state.hour = e2e::TextOf(boxes[0]);
  state.minute = e2e::TextOf(boxes[1]);
  state.hourEnabled = IsWindowEnabled(boxes[0]) != FALSE;
  state.minuteEnabled = IsWindowEnabled(boxes[1]) != FALSE;
  HWND toggle = e2e::FindChild(group, "Button", e2e::StopCaption);
  if (!toggle) toggle = e2e::FindChild(group, "Button", e2e::StartCaption);
  state.toggle = toggle ? e2e::TextOf(toggle) : "<none>";
  return state;
}

// Starts the program through the shortcut and checks its schedule: switched on at hour:minute,
// or (hour empty) off at 12:00 as every plain start; presses 立即备份 and checks that the
// expdata.cmd in workdir ran there; then ends the program with 退出.
void CheckStartThrough(Report& report, const char* which, const std::string& link, const std::string& workdir,
                       const std::string& hour = std::string(), const std::string& minute = std::string()) {
  StartedProgram program;
  if (!report.Check(program.Start(link), Format("the program starts through the %s shortcut (ShellExecute)", which))) {
    return;
  }
  report.Check(SamePath(program.image, InstalledExe()), "it is the installed exe", program.image);
  const ScheduleState state = ReadSchedule(program.form);
  const bool on = !hour.empty();
  const std::string seen = Format("boxes %s (%s) and %s (%s), toggle %s", state.hour.c_str(),
                                  state.hourEnabled ? "open" : "locked", state.minute.c_str(),
                                  state.minuteEnabled ? "open" : "locked", state.toggle.c_str());
  if (on) {
    report.Check(state.hour == hour && state.minute == minute && !state.hourEnabled && !state.minuteEnabled &&
                     state.toggle == e2e::StopCaption,
                 "it runs with the automatic backup on at " + hour + ":" + minute, seen);
  } else {
    report.Check(state.hour == "12" && state.minute == "00" && state.hourEnabled && state.minuteEnabled &&
                     state.toggle == e2e::StartCaption,
                 "it runs with the automatic backup off, at 12:00", seen);
  }
  HWND group = e2e::FindChild(program.form, "Button", e2e::AppTitle);
  HWND button1 = group ? e2e::FindChild(group, "Button", "立即备份") : nullptr;
  HWND button3 = group ? e2e::FindChild(group, "Button", "退出") : nullptr;
  if (!report.Check(button1 && button3, "its window and buttons are there")) return;

  const std::string log = workdir + "\\expdata.log";
  DeleteFileA(log.c_str());
  PostMessageA(button1, BM_CLICK, 0, 0);
  e2e::WaitUntil("expdata.cmd's line in its log", [&] { return ReadAll(log).find('\n') != std::string::npos; });
  const std::string expected = "expdata " + WithoutSlash(workdir) + "\r\n";
  const std::string written = ReadAll(log);
  report.Check(written == expected, "立即备份 runs the expdata.cmd of the working folder, in that folder",
               written.empty() ? "no run" : written);

  report.Check(program.Exit(button3), "退出 ends it");
}

// ---------------------------------------------------------------------------------------------
// The flows

// Silent install with the defaults and a time, the program through its Startup shortcut, repair,
// uninstall.
void FlowDefault(Report& report, const Args& args) {
  if (!CheckMsiexec(report, args, "silent install with AUTOTIME=02:30", "/i " + Quoted(args.msi) + " /qn AUTOTIME=02:30",
                    "install.log")) {
    return;
  }

  report.Check(ReadAll(InstalledExe()) == ReadAll(args.exe) && !ReadAll(args.exe).empty(),
               "the exe is installed in the 32-bit Program Files folder", InstalledExe());
  const std::string guide = ReadAll(InstalledGuide());
  report.Check(guide.compare(0, 3, kUtf8Bom) == 0 && guide.find(kGuideQuote) != std::string::npos,
               "the operator guide is beside it (UTF-8, quoting the program's messages)",
               Format("%s, %d bytes", InstalledGuide().c_str(), static_cast<int>(guide.size())));

  std::string code;
  CheckOneProduct(report, args.version, "after the install", code);
  const std::string icon = ProductInfo(code, INSTALLPROPERTY_PRODUCTICON);
  report.Check(ProductInfo(code, INSTALLPROPERTY_INSTALLEDPRODUCTNAME) == kProductName &&
                   ProductInfo(code, INSTALLPROPERTY_PUBLISHER) == "Veldrane" &&
                   UninstallDisplayName(code) == kProductName && ReadAll(icon) == ReadAll(args.icon),
               "Add/Remove Programs: name, publisher, version and the program's icon",
               Format("name %s, publisher %s, icon %s", ProductInfo(code, INSTALLPROPERTY_INSTALLEDPRODUCTNAME).c_str(),
                      ProductInfo(code, INSTALLPROPERTY_PUBLISHER).c_str(), icon.c_str()));

  CheckArpLocation(report, code, "after the install");

  std::string menu;
  std::string startup;
  CheckShortcut(report, "Start-menu", MenuShortcuts(), kAutoArguments, InstallDir(), menu);
  if (!CheckShortcut(report, "Startup", StartupShortcuts(), kAutoArguments, InstallDir(), startup)) return;
  report.Note("shortcuts in " + menu + " and " + startup);
  report.Check(RememberedValue("AutoTime") == "02:30", "the time is remembered for the next installation",
               "AutoTime " + RememberedValue("AutoTime"));
  report.Check(EventSource() == InstalledExe() + " (type 1)|7 (type 4)",
               "the event source VeldraneBackup is registered: EventMessageFile names the installed exe, "
               "TypesSupported 7 as a number",
               EventSource());

  // The site puts its scripts beside the program, the default working folder.
  SiteScripts scripts;
  report.Check(scripts.PlaceIn(InstallDir()), "the site's scripts placed in the install folder");
  CheckStartThrough(report, "Startup", startup, InstallDir(), "02", "30");

  DeleteFileA(InstalledGuide().c_str());
  // Through /i: Wine's msiexec has no /f (with a product code it answers 1, with a package 1605).
  CheckMsiexec(report, args, "silent repair", "/i " + Quoted(args.msi) + " REINSTALL=ALL REINSTALLMODE=amus /qn",
               "repair.log");
  report.Check(ReadAll(InstalledGuide()) == guide, "the repair puts back the deleted guide");
  CheckArpLocation(report, code, "after the repair");
  CheckAutoTime(report, kAutoArguments, "02:30", "the repair without AUTOTIME keeps the time");
  CheckScripts(report, scripts, "by the repair");

  CheckMsiexec(report, args, "silent uninstall", "/x " + Quoted(args.msi) + " /qn", "uninstall.log");
  report.Check(!Exists(InstalledExe()) && !Exists(InstalledGuide()), "the exe and the guide are gone");
  report.Check(MenuShortcuts().empty() && StartupShortcuts().empty(), "both shortcuts are gone");
  report.Check(RelatedProducts().empty() && UninstallDisplayName(code) == "<none>" &&
                   MsiQueryProductStateA(code.c_str()) == INSTALLSTATE_UNKNOWN && !OurRegistryKey(),
               "nothing registered, no Add/Remove Programs entry, no registry key of ours");
  report.Check(EventSource() == "<none>", "the event source's key is gone", EventSource());
  CheckScripts(report, scripts, "by the uninstall");
  const std::vector<std::string> left = FolderEntries(InstallDir());
  report.Check(left == std::vector<std::string>{"autoexpdata.cmd", "expdata.cmd", "expdata.log"},
               "the install folder stays with the site's files only", Joined(left));
}

// WORKDIR with a space and Chinese characters (and spaces around it, as a script may leave them),
// without Autostart and without a time; then an uninstall that leaves the folders it made and no
// longer needs.
void FlowWorkdir(Report& report, const Args& args) {
  const std::string workdir = "C:\\Veldrane 站点脚本";
  report.Check(!Exists(workdir), "the working folder does not exist before", workdir);
  if (!CheckMsiexec(report, args, "silent install with WORKDIR, AUTOTIME=OFF and ADDLOCAL=Program",
                    "/i " + Quoted(args.msi) + " /qn ADDLOCAL=Program AUTOTIME=OFF WORKDIR=" + Quoted("  " + workdir + " "),
                    "install.log")) {
    return;
  }
  const std::vector<std::string> top = FolderEntries("C:\\");
  const bool named = std::find(top.begin(), top.end(), workdir.substr(3)) != top.end() &&
                     std::none_of(top.begin(), top.end(),
                                  [](const std::string& n) { return n.front() == ' ' || n.back() == ' '; });
  report.Check(IsFolder(workdir) && named, "the working folder is made, without the spaces around it", Joined(top));
  std::string menu;
  std::string startup;
  const bool menuOk = CheckShortcut(report, "Start-menu", MenuShortcuts(), "", workdir, menu);
  report.Check(RememberedValue("AutoTime") == "off", "no time is remembered", "AutoTime " + RememberedValue("AutoTime"));
  report.Check(StartupShortcuts().empty(), "no Startup shortcut without Autostart", Joined(StartupShortcuts()));
  const std::vector<std::string> codes = RelatedProducts();
  if (codes.size() == 1) CheckArpLocation(report, codes[0], "with a WORKDIR");

  SiteScripts scripts;
  report.Check(scripts.PlaceIn(workdir), "the site's scripts placed in the working folder");
  if (menuOk) CheckStartThrough(report, "Start-menu", menu, workdir);

  CheckMsiexec(report, args, "silent uninstall", "/x " + Quoted(args.msi) + " /qn", "uninstall.log");
  report.Check(!IsFolder(InstallDir()) && !IsFolder(VendorDir()), "the install folders it made are gone",
               Joined(FolderEntries(VendorDir())));
  report.Check(MenuShortcuts().empty(), "the Start-menu shortcut is gone");
  CheckScripts(report, scripts, "by the uninstall");
  report.Check(IsFolder(workdir), "the working folder stays with them", Joined(FolderEntries(workdir)));
}

// The message box that msiexec's basic UI shows with a text that contains `part`; its whole text
// in `shown`, waited for.
HWND InstallerMessage(const std::string& part, std::string& shown) {
  HWND box = nullptr;
  e2e::WaitUntil(
      "msiexec's message with \"" + part + "\"",
      [&] {
        for (HWND w : e2e::TopLevelOf(0, true)) {
          if (e2e::ClassOf(w) != "#32770") continue;
          for (HWND c : e2e::ChildrenOf(w)) {
            const std::string text = e2e::TextOf(c);
            if (text.find(part) != std::string::npos) {
              box = w;
              shown = text;
            }
          }
        }
        return box != nullptr;
      });
  return box;
}

void CloseInstallerMessage(HWND box) {
  if (box) PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// A lower version with a working folder that already holds the site's scripts and a time, this
// version over it (refused with a bad time, then without one), the lower one again, and the time
// taken off.
void FlowUpgrade(Report& report, const Args& args) {
  const std::string workdir = "C:\\VeldraneSite";
  SiteScripts scripts;
  report.Check(CreateDirectoryA(workdir.c_str(), nullptr) && scripts.PlaceIn(workdir),
               "the site's scripts in an existing working folder", workdir);
  report.Check(ReadAll(args.prevExe) != ReadAll(args.exe) && FileVersion(args.prevExe) == args.prevVersion,
               "the lower version's exe differs from this one", "version " + FileVersion(args.prevExe));
  report.Check(AboutNamesVersion(args.prevExe, args.prevVersion) && !AboutNamesVersion(args.prevExe, args.version),
               "its about text names version " + args.prevVersion);

  // The time as an administrator may type it: spaces around it, one hour digit.
  if (!CheckMsiexec(report, args, "silent install of version " + args.prevVersion,
                    "/i " + Quoted(args.prevMsi) + " /qn WORKDIR=" + Quoted(workdir) + " AUTOTIME=\" 2:30 \" CATCHUP=1",
                    "install-previous.log")) {
    return;
  }
  std::string previousCode;
  CheckOneProduct(report, args.prevVersion, "after it", previousCode);
  report.Check(ReadAll(InstalledExe()) == ReadAll(args.prevExe), "its exe is in place");
  CheckAutoTime(report, kCatchUpArguments, "02:30", "AUTOTIME=\" 2:30 \" CATCHUP=1");
  report.Check(RememberedValue("CatchUp") == "on", "catch-up is remembered", "CatchUp " + RememberedValue("CatchUp"));
  report.Check(scripts.PlaceIn(InstallDir()), "the site's scripts also beside the program");
  CheckScripts(report, scripts, "by the install");

  // A bad time stops the upgrade before the old version is removed.
  const DWORD badTime = Msiexec(args, "/i " + Quoted(args.msi) + " /qn AUTOTIME=24:00", "upgrade-refused.log");
  report.Check(badTime == ERROR_INSTALL_FAILURE, "an upgrade with AUTOTIME=24:00 ends with 1603",
               Format("exit code %lu", badTime));
  std::string code;
  CheckOneProduct(report, args.prevVersion, "after the refused upgrade", code);
  report.Check(ReadAll(InstalledExe()) == ReadAll(args.prevExe), "the lower version's exe is still in place");
  CheckAutoTime(report, kCatchUpArguments, "02:30", "after the refused upgrade");

  if (!CheckMsiexec(report, args, "silent upgrade to version " + args.version, "/i " + Quoted(args.msi) + " /qn",
                    "upgrade.log")) {
    return;
  }
  CheckOneProduct(report, args.version, "after the upgrade", code);
  report.Check(code != previousCode && MsiQueryProductStateA(previousCode.c_str()) == INSTALLSTATE_UNKNOWN,
               "the lower version is no longer installed", previousCode);
  report.Check(ReadAll(InstalledExe()) == ReadAll(args.exe) && FileVersion(InstalledExe()) == args.version,
               "the new exe is in place", "version " + FileVersion(InstalledExe()));
  report.Check(AboutNamesVersion(InstalledExe(), args.version), "its about text names version " + args.version);
  std::string menu;
  CheckShortcut(report, "Start-menu", MenuShortcuts(), kCatchUpArguments, workdir, menu,
                "the working folder of the first install");
  CheckAutoTime(report, kCatchUpArguments, "02:30", "the upgrade without AUTOTIME or CATCHUP keeps the time and catch-up");
  CheckScripts(report, scripts, "by the upgrade");

  // With msiexec's basic UI, so that the refusal is shown as whoever runs it sees it.
  HANDLE msiexec = StartMsiexec(args, "/i " + Quoted(args.prevMsi) + " /qb", "downgrade.log");
  std::string shown;
  HWND box = InstallerMessage(kDowngradeMessage, shown);
  report.Check(box != nullptr, "the lower version says why it refuses", shown);
  CloseInstallerMessage(box);
  const DWORD refused = FinishMsiexec(msiexec);
  report.Check(refused == ERROR_INSTALL_FAILURE, "and msiexec ends with 1603", Format("exit code %lu", refused));
  CheckOneProduct(report, args.version, "after the refused downgrade", code);
  report.Check(ReadAll(InstalledExe()) == ReadAll(args.exe), "the new exe is still in place");
  CheckScripts(report, scripts, "by the refused downgrade");

  // The installed version given AUTOTIME=off, as an administrator takes the time off.
  CheckMsiexec(report, args, "AUTOTIME=off to the installed version", "/i " + Quoted(args.msi) + " AUTOTIME=off /qn",
               "autotime-off.log");
  CheckAutoTime(report, "", "off", "AUTOTIME=off takes the time off");
  report.Check(RememberedValue("CatchUp") == "on", "catch-up stays remembered without a time",
               "CatchUp " + RememberedValue("CatchUp"));
  CheckShortcut(report, "Start-menu", MenuShortcuts(), "", workdir, menu, "the working folder of the first install");
  CheckScripts(report, scripts, "by AUTOTIME=off");

  // A time again brings the remembered catch-up back; CATCHUP=0 alone takes it off.
  // Typed with a Chinese input method: full-width digits and colon.
  CheckMsiexec(report, args, "AUTOTIME=３：１５ to the installed version",
               "/i " + Quoted(args.msi) + " AUTOTIME=３：１５ /qn", "autotime-again.log");
  CheckAutoTime(report, "/auto 03:15 /catchup", "03:15", "AUTOTIME=３：１５ with catch-up remembered");
  CheckMsiexec(report, args, "CATCHUP=0 to the installed version", "/i " + Quoted(args.msi) + " CATCHUP=0 /qn",
               "catchup-off.log");
  CheckAutoTime(report, "/auto 03:15", "03:15", "CATCHUP=0 takes catch-up off, the time stays");
  report.Check(RememberedValue("CatchUp") == "off", "catch-up is remembered off", "CatchUp " + RememberedValue("CatchUp"));
}

// No product, files, shortcuts or registry values of ours.
void CheckNothingInstalled(Report& report, const std::string& when) {
  const bool nothing = RelatedProducts().empty() && !Exists(VendorDir()) && MenuShortcuts().empty() &&
                       StartupShortcuts().empty() && !OurRegistryKey();
  report.Check(nothing, "nothing installed " + when,
               Format("%d products; %s: %s; shortcuts: %s %s; registry key %s",
                      static_cast<int>(RelatedProducts().size()), VendorDir().c_str(),
                      Exists(VendorDir()) ? Joined(FolderEntries(VendorDir())).c_str() : "absent",
                      Joined(MenuShortcuts()).c_str(), Joined(StartupShortcuts()).c_str(),
                      OurRegistryKey() ? "present" : "absent"));
}

// The line the package's check wrote to the log, for the report.
std::string CheckLine(const std::string& log) {
  const size_t at = log.find("CheckProperties: ");
  if (at == std::string::npos) return "no line from CheckProperties";
  return log.substr(at, log.find('\n', at) - at);
}

// Values that cannot work, each refused with 1603 and its reason in the log before anything is
// installed; then the same in msiexec's basic UI.
// A drive letter that this computer does not have.
std::string MissingDrive() {
  const DWORD drives = GetLogicalDrives();
  for (char letter = 'Q'; letter <= 'Y'; ++letter) {
    if (!(drives & (1u << (letter - 'A')))) return std::string(1, letter);
  }
  return "?";
}

void FlowRefused(Report& report, const Args& args) {
  const std::string unmade = "C:\\VeldraneRefused";
  const std::string drive = MissingDrive();
  const std::string tooLong = "C:\\" + std::string(241, 'x');
  struct Refusal {
    const char* what;
    std::string properties;
    std::string logged;  // a part of the message, as the log has it (code page 936 under Wine)
  };
  const Refusal refusals[] = {
      {"an hour that never comes", "AUTOTIME=24:00", "AUTOTIME 的值“24:00”不是有效的时间"},
      {"a one-digit minute, with a new WORKDIR", "AUTOTIME=2:3 WORKDIR=" + unmade, "AUTOTIME 的值“2:3”不是有效的时间"},
      {"a time with more after it", "AUTOTIME=02:30x", "AUTOTIME 的值“02:30x”不是有效的时间"},
      {"words", "AUTOTIME=两点半", "AUTOTIME 的值“两点半”不是有效的时间"},
      {"a UNC WORKDIR", "WORKDIR=\\\\server\\share\\backup", "WORKDIR 的值“\\\\server\\share\\backup”是网络路径"},
      {"a relative WORKDIR", "WORKDIR=scripts", "WORKDIR 的值“scripts”不是完整路径"},
      {"a CATCHUP that is not on or off", "AUTOTIME=02:30 CATCHUP=yes", "CATCHUP 的值“yes”不是有效的值"},
      {"CATCHUP without a time", "CATCHUP=on", "CATCHUP 的值“on”只能和定时一起使用"},
      {"a WORKDIR on a drive that does not exist", "WORKDIR=" + drive + ":\\nosuchdrive",
       "WORKDIR 的值“" + drive + ":\\nosuchdrive”在 " + drive + ": 盘上，这台计算机上没有这个盘"},
      {"a WORKDIR with characters Windows forbids", "WORKDIR=\"C:\\bad|name?*\"",
       "WORKDIR 的值“C:\\bad|name?*”里有 Windows 文件夹名中不允许的字符"},
      {"a WORKDIR too long for the scripts' paths", "WORKDIR=" + tooLong,
       "WORKDIR 的值“" + tooLong.substr(0, 60) + "…”太长：最多只能有 243 个字符"},
  };
  int n = 0;
  for (const Refusal& refusal : refusals) {
    const std::string log = Format("refused-%d.log", ++n);
    const DWORD code = Msiexec(args, "/i " + Quoted(args.msi) + " /qn " + refusal.properties, log);
    const std::string written = ReadAll(args.work + "\\" + log);
    report.Check(code == ERROR_INSTALL_FAILURE && written.find(refusal.logged) != std::string::npos,
                 Format("%s (%s) ends with 1603 and the log says why", refusal.what, refusal.properties.c_str()),
                 Format("exit code %lu; %s", code, CheckLine(written).c_str()));
    CheckNothingInstalled(report, "after it");
  }
  report.Check(!Exists(unmade), "the WORKDIR given beside a refused time is not made", unmade);

  // Both values wrong, with the basic UI: one message names both.
  HANDLE msiexec = StartMsiexec(args, "/i " + Quoted(args.msi) + " /qb AUTOTIME=25:00 WORKDIR=\\\\server\\share",
                                "refused-basic-ui.log");
  std::string shown;
  HWND box = InstallerMessage("AUTOTIME 的值“25:00”不是有效的时间", shown);
  report.Check(box != nullptr && shown.find("WORKDIR 的值“\\\\server\\share”是网络路径") != std::string::npos &&
                   shown.find("安装已取消，没有做任何更改。") != std::string::npos,
               "the basic UI shows why, for both values", shown);
  e2e::Setup shots;
  shots.workUnix = args.workUnix;
  shots.workWin = args.work;
  shots.shotsUnix = args.workUnix;
  if (box) e2e::Screenshot(shots, "refused-basic-ui");
  CloseInstallerMessage(box);
  const DWORD refused = FinishMsiexec(msiexec);
  report.Check(refused == ERROR_INSTALL_FAILURE, "and msiexec ends with 1603", Format("exit code %lu", refused));
  CheckNothingInstalled(report, "after it");
}

// Explorer's way with a shortcut: the default verb through ShellExecuteEx.
int OpenShortcut(const char* link) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  SHELLEXECUTEINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_FLAG_NO_UI;
  info.lpFile = link;
  info.nShow = SW_SHOWNORMAL;
  const BOOL ok = ShellExecuteExA(&info);
  CoUninitialize();
  return ok ? 0 : 1;
}

// Wine maps drive Z: to the Unix root.
std::string WindowsPath(const std::string& unixPath) {
  std::string path = unixPath[0] == '/' ? "Z:" + unixPath : unixPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  // Plain "\n" line ends for the shell.
  _setmode(_fileno(stdout), _O_BINARY);
  if (argc == 3 && std::string(argv[1]) == "open") return OpenShortcut(argv[2]);
  if (argc < 2) {
    fprintf(stderr, "usage: package_driver default|workdir|upgrade|refused key=value... | open LINK\n");
    return 2;
  }
  Args args;
  args.flow = argv[1];
  std::map<std::string, std::string*> keys = {
      {"work", &args.work},   {"msi", &args.msi},         {"exe", &args.exe},
      {"version", &args.version}, {"icon", &args.icon},   {"prevmsi", &args.prevMsi},
      {"prevexe", &args.prevExe}, {"prevversion", &args.prevVersion}};
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t eq = arg.find('=');
    auto key = keys.find(arg.substr(0, eq));
    if (eq == std::string::npos || key == keys.end()) {
      fprintf(stderr, "unknown argument: %s\n", arg.c_str());
      return 2;
    }
    *key->second = arg.substr(eq + 1);
  }
  args.workUnix = args.work;
  for (std::string* path : {&args.work, &args.msi, &args.exe, &args.icon, &args.prevMsi, &args.prevExe}) {
    if (!path->empty()) *path = WindowsPath(*path);
  }

  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  Report report;
  if (args.flow == "default") {
    FlowDefault(report, args);
  } else if (args.flow == "workdir") {
    FlowWorkdir(report, args);
  } else if (args.flow == "upgrade") {
    FlowUpgrade(report, args);
  } else if (args.flow == "refused") {
    FlowRefused(report, args);
  } else {
    report.Check(false, "known flow", args.flow);
  }
  report.Summary();
  CoUninitialize();
  return report.Failed() == 0 ? 0 : 1;
}
