// Values that cannot work, each refused with 1603 and its reason in the log before anything is
// installed; then the same in msiexec's basic UI.

#include "tests/package/package_flow.h"

namespace package {

namespace {

// No product, files, shortcuts or registry values of ours.
void CheckNothingInstalled(Report& report, const std::string& when) {
  // The vendor folder itself must be absent, so even an empty folder left behind counts as
  // something installed.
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
  // Without a line end after the match, find gives npos and the huge count is cut at the end of
  // the log. With the match at 10 and the line end at 50, 40 characters are taken.
  return log.substr(at, log.find('\n', at) - at);
}

// A drive letter that this computer does not have.
std::string MissingDrive() {
  const DWORD drives = GetLogicalDrives();
  for (char letter = 'Q'; letter <= 'Y'; ++letter) {
    // Bit 0 of the mask is A, so Q is bit 16. If that bit is set, R with bit 17 is tried next, and
    // so on up to Y.
    if (!(drives & (1u << (letter - 'A')))) return std::string(1, letter);
  }
  return "?";
}

}  // namespace

void FlowRefused(Report& report, const Args& args) {
  const std::string unmade = "C:\\VeldraneRefused";
  const std::string drive = MissingDrive();
  // 3 + 241 = 244 characters, one more than the 243 the message allows.
  const std::string tooLong = "C:\\" + std::string(241, 'x');
  // 3 + 257 = 260 characters, one more than the 259 the message allows.
  const std::string longPattern = "D:\\" + std::string(257, 'x');
  struct Refusal {
    const char* what;
    // Goes onto the command line as it stands, so a value that needs quotes carries them here.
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
      {"a WAKE that is not on or off", "AUTOTIME=02:30 WAKE=yes", "WAKE 的值“yes”不是有效的值"},
      {"WAKE without a time", "AUTOTIME=off WAKE=1", "WAKE 的值“1”只能和定时一起使用"},
      {"a WORKDIR on a drive that does not exist", "WORKDIR=" + drive + ":\\nosuchdrive",
       "WORKDIR 的值“" + drive + ":\\nosuchdrive”在 " + drive + ": 盘上，这台计算机上没有这个盘"},
      {"a WORKDIR with characters Windows forbids", "WORKDIR=\"C:\\bad|name?*\"",
       "WORKDIR 的值“C:\\bad|name?*”里有 Windows 文件夹名中不允许的字符"},
      {"a WORKDIR too long for the scripts' paths", "WORKDIR=" + tooLong,
       "WORKDIR 的值“" + tooLong.substr(0, 60) + "…”太长：最多只能有 243 个字符"},
      {"a relative BACKUPFILES", "BACKUPFILES=backup\\exp*.dmp", "BACKUPFILES 的值“backup\\exp*.dmp”不是完整路径"},
      {"a BACKUPFILES with a wildcard in a folder", "BACKUPFILES=D:\\back*\\exp.dmp",
       "BACKUPFILES 的值“D:\\back*\\exp.dmp”的文件夹部分里有 * 或 ?"},
      {"a BACKUPFILES with characters Windows forbids", "BACKUPFILES=\"D:\\backup\\exp|<>.dmp\"",
       "BACKUPFILES 的值“D:\\backup\\exp|<>.dmp”里有 Windows 文件名中不允许的字符"},
      {"a BACKUPFILES too long for Windows", "BACKUPFILES=" + longPattern,
       "BACKUPFILES 的值“" + longPattern.substr(0, 60) + "…”太长：最多只能有 259 个字符"},
  };
  int n = 0;
  for (const Refusal& refusal : refusals) {
    // Counts from 1 in table order, so the first row writes refused-1.log. With a log for each
    // row, the message of one refusal cannot satisfy the check of another.
    const std::string log = Format("refused-%d.log", ++n);
    const DWORD code = Msiexec(args, "/i " + Quoted(args.msi) + " /qn " + refusal.properties, log);
    const std::string written = ReadAll(args.work + "\\" + log);
    // 1603 is the installer's general failure code, so the exit code alone would not prove that
    // this value was the cause; the log has to name it.
    report.Check(code == ERROR_INSTALL_FAILURE && written.find(refusal.logged) != std::string::npos,
                 Format("%s (%s) ends with 1603 and the log says why", refusal.what, refusal.properties.c_str()),
                 Format("exit code %lu; %s", code, CheckLine(written).c_str()));
    // Checked inside the loop, because the next row relies on starting without an installed
    // product.
    CheckNothingInstalled(report, "after it");
  }
  // CheckNothingInstalled looks at the vendor folder and not at this one, so it needs a check of
  // its own.
  report.Check(!Exists(unmade), "the WORKDIR given beside a refused time is not made", unmade);

  // Both values wrong, with the basic UI: one message names both.
  HANDLE msiexec = StartMsiexec(args, "/i " + Quoted(args.msi) + " /qb AUTOTIME=25:00 WORKDIR=\\\\server\\share",
                                "refused-basic-ui.log");
  // Msiexec is started separately here and finished below, because its message has to be read and
  // closed while it is still running.
  std::string shown;
  // The box is looked up by the AUTOTIME sentence; the WORKDIR sentence is then searched in the
  // text handed back, which proves that both stand in the same message.
  HWND box = InstallerMessage("AUTOTIME 的值“25:00”不是有效的时间", shown);
  report.Check(box != nullptr && shown.find("WORKDIR 的值“\\\\server\\share”是网络路径") != std::string::npos &&
                   shown.find("安装已取消，没有做任何更改。") != std::string::npos,
               "the basic UI shows why, for both values", shown);
  // The screenshot goes into the work folder, beside the logs.
  e2e::Setup shots;
  shots.workUnix = args.workUnix;
  shots.workWin = args.work;
  shots.shotsUnix = args.workUnix;
  // Has to come before the box is closed, and is left out if no box appeared.
  if (box) e2e::Screenshot(shots, "refused-basic-ui");
  // Msiexec waits for an answer to its message, so the box is closed before the exit code is
  // collected.
  CloseInstallerMessage(box);
  const DWORD refused = FinishMsiexec(msiexec);
  report.Check(refused == ERROR_INSTALL_FAILURE, "and msiexec ends with 1603", Format("exit code %lu", refused));
  CheckNothingInstalled(report, "after it");
}

}  // namespace package
