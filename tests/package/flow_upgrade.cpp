// A lower version with a working folder that already holds the site's scripts, a time and the
// backup files' pattern, this version over it (refused with a bad time, then without one), a
// repair, the lower one again, the time taken off and given again, another pattern, and
// catch-up, wake and the pattern taken off.

#include "tests/package/package_flow.h"

#include <msi.h>

namespace package {

namespace {

// The first sentence of the package's downgrade refusal, as msiexec shows it.
const char kDowngradeMessage[] = "已经安装了更新版本的 Veldrane-数据备份。";
// The backup files as the first install is given them: on a share, with a variable the program
// expands in each user's environment.
const char kPattern[] = "\\\\server\\backup\\%COMPUTERNAME%-*.dmp";
// Given to the installed version: a folder with a space and Chinese characters, quoted.
const char kSpacedPattern[] = "D:\\站点 备份\\exp*.dmp";
// The shortcuts' arguments with AUTOTIME=02:30, CATCHUP=on, WAKE=on and BACKUPFILES: /wake
// after the time's switches, the pattern last.
const std::string kCatchUpWakeArguments = std::string("/auto 02:30 /catchup /wake /expect \"") + kPattern + "\"";

// The pattern the package keeps for the next installation, as the shortcuts have it.
void CheckBackupFiles(Report& report, const std::string& remembered, const std::string& when) {
  report.Check(RememberedValue("BackupFiles") == remembered, when + ": BackupFiles \"" + remembered + "\" remembered",
               "BackupFiles " + RememberedValue("BackupFiles"));
}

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

}  // namespace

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
                    "/i " + Quoted(args.prevMsi) + " /qn WORKDIR=" + Quoted(workdir) + " AUTOTIME=\" 2:30 \" CATCHUP=1 WAKE=On" +
                        " BACKUPFILES=" + Quoted(kPattern),
                    "install-previous.log")) {
    return;
  }
  std::string previousCode;
  CheckOneProduct(report, args.prevVersion, "after it", previousCode);
  report.Check(ReadAll(InstalledExe()) == ReadAll(args.prevExe), "its exe is in place");
  CheckAutoTime(report, kCatchUpWakeArguments, "02:30", "AUTOTIME=\" 2:30 \" CATCHUP=1 WAKE=On");
  report.Check(RememberedValue("CatchUp") == "on", "catch-up is remembered", "CatchUp " + RememberedValue("CatchUp"));
  report.Check(RememberedValue("Wake") == "on", "wake is remembered", "Wake " + RememberedValue("Wake"));
  CheckBackupFiles(report, kPattern, "the first install");
  report.Check(scripts.PlaceIn(InstallDir()), "the site's scripts also beside the program");
  CheckScripts(report, scripts, "by the install");

  // A bad time stops the upgrade before the old version is removed.
  const DWORD badTime = Msiexec(args, "/i " + Quoted(args.msi) + " /qn AUTOTIME=24:00", "upgrade-refused.log");
  report.Check(badTime == ERROR_INSTALL_FAILURE, "an upgrade with AUTOTIME=24:00 ends with 1603",
               Format("exit code %lu", badTime));
  std::string code;
  CheckOneProduct(report, args.prevVersion, "after the refused upgrade", code);
  report.Check(ReadAll(InstalledExe()) == ReadAll(args.prevExe), "the lower version's exe is still in place");
  CheckAutoTime(report, kCatchUpWakeArguments, "02:30", "after the refused upgrade");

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
  CheckShortcut(report, "Start-menu", MenuShortcuts(), kCatchUpWakeArguments, workdir, menu,
                "the working folder of the first install");
  CheckAutoTime(report, kCatchUpWakeArguments, "02:30",
                "the upgrade without AUTOTIME, CATCHUP, WAKE or BACKUPFILES keeps the time, catch-up, wake and the pattern");
  CheckBackupFiles(report, kPattern, "after the upgrade");
  CheckScripts(report, scripts, "by the upgrade");

  // Through /i: Wine's msiexec has no /f.
  CheckMsiexec(report, args, "silent repair", "/i " + Quoted(args.msi) + " REINSTALL=ALL REINSTALLMODE=amus /qn",
               "repair.log");
  CheckAutoTime(report, kCatchUpWakeArguments, "02:30", "the repair keeps the time, catch-up, wake and the pattern");
  CheckBackupFiles(report, kPattern, "after the repair");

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
  const std::string patternAlone = std::string("/expect \"") + kPattern + "\"";
  CheckAutoTime(report, patternAlone, "off", "AUTOTIME=off takes the time off, the pattern stays");
  report.Check(RememberedValue("CatchUp") == "on" && RememberedValue("Wake") == "on",
               "catch-up and wake stay remembered without a time",
               "CatchUp " + RememberedValue("CatchUp") + ", Wake " + RememberedValue("Wake"));
  CheckShortcut(report, "Start-menu", MenuShortcuts(), patternAlone, workdir, menu, "the working folder of the first install");
  CheckScripts(report, scripts, "by AUTOTIME=off");

  // A time again brings the remembered catch-up and wake back; CATCHUP=0 alone takes catch-up off,
  // WAKE=off alone wake.
  // Typed with a Chinese input method: full-width digits and colon.
  CheckMsiexec(report, args, "AUTOTIME=３：１５ to the installed version",
               "/i " + Quoted(args.msi) + " AUTOTIME=３：１５ /qn", "autotime-again.log");
  CheckAutoTime(report, "/auto 03:15 /catchup /wake " + patternAlone, "03:15",
                "AUTOTIME=３：１５ with catch-up, wake and the pattern remembered");
  // Another pattern, given alone to the installed version: in every shortcut, quoted whole.
  const std::string spaced = std::string("/expect \"") + kSpacedPattern + "\"";
  CheckMsiexec(report, args, "BACKUPFILES with a space to the installed version",
               "/i " + Quoted(args.msi) + " BACKUPFILES=" + Quoted(kSpacedPattern) + " /qn", "backupfiles-again.log");
  CheckAutoTime(report, "/auto 03:15 /catchup /wake " + spaced, "03:15", "BACKUPFILES alone replaces the pattern");
  CheckBackupFiles(report, kSpacedPattern, "BACKUPFILES with a space");
  CheckMsiexec(report, args, "CATCHUP=0 to the installed version", "/i " + Quoted(args.msi) + " CATCHUP=0 /qn",
               "catchup-off.log");
  CheckAutoTime(report, "/auto 03:15 /wake " + spaced, "03:15", "CATCHUP=0 takes catch-up off, the time, wake and the pattern stay");
  report.Check(RememberedValue("CatchUp") == "off", "catch-up is remembered off", "CatchUp " + RememberedValue("CatchUp"));
  CheckMsiexec(report, args, "WAKE=off to the installed version", "/i " + Quoted(args.msi) + " WAKE=off /qn", "wake-off.log");
  CheckAutoTime(report, "/auto 03:15 " + spaced, "03:15", "WAKE=off takes wake off, the time and the pattern stay");
  report.Check(RememberedValue("Wake") == "off", "wake is remembered off", "Wake " + RememberedValue("Wake"));
  CheckMsiexec(report, args, "BACKUPFILES=off to the installed version", "/i " + Quoted(args.msi) + " BACKUPFILES=off /qn",
               "backupfiles-off.log");
  CheckAutoTime(report, "/auto 03:15", "03:15", "BACKUPFILES=off takes the pattern off, the time stays");
  CheckBackupFiles(report, "off", "BACKUPFILES=off");
}

}  // namespace package
