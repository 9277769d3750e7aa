// package_driver FLOW key=value...: one flow of the installer package under Wine (default,
// workdir, upgrade, refused), run in the same Wine desktop as everything it starts; prints a line
// per check and "N passed, N failed". Keys: work (the flow's folder, for logs and screenshots),
// msi, exe, version (the package under test, the exe it holds, its version), icon, and for the
// upgrade prevmsi, prevexe, prevversion (a package of a lower version).
// package_driver open LINK: opens a shortcut as the shell does; the flows start it detached.

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <map>
#include <string>

#include "tests/package/package_flow.h"

namespace {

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
  package::Args args;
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
  package::Report report;
  if (args.flow == "default") {
    package::FlowDefault(report, args);
  } else if (args.flow == "workdir") {
    package::FlowWorkdir(report, args);
  } else if (args.flow == "upgrade") {
    package::FlowUpgrade(report, args);
  } else if (args.flow == "refused") {
    package::FlowRefused(report, args);
  } else {
    report.Check(false, "known flow", args.flow);
  }
  report.Summary();
  CoUninitialize();
  return report.Failed() == 0 ? 0 : 1;
}
