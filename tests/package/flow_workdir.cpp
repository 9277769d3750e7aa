// WORKDIR with a space and Chinese characters (and spaces around it, as a script may leave them),
// without Autostart and without a time; then an uninstall that leaves the folders it made and no
// longer needs.

#include "tests/package/package_flow.h"

#include <algorithm>

namespace package {

namespace {

bool IsFolder(const std::string& path) {
  // A missing path gives INVALID_FILE_ATTRIBUTES, whose bits are all set, the directory bit too,
  // so that value must be ruled out before the bit is tested. Exists would be true for a plain
  // file as well.
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

void FlowWorkdir(Report& report, const Args& args) {
  const std::string workdir = "C:\\Veldrane 站点脚本";
  // If the folder were already there, finding it after the install would not prove that the
  // installer made it.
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
  // menu is left empty unless exactly one copy is found, so the start further down depends on
  // menuOk.
  const bool menuOk = CheckShortcut(report, "Start-menu", MenuShortcuts(), "", workdir, menu);
  report.Check(RememberedValue("AutoTime") == "off", "no time is remembered", "AutoTime " + RememberedValue("AutoTime"));
  report.Check(StartupShortcuts().empty(), "no Startup shortcut without Autostart", Joined(StartupShortcuts()));
  const std::vector<std::string> codes = RelatedProducts();
  if (codes.size() == 1) CheckArpLocation(report, codes[0], "with a WORKDIR");

  // The scripts go in only now because the install makes their folder; they then keep it from
  // being empty when the uninstall runs.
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

}  // namespace package
