// MinGW builds of the custom action only. The DLL is built without exceptions, and with the
// runtime's error paths of framework/gcc_runtime_win.cpp, which end the process instead of
// throwing; so does running out of memory here, so that neither the unwinder nor the exception
// classes come into it (most of its size otherwise). Out of memory in the installer's
// custom-action process is then the end of that process: Windows Installer fails the action, and
// the installation ends with 1603 before anything is changed.

#include <cstdlib>
#include <new>

void* operator new(std::size_t size) {
  if (void* p = std::malloc(size ? size : 1)) return p;
  std::abort();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
