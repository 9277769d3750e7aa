// Copied as "cmd.exe" beside the program and into its working folder: if it is ever started in
// place of the system's interpreter, it leaves "cmd.exe.ran" beside itself, with its command line.

#include <windows.h>

#include <cstdio>
#include <cstring>

int main() {
  char path[MAX_PATH + 8] = "";
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 1;
  std::strcat(path, ".ran");
  FILE* marker = std::fopen(path, "ab");
  if (!marker) return 1;
  std::fprintf(marker, "%s\n", GetCommandLineA());
  std::fclose(marker);
  return 0;
}
