// MinGW builds of the program (and of the Win32 test of this file) only: the 64-bit divisions
// 32-bit code calls, each through libgcc's one unsigned division with remainder (__udivmoddi4,
// which divides by zero as the processor does). libgcc has a whole copy of that division in each
// of the others: 1.5 KiB in the program for what these do in a few instructions around it. An
// ordinary object, not a link-time one: the compiler makes these calls after link-time
// optimisation, and the linker must find them here first.

extern "C" {

unsigned long long __udivmoddi4(unsigned long long n, unsigned long long d, unsigned long long* remainder);

unsigned long long __udivdi3(unsigned long long n, unsigned long long d) { return __udivmoddi4(n, d, nullptr); }

unsigned long long __umoddi3(unsigned long long n, unsigned long long d) {
  unsigned long long remainder;
  __udivmoddi4(n, d, &remainder);
  return remainder;
}

// Truncated towards zero; the remainder takes the dividend's sign (as C++'s / and %).
long long __divmoddi4(long long n, long long d, long long* remainder) {
  const bool negativeN = n < 0;
  const bool negativeD = d < 0;
  const unsigned long long un = negativeN ? 0 - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  const unsigned long long ud = negativeD ? 0 - static_cast<unsigned long long>(d) : static_cast<unsigned long long>(d);
  unsigned long long ur;
  const unsigned long long q = __udivmoddi4(un, ud, &ur);
  if (remainder) *remainder = static_cast<long long>(negativeN ? 0 - ur : ur);
  return static_cast<long long>(negativeN != negativeD ? 0 - q : q);
}

long long __divdi3(long long n, long long d) { return __divmoddi4(n, d, nullptr); }

long long __moddi3(long long n, long long d) {
  long long remainder;
  __divmoddi4(n, d, &remainder);
  return remainder;
}

}  // extern "C"
