// MinGW builds only, linked into the program and into the installer's custom-action DLL. The C++
// runtime's error paths, without what they would otherwise pull in: the demangler behind the
// verbose terminate handler, the string-carrying exception classes behind the library's length
// checks, and (operator_new_win.cpp) the unwinder behind operator new's std::bad_alloc: most of
// the size of either. Neither takes these paths. Built without exceptions, so that no code
// carries unwind tables: an allocation larger than the library can ask for, and running out of
// memory, end the process (the description reader's catch of std::bad_alloc is for the native
// builds: tests, fuzzing). For the custom action that is the end of the installer's
// custom-action process: Windows Installer fails the action, and the installation ends with 1603
// before anything is changed.

#include <bits/functexcept.h>

#include <cstdlib>
#include <new>
#include <string>

// The string members used, made here so that the linker drops the unused ones instead of taking
// the runtime's whole prebuilt set.
template class std::basic_string<char>;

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
