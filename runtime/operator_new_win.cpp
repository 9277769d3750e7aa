// MinGW builds only, with gcc_runtime_win.cpp (why: there): an operator new that ends the process
// when memory runs out instead of throwing std::bad_alloc, which nothing built without exceptions
// could catch anyway. Its own file: beside the string instantiation, link-time optimisation loses
// track of one of that object's sections.

#include <cstdlib>
#include <new>

void* operator new(std::size_t size) {
  if (void* p = std::malloc(size ? size : 1)) return p;
  std::abort();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
