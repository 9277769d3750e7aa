// The days suite's holder of the daily run's machine-wide object, as another session's run that
// never ends would hold it: makes the named object and keeps it until the file named on its
// command line exists.

#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  HANDLE held = CreateEventA(nullptr, TRUE, FALSE, "Global\\Veldrane.VeldraneBackup.DailyRun");
  if (!held) return 1;
  while (GetFileAttributesA(argv[1]) == INVALID_FILE_ATTRIBUTES) Sleep(200);
  CloseHandle(held);
  return 0;
}
