/* Moves the wall clock that a (32-bit) Wine process sees, never the machine's: preloaded into
 * every Wine command of a suite, it adds a whole number of seconds, read from the file named by
 * VELDRANE_CLOCK_OFFSET_FILE, to each reading of the real-time clock. Each reading looks at the
 * file (stat), so that every reading made after the file was replaced has the new offset, in
 * every process: a suite moves the clock while the program runs and has nothing to wait for
 * once it has replaced the file. No file, or no number in it, is an offset of 0. Monotonic
 * clocks (the timers' periods) are not touched. Debian's 32-bit Wine reads the clock through
 * glibc's time64 entry points; the plain ones are covered too.
 *
 * A move leaves a sleep under way alone, as a change of the clock does on Windows. Wine's Sleep
 * (NtDelayExecution, not alertable) measures its time on the wall clock: a reading for its end,
 * sched_yield, a reading for what is left, select() for that long, and after a signal that broke
 * it off a reading again. A move between those readings would stretch the sleep by the move (the
 * clock moved back four hours: a Sleep(20) of four hours, with no CPU time) or cut it short; a
 * loaded machine makes it likely, as its sched_yield really gives the processor away. So a
 * thread's reading that follows a sched_yield that followed its last reading, or follows such a
 * sleep broken off, with nothing between them, each step within a second, keeps that last
 * reading's offset; the thread's next reading takes the new one. Wine's threads yield only
 * there (and in Sleep(0), which reads no clock), so no other reading is held back. */
#define _GNU_SOURCE
#define _FILE_OFFSET_BITS 64
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/select.h>
#include <sys/stat.h>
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
typedef int (*sched_yield_fn)(void);
typedef int (*select_fn)(int, fd_set *, fd_set *, fd_set *, void *);

/* Per thread, so that no thread sees another's update half made: the file last read (which file
 * it was: device, inode, size, modification time) and its number; the offset of the thread's
 * last reading, and its last step of a sleep (with when it made it, on the monotonic clock). */
struct seen_file {
  int valid;
  dev_t dev;
  ino_t ino;
  off_t size;
  time_t mtime;
  long mtime_ns;
  int64_t value;
};
enum step { kOther, kReading, kKeepNext };
static __thread struct seen_file seen;
static __thread int64_t last_offset;
static __thread enum step last_step = kOther;
static __thread int64_t last_step_ns;

/* Between the steps of a sleep there are a few instructions; a loaded or throttled machine may
 * stop the thread between them for some milliseconds. */
static const int64_t kStepNs = 1000000000LL;

static clock_gettime64_fn real_clock_gettime64(void) {
  static clock_gettime64_fn fn;
  if (!fn) fn = (clock_gettime64_fn)dlsym(RTLD_NEXT, "__clock_gettime64");
  return fn;
}

static int64_t monotonic_ns(void) {
  clock_gettime64_fn real = real_clock_gettime64();
  struct shim_timespec64 now;
  if (!real || real(CLOCK_MONOTONIC, &now) != 0) return 0;
  return now.tv_sec * 1000000000LL + now.tv_nsec;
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

/* The file's number as it stands now; read again only when the file has changed. */
static int64_t file_offset(void) {
  static const char *path;
  static int looked;
  if (!looked) {
    path = getenv("VELDRANE_CLOCK_OFFSET_FILE");
    looked = 1;
  }
  struct stat st;
  if (!path || !*path || stat(path, &st) != 0) {
    seen.valid = 0;
    return 0;
  }
  if (seen.valid && seen.dev == st.st_dev && seen.ino == st.st_ino && seen.size == st.st_size &&
      seen.mtime == st.st_mtim.tv_sec && seen.mtime_ns == st.st_mtim.tv_nsec) {
    return seen.value;
  }
  int64_t value = 0;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char text[32];
    const ssize_t n = read(fd, text, sizeof text);
    close(fd);
    if (n > 0) value = parse(text, n);
  }
  seen.dev = st.st_dev;
  seen.ino = st.st_ino;
  seen.size = st.st_size;
  seen.mtime = st.st_mtim.tv_sec;
  seen.mtime_ns = st.st_mtim.tv_nsec;
  seen.value = value;
  seen.valid = 1;
  return value;
}

static void step(enum step made) {
  last_step = made;
  last_step_ns = monotonic_ns();
}

static int just_after(enum step made) { return last_step == made && monotonic_ns() - last_step_ns <= kStepNs; }

static int64_t offset_now(void) {
  const int saved = errno;
  if (!just_after(kKeepNext)) last_offset = file_offset();
  step(kReading);
  errno = saved;
  return last_offset;
}

int sched_yield(void) {
  static sched_yield_fn real;
  if (!real) real = (sched_yield_fn)dlsym(RTLD_NEXT, "sched_yield");
  const int after_reading = just_after(kReading);
  const int result = real ? real() : 0;
  step(after_reading ? kKeepNext : kOther);
  return result;
}

/* A sleep (no descriptors, only a time) that a signal broke off right after a reading: Wine
 * reads the clock again for what is left of it. */
static int sleep_select(const char *name, select_fn *real, int n, fd_set *r, fd_set *w, fd_set *e, void *timeout) {
  if (!*real) *real = (select_fn)dlsym(RTLD_NEXT, name);
  if (!*real) {
    errno = ENOSYS;
    return -1;
  }
  const int after_reading = just_after(kReading);
  const int result = (*real)(n, r, w, e, timeout);
  const int broken_off = result == -1 && errno == EINTR && n == 0 && !r && !w && !e && timeout;
  const int saved = errno;
  step(broken_off && after_reading ? kKeepNext : kOther);
  errno = saved;
  return result;
}

int __select64(int n, fd_set *r, fd_set *w, fd_set *e, void *timeout) {
  static select_fn real;
  return sleep_select("__select64", &real, n, r, w, e, timeout);
}

int select(int n, fd_set *r, fd_set *w, fd_set *e, struct timeval *timeout) {
  static select_fn real;
  return sleep_select("select", &real, n, r, w, e, timeout);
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
