/*
 * Observes a process from outside, through the system's process list and through window messages.
 * ForEachProcess walks the list for CountsOf and for ProcessesOf, on which the searches by parent
 * or name and Program's wait for its cmd.exe children rest. The drain functions use an edit's
 * selection as a marker in the message queue, and MinuteTimerId relies on them to know when a
 * posted timer message has taken effect.
 */
#include "tests/e2e/probes.h"

#include <cstring>
#include <vector>

#include "tests/e2e/e2e.h"

namespace e2e {

namespace {

// The head of ntdll's SYSTEM_PROCESS_INFORMATION with its VM_COUNTERS, as the 32-bit system lays
// it out; the SDK's own declaration hides most of these fields.
struct ProcessEntry {
  // Bytes from this entry to the next, 0 in the last one. Entries are read by casting the raw
  // buffer, so the order and width of the fields must stay as they are.
  ULONG nextEntryOffset;
  ULONG numberOfThreads;
  LARGE_INTEGER reserved[3];
  LARGE_INTEGER createTime, userTime, kernelTime;
  // Lengths in bytes, not characters. The name itself lies outside the entry, so a visitor must
  // copy it before the query buffer goes.
  USHORT nameLength, nameMaximumLength;
  PWSTR nameBuffer;
  LONG basePriority;
  HANDLE uniqueProcessId;
  HANDLE inheritedFromUniqueProcessId;
  ULONG handleCount;
  ULONG sessionId;
  ULONG_PTR uniqueProcessKey;
  SIZE_T peakVirtualSize, virtualSize;
  ULONG pageFaultCount;
  SIZE_T peakWorkingSetSize, workingSetSize;
  SIZE_T quotaPeakPagedPoolUsage, quotaPagedPoolUsage;
  SIZE_T quotaPeakNonPagedPoolUsage, quotaNonPagedPoolUsage;
  SIZE_T pagefileUsage, peakPagefileUsage;
};

using QuerySystemInformation = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
const ULONG SystemProcessInformation = 5;

// lp is the address of the counter; returning TRUE keeps the enumeration going.
BOOL CALLBACK CountWindow(HWND, LPARAM lp) {
  ++*reinterpret_cast<unsigned long*>(lp);
  return TRUE;
}

// Calls back with each entry of the system's process list.
template <class Visit>
void ForEachProcess(Visit visit) {
  auto query = reinterpret_cast<QuerySystemInformation>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
  // A list that does not fit into this 1 MiB makes the query fail, and then no entry is visited.
  std::vector<char> buffer(1 << 20);
  ULONG length = 0;
  if (!query || query(SystemProcessInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &length) != 0) {
    return;
  }
  for (size_t offset = 0;;) {
    const auto* entry = reinterpret_cast<const ProcessEntry*>(buffer.data() + offset);
    visit(*entry);
    if (entry->nextEntryOffset == 0) break;
    offset += entry->nextEntryOffset;
  }
}

DWORD Pid(HANDLE id) { return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(id)); }

}  // namespace

// Merges three sources. If the process is not in the list, found stays false; if it cannot be
// opened, only the API counts stay 0.
ProcessCounts CountsOf(DWORD pid) {
  ProcessCounts counts;
  ForEachProcess([&](const ProcessEntry& entry) {
    if (Pid(entry.uniqueProcessId) != pid) return;
    counts.found = true;
    counts.handles = entry.handleCount;
    counts.privateBytes = static_cast<unsigned long>(entry.pagefileUsage);
  });
  if (const base::UniqueKernelHandle process{OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid)}) {
    DWORD handles = 0;
    if (GetProcessHandleCount(process.Get(), &handles)) counts.apiHandles = handles;
    counts.gdiObjects = GetGuiResources(process.Get(), GR_GDIOBJECTS);
    counts.userObjects = GetGuiResources(process.Get(), GR_USEROBJECTS);
  }
  for (HWND w : TopLevelOf(pid, false)) {
    ++counts.windows;
    // EnumChildWindows also descends into children of children, so one call per top-level window
    // covers its whole tree.
    EnumChildWindows(w, CountWindow, reinterpret_cast<LPARAM>(&counts.windows));
  }
  return counts;
}

namespace {

// parent 0: of any parent.
std::vector<DWORD> ProcessesOf(DWORD parent, const wchar_t* image) {
  std::vector<DWORD> found;
  const std::wstring wanted(image);
  ForEachProcess([&](const ProcessEntry& entry) {
    // The byte length is halved to get characters; an entry without a name buffer is given an
    // empty string.
    const std::wstring name(entry.nameBuffer ? entry.nameBuffer : L"", entry.nameLength / sizeof(wchar_t));
    // Only direct children match: a cmd.exe started by a child of the parent is not found. Case is
    // ignored, so CMD.EXE matches cmd.exe.
    if ((parent == 0 || Pid(entry.inheritedFromUniqueProcessId) == parent) &&
        lstrcmpiW(name.c_str(), wanted.c_str()) == 0) {
      found.push_back(Pid(entry.uniqueProcessId));
    }
  });
  return found;
}

}  // namespace

std::vector<DWORD> ChildProcesses(DWORD pid, const wchar_t* image) { return ProcessesOf(pid, image); }

std::vector<DWORD> ProcessesNamed(const wchar_t* image) { return ProcessesOf(0, image); }

// Here rather than with the rest of Program: it reads the process list.
bool Program::RunsEnded() const { return ChildProcesses(pid, L"cmd.exe").empty(); }

bool Program::WaitRunsEnded() const {
  return WaitUntil("every cmd.exe the program started to end", [&] { return RunsEnded(); });
}

std::string CountsText(const ProcessCounts& c) {
  return Format("handles %lu (GetProcessHandleCount %lu), GDI %lu, USER %lu, windows %lu, private %lu KiB",
                c.handles, c.apiHandles, c.gdiObjects, c.userObjects, c.windows, c.privateBytes / 1024);
}

// WM_NULL does nothing in the window, so only the return value tells success. The elapsed time is
// written on failure too, and the unsigned subtraction stays right when the tick count wraps.
bool Answers(HWND w, DWORD timeoutMs, DWORD* elapsedMs) {
  const DWORD start = GetTickCount();
  DWORD_PTR result = 0;
  const bool ok = SendMessageTimeoutA(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &result) != 0;
  if (elapsedMs) *elapsedMs = GetTickCount() - start;
  return ok;
}

namespace {

// The selection of an edit, from the return value so that no pointer crosses processes.
DWORD Selection(HWND edit, DWORD timeoutMs) {
  // Stands for no answer. It cannot be taken for a handled mark, whose wanted value is 0 or
  // 0x00010001.
  DWORD_PTR result = 0xFFFFFFFF;
  SendMessageTimeoutA(edit, EM_GETSEL, 0, 0, SMTO_NORMAL, timeoutMs, &result);
  return static_cast<DWORD>(result);
}

}  // namespace

// If the mark equalled the present selection, Handled would be true before the message was
// reached. A selection of 0 therefore gets position 1, wanted 0x00010001, and any other gets
// position 0. An empty edit cannot take position 1, hence the need for text.
DrainMark PostDrainMark(HWND edit) {
  DrainMark mark;
  mark.edit = edit;
  // A caret position other than the present one.
  const WORD position = Selection(edit, HangMs()) == 0 ? 1 : 0;
  mark.wanted = static_cast<DWORD>(MAKELONG(position, position));
  mark.posted = PostMessageA(edit, EM_SETSEL, position, position) != FALSE;
  return mark;
}

// The question is sent, not posted, so it can be answered ahead of the queue. That is why the
// selection has to be compared: an answer alone proves nothing about earlier messages.
bool DrainMark::Handled(DWORD askMs) const { return posted && Selection(edit, askMs) == wanted; }

bool StartAnswering(Report& r, Program& p, const Setup& setup, const std::string& arguments,
                    const std::string& answering) {
  if (!r.Check(p.Start(setup, -1, arguments), "started with " + arguments)) return false;
  return r.Check(Answers(p.form, HangMs()), answering);
}

UINT_PTR MinuteTimerId(const Controls& c) {
  for (UINT_PTR id = 1000; id < 1064; ++id) {
    // Overwrites the status before each try, so that a clock text found afterwards was written
    // since then. Drain must come before the read, or the posted WM_TIMER might still be waiting.
    Send(c.status, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("-"));
    PostMessageA(GetAncestor(c.status, GA_ROOT), WM_TIMER, id, 0);
    if (Drain(c.emin) && StatusText(c.status).compare(0, std::strlen(ClockPrefix), ClockPrefix) == 0) return id;
  }
  return 0;
}

// The timeout limits each single question as well as the wait as a whole.
bool Drain(HWND edit, DWORD timeoutMs) {
  const DrainMark mark = PostDrainMark(edit);
  return mark.posted && WaitUntil("the program to handle everything posted to it before",
                                  [&] { return mark.Handled(timeoutMs); }, timeoutMs);
}

int OtherWindowsOf(DWORD pid, HWND app, HWND form) {
  int count = 0;
  for (HWND w : TopLevelOf(pid, true)) count += w != app && w != form;
  return count;
}

}  // namespace e2e
