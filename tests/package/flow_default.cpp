// Silent install with the defaults and a time, the program through its Startup shortcut, repair,
// uninstall.

#include "tests/package/package_flow.h"

#include <msi.h>

namespace package {

namespace {

// Takes one machine through install, repair and uninstall, and after each step compares what is on
// disk, in the registry and in the shortcuts with the expected state. The order matters: the
// product code, the guide's text and the Startup shortcut's path are collected after the install
// and used again by the later checks. The site's scripts are placed after the install and must
// outlive both the repair and the uninstall. A failed install or a missing Startup shortcut ends
// the flow early.
const char kProductName[] = "Veldrane-数据备份";
// The program's refusal of an impossible time, quoted by the guide (UTF-8, as the guide is).
const char kGuideQuote[] = u8"请输入有效的时间：时 00-23，分 00-59。";
const char kUtf8Bom[] = "\xEF\xBB\xBF";
// The shortcuts' arguments with AUTOTIME=02:30.
const char kAutoArguments[] = "/auto 02:30";

std::string UninstallDisplayName(const std::string& code) { return UninstallValue(code, "DisplayName"); }

// The event source's registration: "EventMessageFile|TypesSupported", "<none>" if the key is absent.
const char kEventSourceKey[] = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\VeldraneBackup";
// Puts both values and their registry types into one string, so a single comparison covers path,
// mask and types. A missing value leaves its own text in place of the number.
std::string EventSource() {
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEventSourceKey, 0, KEY_READ, &h) != ERROR_SUCCESS) return "<none>";
  char file[512] = "";
  // One byte less than the zero-filled buffer, because a registry string may be stored without its
  // terminator; the last byte stays zero for the %s below.
  DWORD size = sizeof file - 1;
  DWORD type = 0;
  std::string text;
  text = RegQueryValueExA(h, "EventMessageFile", nullptr, &type, reinterpret_cast<BYTE*>(file), &size) == ERROR_SUCCESS
             ? Format("%s (type %lu)", file, type)
             : std::string("no EventMessageFile");
  DWORD types = 0;
  // The size is both input and output: after the first query it holds the string's length, so it
  // must be set again to the DWORD's four bytes.
  size = sizeof types;
  text += RegQueryValueExA(h, "TypesSupported", nullptr, &type, reinterpret_cast<BYTE*>(&types), &size) == ERROR_SUCCESS
              ? Format("|%lu (type %lu)", types, type)
              : std::string("|no TypesSupported");
  RegCloseKey(h);
  return text;
}

}  // namespace

void FlowDefault(Report& report, const Args& args) {
  if (!CheckMsiexec(report, args, "silent install with AUTOTIME=02:30", "/i " + Quoted(args.msi) + " /qn AUTOTIME=02:30",
                    "install.log")) {
    return;
  }

  // The second condition matters because two empty strings would also compare equal.
  report.Check(ReadAll(InstalledExe()) == ReadAll(args.exe) && !ReadAll(args.exe).empty(),
               "the exe is installed in the 32-bit Program Files folder", InstalledExe());
  const std::string guide = ReadAll(InstalledGuide());
  // An empty guide fails the check without throwing, since position 0 is valid even in an empty
  // string.
  report.Check(guide.compare(0, 3, kUtf8Bom) == 0 && guide.find(kGuideQuote) != std::string::npos,
               "the operator guide is beside it (UTF-8, quoting the program's messages)",
               Format("%s, %d bytes", InstalledGuide().c_str(), static_cast<int>(guide.size())));

  std::string code;
  CheckOneProduct(report, args.version, "after the install", code);
  // The property is used as a path, so the icon is compared by content, not by name.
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
  // The start further down goes through this path, so nothing after it makes sense without the
  // shortcut.
  if (!CheckShortcut(report, "Startup", StartupShortcuts(), kAutoArguments, InstallDir(), startup)) return;
  report.Note("shortcuts in " + menu + " and " + startup);
  report.Check(RememberedValue("AutoTime") == "02:30", "the time is remembered for the next installation",
               "AutoTime " + RememberedValue("AutoTime"));
  // Type 1 is REG_SZ and type 4 is REG_DWORD; 7 is the sum of error 1, warning 2 and information
  // 4.
  report.Check(EventSource() == InstalledExe() + " (type 1)|7 (type 4)",
               "the event source VeldraneBackup is registered: EventMessageFile names the installed exe, "
               "TypesSupported 7 as a number",
               EventSource());

  // The site puts its scripts beside the program, the default working folder.
  SiteScripts scripts;
  report.Check(scripts.PlaceIn(InstallDir()), "the site's scripts placed in the install folder");
  CheckStartThrough(report, "Startup", startup, InstallDir(), "02", "30");

  // Gives the repair something to restore; the text read after the install is the reference.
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
  // The code kept from the install is still needed here, to ask about a product that should be
  // unknown by now.
  report.Check(RelatedProducts().empty() && UninstallDisplayName(code) == "<none>" &&
                   MsiQueryProductStateA(code.c_str()) == INSTALLSTATE_UNKNOWN && !OurRegistryKey(),
               "nothing registered, no Add/Remove Programs entry, no registry key of ours");
  report.Check(EventSource() == "<none>", "the event source's key is gone", EventSource());
  CheckScripts(report, scripts, "by the uninstall");
  const std::vector<std::string> left = FolderEntries(InstallDir());
  // Vector equality covers count and order, so one extra, missing or differently placed name fails
  // the check.
  report.Check(left == std::vector<std::string>{"autoexpdata.cmd", "expdata.cmd", "expdata.log"},
               "the install folder stays with the site's files only", Joined(left));
}

}  // namespace package
