// MinGW builds of the program only (not the custom action's DLL): the program's entry, in place
// of the toolchain's start-up objects (linked with -nostartfiles, cmake/win32_program.cmake).
// Theirs also carries what this program never uses: the run-time relocation of imported data
// (the link refuses any: --disable-auto-import), the thread-local storage directory and its
// callbacks (the program has no thread-local data), main's copies of the arguments and the
// environment, the math error hooks, an exception filter that only forwards to signal handlers
// (none is set) and the registration of unwind tables (nothing throws), with their imports:
// about 9 KiB. What the program relies on is done here as they did it, in the same order.
// Not optimised at link time: it is the code before the program's.

#include <windows.h>

#include <cstdlib>

extern "C" {
// The C runtime's kind of program (msvcrt): its last-resort messages (abort's) go to a message
// box, not to a console the program does not have.
void __cdecl __set_app_type(int);
// The static objects' constructors, in the toolchain's order (libmingw32); each destructor is
// registered with atexit as its object is made.
void __main();
extern IMAGE_DOS_HEADER __ImageBase;
}

// The C runtime functions the program calls, named here for the linker (a name only: no code,
// no data). Calls the compiler makes on its own (malloc, memmove, strcpy...) are not in the
// link-time objects' symbol tables, so the linker first meets them after link-time optimisation;
// GNU ld 2.40 then drops the import stub of some of them as unused and crashes building the
// relocations (a segmentation fault while linking). Named in an ordinary object, each is found
// in the first pass, as the toolchain's start-up objects used to find most of them. A C runtime
// function the program starts to call goes here (and in tests/exe/imports.txt): exe_imports fails
// on one that is imported but not named here.
__asm__(
    ".globl _abort\n"
    ".globl _free\n"
    ".globl _malloc\n"
    ".globl _memchr\n"
    ".globl _memcmp\n"
    ".globl _memmove\n"
    ".globl _strcpy\n"
    ".globl _strlen\n");

namespace {

const int kGuiApp = 2;

// The command line after the program's name, found as the toolchain's start-up finds it: a
// quoted name ends at its closing quote, an unquoted one at the first blank, then blanks are
// skipped. The bytes are plain (signed) chars as there, so a byte of 0x80 or more counts as a
// blank.
LPSTR ArgumentsOf(LPSTR line) {
  bool quoted = false;
  while (*line > ' ' || (*line && quoted)) {
    if (*line == '"') quoted = !quoted;
    ++line;
  }
  while (*line && *line <= ' ') ++line;
  return line;
}

}  // namespace

// What the compiler registers each static object's destructor with: the C runtime's table of
// the program, run by exit (defined as the toolchain's start-up defined it).
extern "C" int __cdecl atexit(void(__cdecl* function)()) {
  return _onexit(reinterpret_cast<_onexit_t>(function)) ? 0 : -1;
}

// The loader calls it on a stack aligned to 4 bytes only, all that the program's code expects
// (-mpreferred-stack-boundary=2, cmake/win32_program.cmake).
extern "C" __attribute__((noreturn)) void WinMainCRTStartup() {
  __set_app_type(kGuiApp);
  // The x87 unit as the toolchain's start-up left it (fninit: every exception masked).
  __asm__ __volatile__("fninit");
  STARTUPINFOA startup;
  GetStartupInfoA(&startup);
  const int show = startup.dwFlags & STARTF_USESHOWWINDOW ? startup.wShowWindow : SW_SHOWDEFAULT;
  const LPSTR arguments = ArgumentsOf(GetCommandLineA());
  __main();
  // exit, not ExitProcess: the C runtime runs the static objects' destructors first.
  std::exit(WinMain(reinterpret_cast<HINSTANCE>(&__ImageBase), nullptr, arguments, show));
}
