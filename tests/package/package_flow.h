#pragma once

// What the package's flows share: the driver's arguments, and the checks of the files, msiexec,
// what Windows Installer registered, the shortcuts and the program started through one. Each
// flow lives in a file of its own (flow_*.cpp); main.cpp picks one by name.

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "tests/e2e/e2e.h"

namespace package {

using e2e::Format;
using e2e::ReadAll;
using e2e::Report;

struct Args {
  std::string flow, work, workUnix, msi, exe, version, icon, prevMsi, prevExe, prevVersion;
};

// ---------------------------------------------------------------------------------------------
// Files and folders

bool Exists(const std::string& path);
// Sorted by name.
std::vector<std::string> FolderEntries(const std::string& dir);
std::string Joined(const std::vector<std::string>& names);

// The 32-bit Program Files folder ("Program Files (x86)" on 64-bit Windows) and ours in it.
std::string InstallDir();
std::string VendorDir();
std::string InstalledExe();
std::string InstalledGuide();

// ---------------------------------------------------------------------------------------------
// The site's scripts: each run of expdata.cmd appends a line with the folder it ran in.

class SiteScripts {
 public:
  bool PlaceIn(const std::string& dir);
  // Every script as placed, byte for byte; the first difference otherwise.
  bool Unchanged(std::string& detail) const;

 private:
  std::map<std::string, std::string> files_;
};

void CheckScripts(Report& report, const SiteScripts& scripts, const std::string& when);

// ---------------------------------------------------------------------------------------------
// msiexec

// Started with a verbose log in the flow's folder; returns the process, or null.
HANDLE StartMsiexec(const Args& args, const std::string& arguments, const std::string& log);
// The whole exit code (a shell sees only its low 8 bits: 1603 as 67).
DWORD FinishMsiexec(HANDLE process);
DWORD Msiexec(const Args& args, const std::string& arguments, const std::string& log);
bool CheckMsiexec(Report& report, const Args& args, const std::string& what, const std::string& arguments,
                  const std::string& log);
std::string Quoted(const std::string& s);

// The message box that msiexec's basic UI shows with a text that contains `part`; its whole text
// in `shown`, waited for.
HWND InstallerMessage(const std::string& part, std::string& shown);
void CloseInstallerMessage(HWND box);

// ---------------------------------------------------------------------------------------------
// What Windows Installer has registered

std::vector<std::string> RelatedProducts();
std::string ProductInfo(const std::string& code, const char* property);
// A value of the Add/Remove Programs entry, in whichever registry view Windows Installer wrote it.
std::string UninstallValue(const std::string& code, const char* name);
// Where the package keeps the working folder for upgrades (and its other key paths).
bool OurRegistryKey();
// A value the package keeps for the next installation ("AutoTime", "WorkDir"); "<none>" if absent.
std::string RememberedValue(const char* name);

// The one installed product of the package's family, with its version; the code in `code`.
bool CheckOneProduct(Report& report, const std::string& version, const std::string& when, std::string& code);
// Add/Remove Programs names the install folder (not the working folder) and, as its help link,
// the operator guide installed there; Windows Installer's own record says the same.
bool CheckArpLocation(Report& report, const std::string& code, const std::string& when);

// ---------------------------------------------------------------------------------------------
// Shortcuts

std::vector<std::string> MenuShortcuts();
std::vector<std::string> StartupShortcuts();

// One copy, a normal shortcut to the installed exe with the arguments given, that starts in
// workdir. Its path in `path`.
bool CheckShortcut(Report& report, const char* which, const std::vector<std::string>& copies,
                   const std::string& arguments, const std::string& workdir, std::string& path,
                   const char* whichFolder = "the working folder");
// Both shortcuts' arguments, and the value kept for the next installation.
void CheckAutoTime(Report& report, const std::string& arguments, const std::string& remembered,
                   const std::string& when);

// ---------------------------------------------------------------------------------------------
// The program, started through a shortcut as the shell starts it

// Starts the program through the shortcut and checks its schedule: switched on at hour:minute,
// or (hour empty) off at 12:00 as every plain start; presses 立即备份 and checks that the
// expdata.cmd in workdir ran there; then ends the program with 退出.
void CheckStartThrough(Report& report, const char* which, const std::string& link, const std::string& workdir,
                       const std::string& hour = std::string(), const std::string& minute = std::string());

// ---------------------------------------------------------------------------------------------
// The flows, one file each

// Silent install with the defaults and a time, the program through its Startup shortcut, repair,
// uninstall.
void FlowDefault(Report& report, const Args& args);
// WORKDIR with a space and Chinese characters, without Autostart and without a time; then an
// uninstall that leaves the working folder.
void FlowWorkdir(Report& report, const Args& args);
// A lower version, this version over it, the lower one again refused, and the time taken off.
void FlowUpgrade(Report& report, const Args& args);
// Values that cannot work, each refused before anything is installed.
void FlowRefused(Report& report, const Args& args);

}  // namespace package
