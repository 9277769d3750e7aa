// The file look against a large folder and one that does not answer, with a window's message
// timer ticking on the thread that asked: how long a look takes on the system's thread pool, and
// whether the ticks come on time meanwhile (scripts/bench-file-look.sh makes the folders).
//   bench_file_look.exe large FOLDER\PATTERN RUNS
//     RUNS looks on the pool, each timed from its start to its answer's message, with the largest
//     gap between two ticks of a 20 ms timer during each; the same look once on the window's own
//     thread, which is how long the window would stand still without the pool.
//   bench_file_look.exe hang FOLDER\PATTERN SECONDS RELEASE OTHER  (OTHER: a folder with its last backslash)
//     a look into a folder that does not answer: the ticks for SECONDS while it hangs, a second
//     look asked meanwhile, the look given up while it still hangs; then RELEASE is made (the
//     folder answers from then on) and a look into OTHER is asked and answered.
// One line per figure on standard output.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/file_look_win.h"

namespace {

const UINT kLookEnded = WM_APP + 1;
const UINT_PTR kTick = 1;
const UINT kTickMs = 20;

double Ms(LONGLONG from, LONGLONG to) {
  static LARGE_INTEGER frequency = {};
  if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
  return (to - from) * 1000.0 / frequency.QuadPart;
}

LONGLONG Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// The window's thread: its messages, the ticks among them, until done() or the time is up.
struct Loop {
  HWND window = nullptr;
  LONGLONG lastTick = 0;
  double largestGap = 0;
  int ticks = 0;

  Loop() {
    window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    SetTimer(window, kTick, kTickMs, nullptr);
  }
  ~Loop() { DestroyWindow(window); }

  // Runs until a look's message came (true) or seconds passed.
  template <class Done>
  bool Run(double seconds, Done done) {
    const LONGLONG start = Now();
    lastTick = start;
    largestGap = 0;
    ticks = 0;
    for (;;) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_TIMER && msg.hwnd == window) {
          const LONGLONG now = Now();
          largestGap = std::max(largestGap, Ms(lastTick, now));
          lastTick = now;
          ++ticks;
        } else if (msg.message == kLookEnded && msg.hwnd == window && done()) {
          return true;
        } else {
          DispatchMessageA(&msg);
        }
      }
      if (Ms(start, Now()) >= seconds * 1000) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, kTickMs, QS_ALLINPUT);
    }
  }
};

std::string Folder(const char* pattern) {
  const std::string path = pattern;
  return path.substr(0, path.rfind('\\') + 1);
}
std::string Name(const char* pattern) {
  const std::string path = pattern;
  return path.substr(path.rfind('\\') + 1);
}

int Large(const char* pattern, int runs) {
  Loop loop;
  const std::string folder = Folder(pattern), name = Name(pattern);
  // Without a look: the ticks' own largest gap.
  loop.Run(2.0, [] { return false; });
  std::printf("ticks alone: %d in 2 s, largest gap %.1f ms (timer %u ms)\n", loop.ticks, loop.largestGap, kTickMs);
  std::vector<double> times, gaps;
  fw::FileLookAnswer answer;
  for (int i = 0; i < runs; ++i) {
    fw::TFileLook look;
    const LONGLONG start = Now();
    if (!look.Start(loop.window, kLookEnded, folder, name, 1024, true)) return 2;
    if (!loop.Run(600, [&] { return look.Take(answer); })) return 3;
    times.push_back(Ms(start, Now()));
    gaps.push_back(loop.largestGap);
    std::printf("look %d on the pool: %.0f ms, %u files, error %u; %d ticks meanwhile, largest gap %.1f ms\n", i + 1,
                times.back(), answer.files.count, answer.files.windowsError, loop.ticks, loop.largestGap);
  }
  std::sort(times.begin(), times.end());
  std::sort(gaps.begin(), gaps.end());
  std::printf("look on the pool: median %.0f ms (%.0f-%.0f); largest tick gap meanwhile: median %.1f ms, worst %.1f ms\n",
              times[times.size() / 2], times.front(), times.back(), gaps[gaps.size() / 2], gaps.back());
  const LONGLONG start = Now();
  const base::NewestFiles files = fw::LookForFiles(folder, name, 1024);
  std::printf("the same look on the window's thread: %.0f ms (%u files): the window would stand still that long\n",
              Ms(start, Now()), files.count);
  return 0;
}

int Hang(const char* pattern, double seconds, const char* release, const char* other) {
  Loop loop;
  fw::FileLookAnswer answer;
  std::unique_ptr<fw::TFileLook> look(new fw::TFileLook);
  const LONGLONG start = Now();
  if (!look->Start(loop.window, kLookEnded, Folder(pattern), Name(pattern), 1024, true)) return 2;
  const bool answered = loop.Run(seconds, [&] { return look->Take(answer); });
  std::printf("a folder that does not answer: %s after %.1f s; %d ticks meanwhile (%.0f expected), largest gap %.1f ms\n",
              answered ? "answered" : "still no answer", Ms(start, Now()) / 1000, loop.ticks, seconds * 1000 / kTickMs,
              loop.largestGap);
  const bool refused = !look->Start(loop.window, kLookEnded, Folder(other), "*", 1024, true);
  std::printf("a second look asked meanwhile: %s (error %lu); the first still going: %s\n", refused ? "refused" : "started",
              GetLastError(), look->Going() ? "yes" : "no");
  look.reset();  // given up while it still waits on the folder
  std::printf("the look given up while it waits\n");
  CloseHandle(CreateFileA(release, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  fw::TFileLook next;
  const LONGLONG nextStart = Now();
  if (!next.Start(loop.window, kLookEnded, other, "*", 0, false)) return 3;
  const bool nextAnswered = loop.Run(60, [&] { return next.Take(answer); });
  std::printf("then a look into another folder: %s in %.0f ms, %u files, largest tick gap %.1f ms\n",
              nextAnswered ? "answered" : "no answer", Ms(nextStart, Now()), answer.files.count, loop.largestGap);
  return nextAnswered ? 0 : 4;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  if (argc == 4 && std::string(argv[1]) == "large") return Large(argv[2], std::atoi(argv[3]));
  if (argc == 6 && std::string(argv[1]) == "hang") return Hang(argv[2], std::atof(argv[3]), argv[4], argv[5]);
  std::fprintf(stderr, "usage: bench_file_look large FOLDER\\PATTERN RUNS | hang FOLDER\\PATTERN SECONDS RELEASE OTHER\\\n");
  return 1;
}
