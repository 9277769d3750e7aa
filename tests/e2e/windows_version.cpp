// windows_version OUT: writes to OUT the Windows version this process is told, as the program is
// told it, and the version the registry names in its two views, on one line:
//   MAJOR.MINOR.BUILD SERVICE_PACK_MAJOR|CSD_VERSION|CURRENT_VERSION_64|CURRENT_VERSION_32
// It carries the program's own manifest: from Windows 8.1 on, GetVersionEx answers by the versions
// the manifest names as supported, so only with the same manifest is its answer the program's.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string CurrentVersion(REGSAM view) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion", 0, KEY_QUERY_VALUE | view,
                    &key) != ERROR_SUCCESS) {
    return "(no key)";
  }
  char value[64] = "";
  DWORD size = sizeof value - 1, type = 0;
  const LONG status =
      RegQueryValueExA(key, "CurrentVersion", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return "(no value)";
  value[size < sizeof value ? size : sizeof value - 1] = '\0';
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: windows_version OUT\n");
    return 2;
  }
  OSVERSIONINFOEXA info = {};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) return 1;
  FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 1;
  std::fprintf(out, "%lu.%lu.%lu %u|%s|%s|%s\n", info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber,
               info.wServicePackMajor, info.szCSDVersion, CurrentVersion(KEY_WOW64_64KEY).c_str(),
               CurrentVersion(KEY_WOW64_32KEY).c_str());
  return std::fclose(out) == 0 ? 0 : 1;
}
