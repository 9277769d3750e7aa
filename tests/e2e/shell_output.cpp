/*
 * Reads back the traces the program leaves (logged events, registry values, tooltips) and moves
 * the clock it runs under. WineLog parses its file afresh at each call, so an event's index stays
 * valid as long as the log only grows. The clock functions share clockOffset, the last offset set
 * here: MoveClockTo computes from it, so a change of the offset file by other means would put it
 * wrong. Most waits poll until a condition holds or the timeout passes.
 */
#include "tests/e2e/shell_output.h"

#include <cstdlib>
#include <cstring>

namespace e2e {

// An event 7 of type 4 with the strings a and b reads "7 type 4: [a] [b]".
std::string EventText(const LoggedEvent& e) {
  std::string text = Format("%u type %u:", e.id, e.type);
  for (const std::string& s : e.strings) text += " [" + s + "]";
  return text;
}

// A call line opens an event, and the string lines after it fill that event until it has as many
// as the call announced. Further strings, or strings before the first call, are ignored.
std::vector<LoggedEvent> WineLog::Events() const {
    std::vector<LoggedEvent> events;
    const std::string text = ReadAll(path_);
    size_t at = 0;
    // Points into the vector, whose push_back may move the elements; it is therefore set anew
    // right after each one.
    LoggedEvent* open = nullptr;
    size_t expected = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) break;  // a line still being written
      const std::string line = text.substr(at, end - at);
      at = end + 1;
      const size_t call = line.find("ReportEventW (");
      if (call != std::string::npos) {
        // (handle,type,category,id,sid,count,...)
        std::vector<std::string> fields;
        size_t p = call + std::strlen("ReportEventW (");
        // Each field needs the comma behind it, so a call line with fewer than six such fields is
        // skipped.
        while (fields.size() < 6) {
          const size_t comma = line.find(',', p);
          if (comma == std::string::npos) break;
          fields.push_back(line.substr(p, comma - p));
          p = comma + 1;
        }
        if (fields.size() < 6) continue;
        LoggedEvent e;
        // The numbers are read as hexadecimal, with or without 0x: "10" means 16.
        e.type = static_cast<unsigned>(strtoul(fields[1].c_str(), nullptr, 16));
        e.id = static_cast<unsigned>(strtoul(fields[3].c_str(), nullptr, 16));
        expected = strtoul(fields[5].c_str(), nullptr, 16);
        e.count = expected;
        events.push_back(e);
        open = &events.back();
        continue;
      }
      const size_t string = line.find(":eventlog:ReportEventW L\"");
      if (string != std::string::npos && open && open->strings.size() < expected) {
        const size_t from = string + std::strlen(":eventlog:ReportEventW L\"");
        // The last quote on the line ends the string, so quotes inside it are kept. If the opening
        // quote is the only one, to is from - 1 and the string counts as empty.
        const size_t to = line.rfind('"');
        open->strings.push_back(to > from ? line.substr(from, to - from) : std::string());
      }
    }
    return events;
}

// after is an index: passing the number of events seen so far finds only newer ones. An event that
// announces two strings but has one is passed over until a later poll. On a timeout the result is
// -1 and *found is left alone.
int WineLog::WaitForEvent(unsigned id, size_t after, DWORD timeoutMs, LoggedEvent* found) const {
    int index = -1;
    WaitFor(
        [&] {
          const std::vector<LoggedEvent> events = Events();
          for (size_t i = after; i < events.size(); ++i) {
            // Complete: every string has arrived.
            if (events[i].id == id && events[i].strings.size() == events[i].count) {
              index = static_cast<int>(i);
              if (found) *found = events[i];
              return true;
            }
          }
          return false;
        },
        timeoutMs);
    return index;
}


// Binary mode keeps "\n" as it is. Buffered text may reach the disk only in fclose, so its result
// counts too, and it runs even after a short write.
bool WriteFile(const std::string& pathWin, const std::string& text) {
  FILE* f = fopen(pathWin.c_str(), "wb");
  if (!f) return false;
  const bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  return fclose(f) == 0 && ok;
}

// True for folders as well as files.
bool Exists(const std::string& pathWin) { return GetFileAttributesA(pathWin.c_str()) != INVALID_FILE_ATTRIBUTES; }

namespace {

// FILETIME counts steps of 100 ns, 10000000 to the second, from 1601 in UTC.
long long WallSecondsNow() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t;
  t.LowPart = now.dwLowDateTime;
  t.HighPart = now.dwHighDateTime;
  return static_cast<long long>(t.QuadPart / 10000000ULL);
}

long long clockOffset = 0;  // what this driver last set (0 until it sets one)

// Applies no time zone, so results are only comparable between times of the same zone; MoveClockTo
// subtracts two local ones.
long long SecondsOf(const SYSTEMTIME& t) {
  FILETIME f;
  SystemTimeToFileTime(&t, &f);
  ULARGE_INTEGER u;
  u.LowPart = f.dwLowDateTime;
  u.HighPart = f.dwHighDateTime;
  return static_cast<long long>(u.QuadPart / 10000000ULL);
}

}  // namespace

namespace {
const char kProgramKey[] = "Software\\Veldrane\\VeldraneBackup";
}  // namespace

// Failures come back as texts in parentheses, so a check can compare and print them like a value.
// Data over 255 bytes does not fit and reads as "(no value)".
std::string ProgramValue(const char* name) {
  char text[256] = {};
  // One byte less than the zeroed buffer, so the text ends in a null even if the stored data has
  // none.
  DWORD size = sizeof text - 1;
  DWORD type = 0;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kProgramKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return "(no key)";
  const LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return "(no value)";
  return type == REG_SZ ? std::string(text) : "(not a string)";
}

// A null text deletes the value, and deleting one that is not there counts as success. The key is
// created if missing, even for a deletion.
bool SetProgramValue(const char* name, const char* text, DWORD type) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kProgramKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const LONG result = text ? RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(text),
                                            static_cast<DWORD>(lstrlenA(text) + 1))
                           : RegDeleteValueA(key, name);
  RegCloseKey(key);
  return result == ERROR_SUCCESS || (!text && result == ERROR_FILE_NOT_FOUND);
}

bool SetClockOffset(const Setup& setup, long long seconds) {
  // Written aside and moved over, so that the shim never reads half a number.
  const std::string path = setup.workWin + "\\clock-offset";
  const std::string aside = path + ".new";
  // Both clocks are read before the file changes: the wall time gives the starting point, the
  // ticks the time that passes while waiting.
  const long long wallBefore = WallSecondsNow();
  const DWORD tickBefore = GetTickCount();
  if (!WriteFile(aside, Format("%lld\n", seconds)) ||
      !MoveFileExA(aside.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return false;
  }
  // The shim looks at the file at every reading, so every reading from now on, in every process,
  // has the new offset: this process's own clock shows that the shim is there and has taken it.
  const long long jump = seconds - clockOffset;
  // Set only after the jump has been worked out from the old value, and before the wait, so it
  // matches the file even if the wait fails.
  clockOffset = seconds;
  return WaitUntil("the clock moved by " + Format("%lld", jump) + " s", [&] {
    // From 1000 s, with a jump of 60 and 3500 ms gone, 1063 is expected and 1061 to 1065 accepted;
    // the margin absorbs the rounding to whole seconds.
    const long long expected = wallBefore + (GetTickCount() - tickBefore) / 1000 + jump;
    const long long now = WallSecondsNow();
    return now >= expected - 2 && now <= expected + 2;
  });
}

long long ClockOffset() { return clockOffset; }

bool MoveClockTo(const Setup& setup, const SYSTEMTIME& wanted) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  // The local time already contains the present offset, so only the difference is added: at offset
  // 100, a target 50 s ahead gives 150.
  return SetClockOffset(setup, clockOffset + SecondsOf(wanted) - SecondsOf(now));
}

std::vector<std::string> TooltipTexts() {
  std::vector<std::string> texts;
  for (HWND w : TopLevelOf(0, true)) {
    if (ClassOf(w) == "tooltips_class32") texts.push_back(TextOf(w));
  }
  return texts;
}

// seen is rebuilt at each poll: after a timeout it holds the last look, after a success the tips
// up to the matching one.
bool WaitForTooltip(const std::string& part, DWORD timeoutMs, std::string& seen) {
  return WaitFor(
      [&] {
        seen.clear();
        for (const std::string& t : TooltipTexts()) {
          seen += "[" + t + "] ";
          if (t.find(part) != std::string::npos) return true;
        }
        return false;
      },
      timeoutMs);
}

bool TipShows(const Setup& setup, const std::string& tip, DWORD timeoutMs, std::string& seen) {
  // Leaving first makes the move onto the icon a fresh arrival even if the pointer was already
  // there. It leaves again whether or not the tip appeared.
  POINT away{200, 200};
  MoveMouse(setup, away);
  MoveMouse(setup, TrayIconPoint());
  const bool shown = WaitForTooltip(tip, timeoutMs, seen);
  MoveMouse(setup, away);
  return shown;
}


}  // namespace e2e
