/* Moves the wall clock that a (32-bit) Wine process sees, never the machine's: preloaded into
 * every Wine command of a suite, it adds a whole number of seconds, read from the file named by
 * VELDRANE_CLOCK_OFFSET_FILE, to each reading of the real-time clock. The file is read again at
 * most every 100 ms of the monotonic clock, so a suite can move the clock while the program runs.
 * No file, or no number in it, is an offset of 0. Monotonic clocks (the timers' periods) are not
 * touched. Debian's 32-bit Wine reads the clock through glibc's time64 entry points; the plain
 * ones are covered too. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

/* glibc's time64 forms on i386: the seconds first, 64 bits, in both. */
struct shim_timespec64 {
  int64_t tv_sec;
  int32_t tv_nsec;
  int32_t pad;
};
struct shim_timeval64 {
  int64_t tv_sec;
  int64_t tv_usec;
};

typedef int (*clock_gettime64_fn)(clockid_t, struct shim_timespec64 *);
typedef int (*gettimeofday64_fn)(struct shim_timeval64 *, void *);
typedef int (*clock_gettime_fn)(clockid_t, struct timespec *);
typedef int (*gettimeofday_fn)(struct timeval *, void *);

static int64_t offset_seconds;
static int64_t next_read_ns = -1;

static clock_gettime64_fn real_clock_gettime64(void) {
  static clock_gettime64_fn fn;
  if (!fn) fn = (clock_gettime64_fn)dlsym(RTLD_NEXT, "__clock_gettime64");
  return fn;
}

static int64_t parse(const char *text, ssize_t length) {
  int64_t value = 0;
  int negative = 0, digits = 0;
  ssize_t i = 0;
  while (i < length && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < length && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  for (; i < length && text[i] >= '0' && text[i] <= '9' && digits < 18; ++i, ++digits) {
    value = value * 10 + (text[i] - '0');
  }
  return digits ? (negative ? -value : value) : 0;
}

static int64_t offset_now(void) {
  clock_gettime64_fn real = real_clock_gettime64();
  struct shim_timespec64 mono;
  if (!real || real(CLOCK_MONOTONIC, &mono) != 0) return 0;
  const int64_t now_ns = mono.tv_sec * 1000000000LL + mono.tv_nsec;
  if (now_ns >= __atomic_load_n(&next_read_ns, __ATOMIC_RELAXED)) {
    __atomic_store_n(&next_read_ns, now_ns + 100000000LL, __ATOMIC_RELAXED);
    int64_t value = 0;
    const char *path = getenv("VELDRANE_CLOCK_OFFSET_FILE");
    if (path && *path) {
      const int fd = open(path, O_RDONLY | O_CLOEXEC);
      if (fd >= 0) {
        char text[32];
        const ssize_t n = read(fd, text, sizeof text);
        close(fd);
        if (n > 0) value = parse(text, n);
      }
    }
    __atomic_store_n(&offset_seconds, value, __ATOMIC_RELAXED);
  }
  return __atomic_load_n(&offset_seconds, __ATOMIC_RELAXED);
}

static int is_wall(clockid_t clock) { return clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE; }

int __clock_gettime64(clockid_t clock, struct shim_timespec64 *tp) {
  clock_gettime64_fn real = real_clock_gettime64();
  if (!real) return -1;
  const int result = real(clock, tp);
  if (result == 0 && tp && is_wall(clock)) tp->tv_sec += offset_now();
  return result;
}

int __gettimeofday64(struct shim_timeval64 *tv, void *tz) {
  static gettimeofday64_fn real;
  if (!real) real = (gettimeofday64_fn)dlsym(RTLD_NEXT, "__gettimeofday64");
  if (!real) return -1;
  const int result = real(tv, tz);
  if (result == 0 && tv) tv->tv_sec += offset_now();
  return result;
}

int clock_gettime(clockid_t clock, struct timespec *tp) {
  static clock_gettime_fn real;
  if (!real) real = (clock_gettime_fn)dlsym(RTLD_NEXT, "clock_gettime");
  if (!real) return -1;
  const int result = real(clock, tp);
  if (result == 0 && is_wall(clock)) tp->tv_sec += (time_t)offset_now();
  return result;
}

int gettimeofday(struct timeval *tv, void *tz) {
  static gettimeofday_fn real;
  if (!real) real = (gettimeofday_fn)dlsym(RTLD_NEXT, "gettimeofday");
  if (!real) return -1;
  const int result = real(tv, tz);
  if (result == 0) tv->tv_sec += (time_t)offset_now();
  return result;
}

int64_t __time64(int64_t *out) {
  struct shim_timespec64 now;
  if (__clock_gettime64(CLOCK_REALTIME, &now) != 0) return -1;
  if (out) *out = now.tv_sec;
  return now.tv_sec;
}

time_t time(time_t *out) {
  const time_t now = (time_t)__time64(NULL);
  if (out) *out = now;
  return now;
}
