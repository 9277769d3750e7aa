// MinGW builds only. The C++ runtime's error paths, without what they would otherwise pull into
// the program: the demangler behind the verbose terminate handler and the string-carrying
// exception classes behind the library's length checks, about half the size of the program.
// The program never takes these paths. Built without exceptions, so that no code of the program
// carries unwind tables: an allocation larger than the library can ask for ends the program as
// the length checks do, and running out of memory ends it as an exception nothing catches would
// (the description reader's catch of std::bad_alloc is for the native builds: tests, fuzzing).

#include <bits/functexcept.h>

#include <cstdlib>
#include <new>
#include <string>

// The string members the program uses, made here so that the linker drops the unused ones
// instead of taking the runtime's whole prebuilt set.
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
