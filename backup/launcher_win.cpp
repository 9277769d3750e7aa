#include "backup/process_launcher_win.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace backup {

void ProcessLauncher::Start(const char* commandLine, ShowMode mode) {
  // The interpreter by its full path as the program; the command line is still the plain
  // "cmd.exe /c script", so the script is looked up in the working folder, then on the path.
  char systemDir[MAX_PATH];
  const UINT length = GetSystemDirectoryA(systemDir, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  std::string interpreter(systemDir, length);
  interpreter += "\\cmd.exe";

  // CreateProcessA may write into the command line.
  std::string line(commandLine, std::strlen(commandLine) + 1);

  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(mode);
  PROCESS_INFORMATION process;
  std::memset(&process, 0, sizeof process);

  // Environment and current directory inherited, no handles; failures are not reported.
  if (CreateProcessA(interpreter.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

}  // namespace backup
