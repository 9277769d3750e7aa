#include "backup/process_launcher_win.h"

#include <windows.h>
#include <sddl.h>
#include <tlhelp32.h>

#include <cstring>
#include <string>
#include <utility>

#include "base/handles_win.h"

namespace backup {

// Every session sees Global\ names. The object's only meaning is that it exists: it is made by
// the program that starts a daily run, inherited by that run's interpreter (and by what the
// script starts), so it lives exactly as long as the run, even when the program that made it
// exits or is restarted.
const char* const DailyRunObjectName = "Global\\Veldrane.VeldraneBackup.DailyRun";

namespace {

// Who may do what with the object: the system and administrators everything, everyone else
// only wait on it (enough to keep it open, not to change it or its permissions). Another user's
// program then cannot open it to make it (ERROR_ACCESS_DENIED): that too means "held".
const char kDailyRunObjectSddl[] = "D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x00100000;;;WD)";

// Seconds between two FILETIMEs (100 ns units).
std::int64_t SecondsBetween(const FILETIME& from, const FILETIME& to) {
  ULARGE_INTEGER a, b;
  a.LowPart = from.dwLowDateTime;
  a.HighPart = from.dwHighDateTime;
  b.LowPart = to.dwLowDateTime;
  b.HighPart = to.dwHighDateTime;
  if (b.QuadPart < a.QuadPart) return 0;
  return static_cast<std::int64_t>((b.QuadPart - a.QuadPart + 5000000) / 10000000);
}

std::uint64_t FileTimeValue(const FILETIME& t) {
  ULARGE_INTEGER v;
  v.LowPart = t.dwLowDateTime;
  v.HighPart = t.dwHighDateTime;
  return v.QuadPart;
}

// When the system started, in FILETIME units: now less the time since. GetTickCount64 where the
// system has it (Vista and later); XP's GetTickCount wraps after 49.7 days, which can only make
// the start seem later.
std::uint64_t SystemStarted(std::uint64_t now) {
  typedef ULONGLONG(WINAPI * TickCount64)();
  // Through the generic function pointer type: FARPROC's own signature is not the export's.
  const TickCount64 tickCount64 = reinterpret_cast<TickCount64>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTickCount64")));
  const std::uint64_t sinceMs = tickCount64 ? tickCount64() : GetTickCount();
  const std::uint64_t since = sinceMs * 10000;
  return since < now ? now - since : 0;
}

// Whether the process is in the job. Windows XP brought IsProcessInJob, so it is looked up; Windows
// 2000 lacks it, and there the job's list, just read, is taken at its word.
bool InJob(HANDLE process, HANDLE job) {
  typedef BOOL(WINAPI * IsInJob)(HANDLE, HANDLE, PBOOL);
  const IsInJob isInJob = reinterpret_cast<IsInJob>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsProcessInJob")));
  BOOL inJob = FALSE;
  return !isInJob || (isInJob(process, job, &inJob) && inJob);
}

std::uint64_t Now() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return FileTimeValue(now);
}

// The current directory, as the interpreter would get it; empty when Windows does not say.
std::string CurrentDirectory() {
  std::string folder(MAX_PATH, '\0');
  DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(folder.size()), &folder[0]);
  if (length >= folder.size()) {
    folder.assign(length, '\0');
    length = GetCurrentDirectoryA(static_cast<DWORD>(folder.size()), &folder[0]);
  }
  folder.resize(length < folder.size() ? length : 0);
  return folder;
}

// A plain file of that name in the working folder (relative: the current directory only):
// Started when it is there, else ScriptNotFound, unless Windows could not tell: then the folder
// itself is the problem (a wrong "Start in" and a folder the user may not read must not look
// alike), with the error and the folder in the report.
StartReport::Kind ScriptInWorkingFolder(const char* script, StartReport& report) {
  const DWORD attributes = GetFileAttributesA(script);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ? StartReport::Kind::Started : StartReport::Kind::ScriptNotFound;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return StartReport::Kind::ScriptNotFound;
  report.windowsError = error;
  report.folder = CurrentDirectory();
  return StartReport::Kind::FolderUnreadable;
}

// The system's own interpreter by its full path (the command line stays the plain
// "cmd.exe /c script"); false, with the error in the report, when Windows does not give its folder.
bool InterpreterPath(std::string& interpreter, StartReport& report) {
  char systemDir[MAX_PATH];
  const UINT length = GetSystemDirectoryA(systemDir, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    report.windowsError = GetLastError() ? GetLastError() : ERROR_BUFFER_OVERFLOW;
    return false;
  }
  interpreter.assign(systemDir, length);
  interpreter += "\\cmd.exe";
  return true;
}

// Makes the machine-wide object for a daily run; false when another run holds it (it existed
// already, or another user's program made it). Where Windows makes none for another reason the
// run starts without it. Made by us, it is inheritable until the interpreter has been created.
bool MakeDailyObject(base::UniqueKernelHandle& object) {
  base::UniqueLocalBlock descriptor;
  ConvertStringSecurityDescriptorToSecurityDescriptorA(kDailyRunObjectSddl, SDDL_REVISION_1, descriptor.Put(), nullptr);
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor.Get(), FALSE};
  SetLastError(0);
  object.Reset(CreateEventA(descriptor ? &attributes : nullptr, TRUE, FALSE, DailyRunObjectName));
  const DWORD error = GetLastError();
  descriptor.Reset();
  if ((object && error == ERROR_ALREADY_EXISTS) || (!object && error == ERROR_ACCESS_DENIED)) return false;
  if (object) SetHandleInformation(object.Get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return true;
}

// Where a site sets this variable (a hardening), the interpreter looks for the script along
// PATH only, never in the working folder checked before. The program itself starts nothing by
// a bare name, so it drops the variable for good, and the interpreter inherits the rest of its
// environment as it is.
void LetInterpreterFindScriptInWorkingFolder() { SetEnvironmentVariableA("NoDefaultCurrentDirectoryInExePath", nullptr); }

// Creates the interpreter suspended, so that nothing it starts escapes the job it is put into
// next. Environment and current directory inherited; no handle but the daily object's (when
// there is one), which no later process inherits. False, with CreateProcessA's error in the
// report, when it could not be created.
bool CreateSuspended(const std::string& interpreter, const char* commandLine, ShowMode mode,
                     const base::UniqueKernelHandle& dailyObject, PROCESS_INFORMATION& created, StartReport& report) {
  // CreateProcessA may write into the command line.
  std::string line(commandLine, std::strlen(commandLine) + 1);
  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(mode);
  std::memset(&created, 0, sizeof created);
  const BOOL inherit = dailyObject ? TRUE : FALSE;
  const BOOL ok = CreateProcessA(interpreter.c_str(), &line[0], nullptr, nullptr, inherit, CREATE_SUSPENDED, nullptr,
                                 nullptr, &startup, &created);
  const DWORD createError = GetLastError();
  if (dailyObject) SetHandleInformation(dailyObject.Get(), HANDLE_FLAG_INHERIT, 0);
  if (!ok) report.windowsError = createError;
  return ok != FALSE;
}

// When the process was created, in FILETIME units; 0 when Windows does not say.
std::uint64_t CreationTime(HANDLE process) {
  FILETIME createdAt, exitedAt, kernel, user;
  return GetProcessTimes(process, &createdAt, &exitedAt, &kernel, &user) ? FileTimeValue(createdAt) : 0;
}

// A job of its own for the interpreter and all it starts; none where the system refuses.
void PutIntoJob(HANDLE process, base::UniqueKernelHandle& job) {
  job.Reset(CreateJobObjectA(nullptr, nullptr));
  if (!job) return;
  // A program the script starts that asks to leave the job (CREATE_BREAKAWAY_FROM_JOB) may, as
  // it could before the run was followed; nothing else leaves it.
  JOBOBJECT_BASIC_LIMIT_INFORMATION limits;
  std::memset(&limits, 0, sizeof limits);
  limits.LimitFlags = JOB_OBJECT_LIMIT_BREAKAWAY_OK;
  SetInformationJobObject(job.Get(), JobObjectBasicLimitInformation, &limits, sizeof limits);
  if (!AssignProcessToJobObject(job.Get(), process)) job.Reset();
}

}  // namespace

struct ProcessLauncher::Run {
  std::uint32_t number = 0;
  HWND window = nullptr;
  UINT message = 0;
  base::UniqueKernelHandle process;
  // The run's processes, when the system let the interpreter into a job of its own (Windows XP
  // to 7 refuse where the program already runs in a job: then the interpreter alone is followed).
  // No kill-on-close limit: closing it ends nothing.
  base::UniqueKernelHandle job;
  base::UniqueKernelHandle dailyObject;
  // The system's wait on process. Declared after the handles, so that it is given up first: the
  // callback reads this run, and the wait is unregistered before the process it waits on closes.
  base::UniqueWait wait;
  bool ended = false;

  // A process the script started that is still alive (its id; 0: none). The job's list is
  // checked process by process (Wine's count of a job's processes can stay above zero after they
  // have ended), and the console's host is not the script's: Windows 8 and later, and Wine, put
  // conhost.exe into the job, and Wine's can outlive the console's last program.
  DWORD LiveProcess() const {
    if (!job) return 0;
    struct {
      JOBOBJECT_BASIC_PROCESS_ID_LIST list;
      ULONG_PTR more[15];
    } ids;
    std::memset(&ids, 0, sizeof ids);
    if (!QueryInformationJobObject(job.Get(), JobObjectBasicProcessIdList, &ids, sizeof ids, nullptr) &&
        GetLastError() != ERROR_MORE_DATA) {
      return 0;
    }
    for (DWORD i = 0; i < ids.list.NumberOfProcessIdsInList; ++i) {
      const DWORD id = static_cast<DWORD>(ids.list.ProcessIdList[i]);
      // The id may already name another process (an ended one's id given out again): only a
      // process that is in the job counts.
      base::UniqueKernelHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, id));
      if (process && WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT && InJob(process.Get(), job.Get()) &&
          IsScriptProcess(id)) {
        return id;
      }
    }
    // Too many to list: some beyond the list still go.
    const DWORD listed = ids.list.NumberOfProcessIdsInList;
    if (ids.list.NumberOfAssignedProcesses > listed && listed > 0) {
      return static_cast<DWORD>(ids.list.ProcessIdList[0]);
    }
    return 0;
  }
  bool JobHasProcesses() const { return LiveProcess() != 0; }

  // Whether a live process of the job is the script's: not the console's host, and still there
  // when looked up by name. The caller holds a handle to it, so its id names no other process;
  // one missing from the list has ended since it was seen alive (Wine's conhost.exe often ends
  // just after the interpreter, between the two looks).
  static bool IsScriptProcess(DWORD id) {
    const base::UniqueSnapshot snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return true;
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot.Get(), &entry); more; more = Process32Next(snapshot.Get(), &entry)) {
      if (entry.th32ProcessID == id) return lstrcmpiA(entry.szExeFile, "conhost.exe") != 0;
    }
    return false;
  }
};

namespace {

// On a thread of the system's pool: only a message to the GUI thread.
VOID CALLBACK ProcessEnded(PVOID context, BOOLEAN) {
  const ProcessLauncher::Run* run = static_cast<const ProcessLauncher::Run*>(context);
  PostMessageA(run->window, run->message, run->number, 0);
}

}  // namespace

ProcessLauncher::ProcessLauncher() = default;

// The runs go on: only the program's handles and waits are given up.
ProcessLauncher::~ProcessLauncher() = default;

void ProcessLauncher::NotifyEnds(void* window, unsigned endMessage) {
  window_ = window;
  endMessage_ = endMessage;
}

StartReport ProcessLauncher::Start(const char* commandLine, const char* script, ShowMode mode, bool machineWide) {
  ForgetEndedRuns();
  StartReport report;
  const StartReport::Kind found = ScriptInWorkingFolder(script, report);
  if (found != StartReport::Kind::Started) {
    report.kind = found;
    return report;
  }
  std::string interpreter;
  if (!InterpreterPath(interpreter, report)) return report;

  std::unique_ptr<Run> run(new Run);
  if (machineWide && !MakeDailyObject(run->dailyObject)) {
    report.kind = StartReport::Kind::HeldElsewhere;
    return report;
  }
  LetInterpreterFindScriptInWorkingFolder();
  PROCESS_INFORMATION created;
  if (!CreateSuspended(interpreter, commandLine, mode, run->dailyObject, created, report)) return report;
  run->process.Reset(created.hProcess);
  base::UniqueKernelHandle thread(created.hThread);
  report.created = CreationTime(created.hProcess);
  PutIntoJob(created.hProcess, run->job);
  ResumeThread(thread.Get());
  // If the system cannot wait for it, the run is still started and reported; its end is then
  // not seen (StillGoing still answers from the process itself).
  Follow(*run);

  report.kind = StartReport::Kind::Started;
  report.run = run->number;
  report.processId = created.dwProcessId;
  runs_.push_back(std::move(run));
  return report;
}

bool ProcessLauncher::StillGoing(std::uint32_t number) {
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    Run& run = *runs_[i];
    if (run.number != number) continue;
    const bool interpreter = !run.ended && run.process && WaitForSingleObject(run.process.Get(), 0) == WAIT_TIMEOUT;
    // Ended, but its end not taken: the system's wait could not be registered or its message
    // was lost (a full queue). Asked again; a second message for one end is ignored.
    if (!run.ended && !interpreter) PostMessageA(run.window, run.message, run.number, 0);
    if (interpreter || run.JobHasProcesses()) return true;
    if (run.ended) Forget(i);  // its end has been given: nothing is left to follow
    return false;
  }
  return false;
}

bool ProcessLauncher::TakeEnd(std::uint32_t number, EndReport& end) {
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    Run& run = *runs_[i];
    if (run.number != number || run.ended) continue;
    // The wait has fired, so the code read now is the exit code (259 would also be STILL_ACTIVE).
    if (WaitForSingleObject(run.process.Get(), 0) != WAIT_OBJECT_0) return false;
    run.wait.Reset();  // blocks only until a callback under way has posted its message
    DWORD code = 0;
    GetExitCodeProcess(run.process.Get(), &code);
    FILETIME created, exited, kernel, user;
    end.seconds = GetProcessTimes(run.process.Get(), &created, &exited, &kernel, &user)
                      ? SecondsBetween(created, exited)
                      : 0;
    end.exitCode = code;
    run.ended = true;
    run.process.Reset();
    // What the script started may go on (its processes keep the daily object too, where they
    // inherited it); the job is kept to answer StillGoing, and the run is forgotten once nothing
    // of it is left.
    run.dailyObject.Reset();
    end.leftProcessId = run.LiveProcess();
    if (end.leftProcessId == 0) Forget(i);
    return true;
  }
  return false;
}

FollowReport ProcessLauncher::FollowAgain(std::uint32_t processId, std::uint64_t created) {
  FollowReport report;
  const std::uint64_t now = Now();
  report.kind = SystemStarted(now) > created ? FollowReport::Kind::EndedSinceRestart : FollowReport::Kind::Ended;
  base::UniqueKernelHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, processId));
  if (!process) return report;
  // The id alone may name another program by now: the creation time makes it the same process.
  FILETIME createdAt, exitedAt, kernel, user;
  if (!GetProcessTimes(process.Get(), &createdAt, &exitedAt, &kernel, &user) || FileTimeValue(createdAt) != created ||
      WaitForSingleObject(process.Get(), 0) != WAIT_TIMEOUT) {
    return report;
  }
  // Only the interpreter is followed: the job it ran in was the earlier copy's.
  std::unique_ptr<Run> run(new Run);
  run->process = std::move(process);
  Follow(*run);
  report.kind = FollowReport::Kind::Following;
  report.run = run->number;
  report.seconds = now > created ? static_cast<std::int64_t>((now - created) / 10000000) : 0;
  runs_.push_back(std::move(run));
  return report;
}

bool ProcessLauncher::MachineWideHeld() {
  base::UniqueKernelHandle object(OpenEventA(SYNCHRONIZE, FALSE, DailyRunObjectName));
  return object || GetLastError() == ERROR_ACCESS_DENIED;
}

// Ended runs whose script left nothing running are done with.
void ProcessLauncher::ForgetEndedRuns() {
  for (std::size_t i = runs_.size(); i-- > 0;) {
    if (runs_[i]->ended && !runs_[i]->JobHasProcesses()) Forget(i);
  }
}

// A number for the run, and the system's wait on its process, which tells the window of its end.
void ProcessLauncher::Follow(Run& run) {
  run.number = nextRun_++;
  run.window = static_cast<HWND>(window_);
  run.message = endMessage_;
  RegisterWaitForSingleObject(run.wait.Put(), run.process.Get(), ProcessEnded, &run, INFINITE, WT_EXECUTEONLYONCE);
}

void ProcessLauncher::Forget(std::size_t index) { runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(index)); }

}  // namespace backup
