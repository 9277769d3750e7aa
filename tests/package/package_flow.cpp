// The checks the package's flows share (package_flow.h).

#include "tests/package/package_flow.h"

#include <msi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstdio>

namespace package {

namespace {

// The package's fixed identity (package/VeldraneBackup.wxs), shared by every version.
const char kUpgradeCode[] = "{6681455B-220B-4DEE-96C9-DA1BED480A5C}";
const char kShortcutFile[] = "Veldrane-数据备份.lnk";
const char kGuideFile[] = "操作说明.txt";

}  // namespace

// ---------------------------------------------------------------------------------------------
// Files and folders

namespace {

// Binary mode matters: text mode would turn each "\r\n" of the scripts into "\r\r\n".
bool WriteAll(const std::string& path, const std::string& data) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
  // fclose stands first so that the file is closed after a short write too. Its result counts
  // because buffered data may fail to reach the disk only at that point.
  return fclose(f) == 0 && ok;
}

// Stops at three characters so that a drive root keeps its backslash: "C:\Site\" becomes
// "C:\Site", while "C:\" stays as it is.
std::string WithoutSlash(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

// Compares the text only, ignoring case and trailing backslashes; a short 8.3 name does not match
// its long form.
bool SamePath(const std::string& a, const std::string& b) {
  return lstrcmpiA(WithoutSlash(a).c_str(), WithoutSlash(b).c_str()) == 0;
}

// Gives an empty string when the shell does not know the folder; ShortcutCopies skips such a
// folder.
std::string ShellFolder(int csidl) {
  char buf[MAX_PATH] = "";
  if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf))) return std::string();
  return buf;
}

}  // namespace

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Gives bare names in sorted order, so the details of a check read the same on each run. A missing
// folder and an empty one both give an empty list; a caller that must tell them apart has to test
// the folder itself.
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

// These paths are worked out from the shell's 32-bit Program Files folder and not read from the
// installer's records, so the checks hold those records against an independent expectation.
std::string InstallDir() { return ShellFolder(CSIDL_PROGRAM_FILESX86) + "\\Veldrane\\VeldraneBackup"; }
std::string VendorDir() { return ShellFolder(CSIDL_PROGRAM_FILESX86) + "\\Veldrane"; }
std::string InstalledExe() { return InstallDir() + "\\VeldraneBackup.exe"; }
std::string InstalledGuide() { return InstallDir() + "\\" + kGuideFile; }

// ---------------------------------------------------------------------------------------------
// The site's scripts: each run of expdata.cmd appends a line with the folder it ran in.

bool SiteScripts::PlaceIn(const std::string& dir) {
  // No space stands before ">>": echo would write it to the log, and the exact comparison in
  // CheckStartThrough would fail.
  const std::string scripts[][2] = {
      {"expdata.cmd", "@echo off\r\nrem the site's manual backup\r\necho expdata %CD%>>expdata.log\r\n"},
      {"autoexpdata.cmd", "@echo off\r\nrem the site's daily backup\r\necho autoexpdata %CD%>>autoexpdata.log\r\n"},
  };
  bool ok = true;
  for (const auto& s : scripts) {
    const std::string path = dir + "\\" + s[0];
    // WriteAll stands before "&& ok" so that the second script is written even when the first one
    // failed.
    ok = WriteAll(path, s[1]) && ok;
    // Keeps the content under its full path as the reference for Unchanged. It is recorded after a
    // failed write too, so a script that never got there is reported later as well.
    files_[path] = s[1];
  }
  return ok;
}

// Stops at the first script that differs and names it in detail. Existence is tested before the
// content so that a deleted script is reported as gone and not as changed.
bool SiteScripts::Unchanged(std::string& detail) const {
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

void CheckScripts(Report& report, const SiteScripts& scripts, const std::string& when) {
  std::string detail;
  report.Check(scripts.Unchanged(detail), "the site's scripts unchanged " + when, detail);
}

// ---------------------------------------------------------------------------------------------
// msiexec

namespace {

// Stands in for an exit code when there is no process. It differs from ERROR_SUCCESS, so
// CheckMsiexec fails on it without a case of its own.
constexpr DWORD kNotStarted = 0xFFFFFFFF;

}  // namespace

// Returns as soon as msiexec runs, so a caller can deal with its windows, for instance through
// InstallerMessage, before it waits. The caller owns the handle and hands it to FinishMsiexec,
// which closes it; null means the process did not start.
HANDLE StartMsiexec(const Args& args, const std::string& arguments, const std::string& log) {
  std::string cmd = "msiexec.exe " + arguments + " /l*v \"" + args.work + "\\" + log + "\"";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return nullptr;
  // The process handle stays open because the exit code can be read through it even after msiexec
  // has ended.
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

// Takes the handle from StartMsiexec, null included, and closes it. After a timeout the exit code
// is not read, so the result stays STILL_ACTIVE (259), which no caller can mistake for success.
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

// Passes on exit code 0 alone; 3010, success with a restart required, fails as well. The result is
// returned so that a flow can stop when the package did not install.
bool CheckMsiexec(Report& report, const Args& args, const std::string& what, const std::string& arguments,
                  const std::string& log) {
  const DWORD start = GetTickCount();
  // Run in a statement of its own, so that the time in the detail is taken after msiexec has
  // ended; the order in which function arguments are evaluated is not fixed.
  const DWORD code = Msiexec(args, arguments, log);
  return report.Check(code == ERROR_SUCCESS, what + " returns 0",
                      Format("exit code %lu, %lu ms; msiexec %s; log %s", code, GetTickCount() - start,
                             arguments.c_str(), log.c_str()));
}

// Quotes inside s are not escaped; Windows paths cannot hold any.
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Looks through the child windows of dialogs for a text that contains part, and puts the whole
// text in shown. If the wait gives up first, the result is null and shown keeps what the caller
// had in it.
HWND InstallerMessage(const std::string& part, std::string& shown) {
  HWND box = nullptr;
  e2e::WaitUntil(
      "msiexec's message with \"" + part + "\"",
      [&] {
        for (HWND w : e2e::TopLevelOf(0, true)) {
          // "#32770" is the system's window class for dialogs, message boxes included.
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
  // This is the message a click on OK sends to the dialog. It is posted, not sent, so the driver
  // does not wait for the installer to handle it.
  if (box) PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// ---------------------------------------------------------------------------------------------
// What Windows Installer has registered

std::vector<std::string> RelatedProducts() {
  std::vector<std::string> codes;
  // A product code takes 38 characters with its braces and dashes, plus the closing null.
  char code[39];
  // The index has to start at 0 and rise by one per call; the first result other than success ends
  // the list, whether there are no more products or the call failed.
  for (DWORD i = 0; MsiEnumRelatedProductsA(kUpgradeCode, 0, i, code) == ERROR_SUCCESS; ++i) codes.push_back(code);
  return codes;
}

std::string ProductInfo(const std::string& code, const char* property) {
  char buf[1024] = "";
  DWORD size = sizeof buf;
  if (MsiGetProductInfoA(code.c_str(), property, buf, &size) != ERROR_SUCCESS) return "<none>";
  return buf;
}

std::string UninstallValue(const std::string& code, const char* name) {
  const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + code;
  // The entry lies in the 64-bit or the 32-bit view of the registry, depending on the package and
  // the system. A key that exists without the value does not end the search; the other view is
  // still tried.
  for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | view, &h) != ERROR_SUCCESS) continue;
    char buf[512] = "";
    // Registry strings may be stored without a closing null. One byte is held back from the query,
    // so the zeroed end of buf closes the string in any case.
    DWORD size = sizeof buf - 1;
    DWORD type = 0;
    const LONG r = RegQueryValueExA(h, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(h);
    if (r == ERROR_SUCCESS) return buf;
  }
  return "<none>";
}

bool OurRegistryKey() {
  HKEY h = nullptr;
  // The view is named explicitly so that the answer does not depend on whether this driver is a
  // 32-bit or a 64-bit program. The key counts as present even when it holds nothing.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Veldrane", 0, KEY_READ | KEY_WOW64_32KEY, &h) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(h);
  return true;
}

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

// Sets code to the first product found, or to an empty string if there is none, whether or not the
// check passes. Two products, as an upgrade that left the old one behind would give, fail even if
// the first has the right version.
bool CheckOneProduct(Report& report, const std::string& version, const std::string& when, std::string& code) {
  const std::vector<std::string> codes = RelatedProducts();
  code = codes.empty() ? std::string() : codes[0];
  const std::string installed = codes.empty() ? "-" : ProductInfo(code, INSTALLPROPERTY_VERSIONSTRING);
  return report.Check(codes.size() == 1 && installed == version, "one product registered " + when + ", version " + version,
                      Format("%d with the UpgradeCode; version %s", static_cast<int>(codes.size()), installed.c_str()));
}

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

namespace {

// The defaults describe a shortcut that could not be read: loaded is false, and -1 is not a show
// command.
struct Shortcut {
  bool loaded = false;
  std::string target, arguments, workdir;
  bool advertised = false;
  int showCmd = -1;
};

std::wstring Wide(const std::string& ansi) {
  std::wstring w(ansi.size() + 1, L'\0');
  // With -1 as the length the count n includes the closing null, which the resize drops: "C:\a"
  // gives 5, and 4 characters remain. A failed conversion gives 0 and so an empty string.
  const int n = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, &w[0], static_cast<int>(w.size()));
  w.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
  return w;
}

// Needs COM initialized on the calling thread, which main does before it runs a flow. A failure at
// any step up to loading the file returns the defaults, so the caller sees loaded as false.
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
      // SLGP_RAWPATH gives the target as it is stored, with environment variables not expanded.
      // The test is for S_OK and not SUCCEEDED because S_FALSE, for a link without a path, is a
      // success code too.
      s.loaded = link->GetPath(buf, MAX_PATH, &found, SLGP_RAWPATH) == S_OK;
      s.target = buf;
      // Cleared before each call, so that a call that fails leaves an empty string and not the
      // previous field's text.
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
        // An advertised shortcut carries an installer identifier and is resolved through Windows
        // Installer when it is opened, instead of simply pointing at its target.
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
  // The second folder is searched even after a find in the first, so a shortcut put in both gives
  // two entries, which CheckShortcut rejects.
  for (int csidl : {commonFolder, userFolder}) {
    const std::string folder = ShellFolder(csidl);
    if (!folder.empty() && Exists(folder + "\\" + kShortcutFile)) found.push_back(folder + "\\" + kShortcutFile);
  }
  return found;
}

}  // namespace

std::vector<std::string> MenuShortcuts() { return ShortcutCopies(CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS); }
std::vector<std::string> StartupShortcuts() { return ShortcutCopies(CSIDL_COMMON_STARTUP, CSIDL_STARTUP); }

// path receives the shortcut only if there is exactly one copy, and is empty otherwise; it may be
// set even when the result is false because the content is wrong. whichFolder only words the
// message, while workdir is what gets compared.
bool CheckShortcut(Report& report, const char* which, const std::vector<std::string>& copies,
                   const std::string& arguments, const std::string& workdir, std::string& path,
                   const char* whichFolder) {
  path = copies.size() == 1 ? copies[0] : std::string();
  if (!report.Check(copies.size() == 1, Format("the %s shortcut is there, once", which), Joined(copies))) {
    return false;
  }
  const Shortcut s = ReadShortcut(path);
  // arguments must match exactly, whereas the paths may differ in case or a trailing backslash.
  // The temporary string behind c_str() in the message lives until the whole call has ended, so
  // Format can still read it.
  return report.Check(s.loaded && !s.advertised && SamePath(s.target, InstalledExe()) && s.arguments == arguments &&
                          SamePath(s.workdir, workdir),
                      Format("the %s shortcut: not advertised, the installed exe %s, starting in %s", which,
                             arguments.empty() ? "without arguments" : ("with \"" + arguments + "\"").c_str(),
                             whichFolder),
                      Format("target %s, arguments \"%s\", start in %s, advertised %d, show %d", s.target.c_str(),
                             s.arguments.c_str(), s.workdir.c_str(), s.advertised, s.showCmd));
}

void CheckAutoTime(Report& report, const std::string& arguments, const std::string& remembered,
                   const std::string& when) {
  std::vector<std::string> found;
  for (const std::vector<std::string>& copies : {MenuShortcuts(), StartupShortcuts()}) {
    for (const std::string& path : copies) found.push_back(ReadShortcut(path).arguments);
  }
  // The size is tested first because the two index accesses are valid only with two entries.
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

namespace {

std::string OwnPath() {
  char buf[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, buf, sizeof buf);
  return buf;
}

// This driver again, detached from our console as Explorer is: a program started from a console
// program inherits its console under Wine, and the scripts it starts then show no window.
bool OpenAsShellDoes(const std::string& link) {
  // The second run takes the "open" branch of main, which returns 0 if ShellExecuteEx accepted the
  // link. It ends without waiting for the opened program, so success here says nothing yet about a
  // window.
  const std::string self = OwnPath();
  std::string cmd = Quoted(self) + " open " + Quoted(link);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(self.c_str(), &cmd[0], nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &si,
                      &pi)) {
    return false;
  }
  // Stays STILL_ACTIVE if the wait runs out, so a hanging start counts as failed.
  DWORD code = STILL_ACTIVE;
  if (WaitForSingleObject(pi.hProcess, e2e::HangMs()) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return code == 0;
}

class StartedProgram {
 public:
  StartedProgram() = default;
  // An object owns its process handle and closes it in the destructor; a copy would close the same
  // handle a second time.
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
    // The shell's start hands no process back to this driver, so the program is found by its
    // window. The class name alone decides; whether the window belongs to the right exe is settled
    // later, when CheckStartThrough compares image.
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
    // image stays empty if the query fails. Start still succeeds then, and the caller's path check
    // is the one that fails.
    if (process_ && QueryFullProcessImageNameA(process_, 0, buf, &size)) image = buf;
    return process_ != nullptr;
  }

  // 退出, and the process ends with exit code 0.
  bool Exit(HWND button3) {
    // Posted so that the driver goes on to the wait below, with its time limit, instead of
    // blocking until the click is handled. If the process does not end in time, code stays
    // STILL_ACTIVE and the result is false.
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

// If the group or its two boxes are not found, the state comes back with empty texts. These match
// neither the on nor the off case, so the caller's check fails and shows them.
ScheduleState ReadSchedule(HWND form) {
  ScheduleState state;
  // A Windows group box is itself a window of class Button, so it is looked up like one, by its
  // caption.
  HWND group = e2e::FindChild(form, "Button", e2e::AppTitle);
  if (!group) return state;
  std::vector<HWND> boxes;
  for (HWND c : e2e::ChildrenOf(group)) {
    if (e2e::ClassOf(c) == "Edit") boxes.push_back(c);
  }
  if (boxes.size() != 2) return state;
  // The order in which child windows are listed need not be the order on the screen, so the left
  // edges decide which box is the hour.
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

}  // namespace

// An empty hour means that the program must come up with the schedule off, and minute is then not
// looked at. workdir must already hold the scripts of SiteScripts, since the click below relies on
// expdata.cmd.
void CheckStartThrough(Report& report, const char* which, const std::string& link, const std::string& workdir,
                       const std::string& hour, const std::string& minute) {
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
    // With the schedule on, both time boxes must be locked; in the off case below they must be
    // open and show 12 and 00.
    report.Check(state.hour == hour && state.minute == minute && !state.hourEnabled && !state.minuteEnabled &&
                     state.toggle == e2e::StopCaption,
                 "it runs with the automatic backup on at " + hour + ":" + minute, seen);
  } else {
    report.Check(state.hour == "12" && state.minute == "00" && state.hourEnabled && state.minuteEnabled &&
                     state.toggle == e2e::StartCaption,
                 "it runs with the automatic backup off, at 12:00", seen);
  }
  HWND group = e2e::FindChild(program.form, "Button", e2e::AppTitle);
  // A missing group leaves both buttons null, so the single check below covers all three windows.
  HWND button1 = group ? e2e::FindChild(group, "Button", "立即备份") : nullptr;
  HWND button3 = group ? e2e::FindChild(group, "Button", "退出") : nullptr;
  if (!report.Check(button1 && button3, "its window and buttons are there")) return;

  const std::string log = workdir + "\\expdata.log";
  // The script appends to its log. A line from an earlier run would end the wait at once and spoil
  // the comparison with exactly one line.
  DeleteFileA(log.c_str());
  PostMessageA(button1, BM_CLICK, 0, 0);
  // Waiting for the line end, and not just for the file, keeps a half-written line from being
  // compared.
  e2e::WaitUntil("expdata.cmd's line in its log", [&] { return ReadAll(log).find('\n') != std::string::npos; });
  // cmd gives %CD% without a trailing backslash except at a drive root, which is the form
  // WithoutSlash makes. For C:\Site the log must hold "expdata C:\Site" and a line end.
  const std::string expected = "expdata " + WithoutSlash(workdir) + "\r\n";
  const std::string written = ReadAll(log);
  // The whole log is compared, so a run in another folder fails, and so does a second line that is
  // already there.
  report.Check(written == expected, "立即备份 runs the expdata.cmd of the working folder, in that folder",
               written.empty() ? "no run" : written);

  report.Check(program.Exit(button3), "退出 ends it");
}


}  // namespace package
