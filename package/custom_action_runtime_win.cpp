// MinGW builds of the custom action only. The DLL is built without exceptions, and the C++
// runtime's error paths end the process instead of throwing, so that neither the unwinder nor the
// exception classes come into it (most of its size otherwise). Out of memory in the installer's
// custom-action process is then the end of that process: Windows Installer fails the action, and
// the installation ends with 1603 before anything is changed.

#include <bits/functexcept.h>

#include <cstdlib>
#include <new>
#include <string>

// The string members the checks use, made here so that the linker drops the unused ones instead
// of taking the runtime's whole prebuilt set.
template class std::basic_string<char>;

void* operator new(std::size_t size) {
  if (void* p = std::malloc(size ? size : 1)) return p;
  std::abort();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace std {

void __throw_bad_alloc() { abort(); }
void __throw_bad_array_new_length() { abort(); }
void __throw_length_error(const char*) { abort(); }
void __throw_logic_error(const char*) { abort(); }
void __throw_out_of_range_fmt(const char*, ...) { abort(); }

}  // namespace std

namespace __gnu_cxx {

void __verbose_terminate_handler() { abort(); }

}  // namespace __gnu_cxx
