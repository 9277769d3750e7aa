// MinGW builds only. The C++ runtime's error paths, without what they would otherwise pull into
// the program: the demangler behind the verbose terminate handler and the string-carrying
// exception classes behind the library's length checks, about half the size of the program.
// The program never takes these paths; running out of memory still throws std::bad_alloc.

#include <bits/functexcept.h>

#include <cstdlib>
#include <new>
#include <string>

// The string members the program uses, made here so that the linker drops the unused ones
// instead of taking the runtime's whole prebuilt set.
template class std::basic_string<char>;

namespace std {

void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_length_error(const char*) { abort(); }
void __throw_logic_error(const char*) { abort(); }
void __throw_out_of_range_fmt(const char*, ...) { abort(); }

}  // namespace std

namespace __gnu_cxx {

void __verbose_terminate_handler() { abort(); }

}  // namespace __gnu_cxx
