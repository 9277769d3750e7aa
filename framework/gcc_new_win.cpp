// MinGW builds of the program only (the custom action has its own). Allocation that ends the
// program when memory runs out, as the runtime's error paths in gcc_runtime_win.cpp do, instead
// of the runtime's operator new, which throws std::bad_alloc and so brings the whole exception
// machinery (the unwinder, the personality routine, the exception objects: about 30 KiB) into a
// program in which nothing throws or catches.

#include <cstdlib>
#include <new>

void* operator new(std::size_t size) {
  if (void* p = std::malloc(size ? size : 1)) return p;
  std::abort();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
