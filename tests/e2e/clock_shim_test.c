/* The clock shim's rules, natively, in a 32-bit process that reads the clock through the same
 * glibc entry points as Wine (built with 64-bit time), the shim preloaded:
 *   clock_shim_test OFFSET_FILE
 * with VELDRANE_CLOCK_OFFSET_FILE naming the same file. Each step is what Wine's Sleep does: a
 * reading, sched_yield, a reading, select(); the offset file is replaced between them, as a suite
 * does from another process. Prints a line per check and "N passed, N failed". */
#define _GNU_SOURCE
#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/select.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

static const char *path;
static int passed, failed;

static void check(int ok, const char *what, long long got, long long wanted) {
  ++*(ok ? &passed : &failed);
  printf("%s  %s", ok ? "PASS" : "FAIL", what);
  if (!ok) printf("  [offset %lld, wanted %lld]", got, wanted);
  printf("\n");
}

/* The machine's clock, past the shim. */
static long long real_seconds(clockid_t clock) {
  struct {
    int64_t sec;
    int32_t nsec, pad;
  } t = {0, 0, 0};
  syscall(SYS_clock_gettime64, clock, &t);
  return t.sec;
}

/* The offset a reading through the shim shows, to the second. */
static long long reading(void) {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return (long long)t.tv_sec - real_seconds(CLOCK_REALTIME);
}

static int near(long long a, long long b) { return a >= b - 1 && a <= b + 1; }

/* Replaced as the driver replaces it: written aside, then moved over. */
static void set_offset(long long seconds) {
  char aside[4096];
  snprintf(aside, sizeof aside, "%s.new", path);
  FILE *f = fopen(aside, "w");
  fprintf(f, "%lld\n", seconds);
  fclose(f);
  rename(aside, path);
}

static void woken(int signal) { (void)signal; }

/* A sleep of a second, broken off by a signal after 20 ms; true if it was. */
static int sleep_broken_off(void) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = woken;
  sigaction(SIGALRM, &action, NULL);
  struct itimerval alarm = {{0, 0}, {0, 20000}};
  setitimer(ITIMER_REAL, &alarm, NULL);
  struct timeval second = {1, 0};
  const int result = select(0, NULL, NULL, NULL, &second);
  return result == -1 && errno == EINTR;
}

static void *other_thread(void *moved) {
  *(long long *)moved = reading();
  return NULL;
}

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  path = argv[1];
  unlink(path);

  long long seen = reading();
  check(near(seen, 0), "no file: the real clock", seen, 0);
  set_offset(14400);
  seen = reading();
  check(near(seen, 14400), "the reading after the file was replaced has its offset", seen, 14400);
  const long long monotonic = real_seconds(CLOCK_MONOTONIC);
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  check(near(t.tv_sec, monotonic), "the monotonic clock is not moved", t.tv_sec - monotonic, 0);

  /* A sleep's two readings with the clock moved between them: back four hours, on three days. */
  static const struct {
    const char *what;
    long long from, to;
  } moves[] = {
      {"moved back four hours", 14400, 0},
      {"moved on three days", 0, 3 * 86400},
      {"moved back a day", 86400, 0},
  };
  for (size_t i = 0; i < sizeof moves / sizeof moves[0]; ++i) {
    char line[160];
    set_offset(moves[i].from);
    const long long first = reading();
    set_offset(moves[i].to);
    sched_yield();
    const long long second = reading();
    snprintf(line, sizeof line, "%s during a sleep: its second reading keeps the first's offset", moves[i].what);
    check(near(first, moves[i].from) && near(second, first), line, second, moves[i].from);
    snprintf(line, sizeof line, "%s: the thread's next reading has the new offset", moves[i].what);
    seen = reading();
    check(near(seen, moves[i].to), line, seen, moves[i].to);
  }

  /* Broken off by a signal, the sleep reads the clock again for what is left. */
  set_offset(14400);
  reading();
  set_offset(0);
  sched_yield();
  const long long kept = reading();
  const int broken = sleep_broken_off();
  const long long again = reading();
  check(broken && near(kept, 14400) && near(again, 14400),
        "a sleep broken off by a signal: its reading for what is left keeps the offset", again, 14400);
  seen = reading();
  check(near(seen, 0), "after it, the next reading has the new offset", seen, 0);

  /* A yield with no reading just before it holds nothing back (Sleep(0) reads no clock). */
  set_offset(3600);
  reading();
  struct timeval short_sleep = {0, 1000};
  select(0, NULL, NULL, NULL, &short_sleep);
  set_offset(7200);
  sched_yield();
  seen = reading();
  check(near(seen, 7200), "a yield that did not follow a reading: the new offset", seen, 7200);

  /* Nor does one whose reading comes more than a second later. */
  reading();
  set_offset(0);
  sched_yield();
  const struct timespec beyond = {1, 200000000};
  nanosleep(&beyond, NULL);
  seen = reading();
  check(near(seen, 0), "a reading 1.2 s after the yield: the new offset", seen, 0);

  /* What one thread keeps is its own: another thread reads the new offset. */
  set_offset(14400);
  reading();
  set_offset(-3600);
  sched_yield();
  long long other = 0;
  pthread_t thread;
  pthread_create(&thread, NULL, other_thread, &other);
  pthread_join(thread, NULL);
  check(near(other, -3600), "another thread, meanwhile, reads the new offset", other, -3600);
  seen = reading();
  check(near(seen, 14400), "while this thread's reading after its yield keeps its own", seen, 14400);

  unlink(path);
  printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
