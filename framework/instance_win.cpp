#include "framework/instance_win.h"

namespace fw {

namespace {

// How long a later start gives the running copy to have its window and answer, how often it
// looks meanwhile, and the least a window found late still gets to answer.
const DWORD kAnswerWithinMs = 5000;
const DWORD kLookEveryMs = 50;
const DWORD kLeastAnswerMs = 1000;

std::string SessionName(const std::string& name, const char* suffix) { return "Local\\" + name + suffix; }

// The process id the running copy published, or 0 while there is none.
DWORD PublishedProcessId(const std::string& mappingName) {
  const base::UniqueKernelHandle mapping(OpenFileMappingA(FILE_MAP_READ, FALSE, mappingName.c_str()));
  if (!mapping) return 0;
  const void* view = MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, sizeof(DWORD));
  if (!view) return 0;
  const DWORD processId = *static_cast<const volatile DWORD*>(view);
  UnmapViewOfFile(view);
  return processId;
}

// A top-level window of that class in that process: the class alone is anyone's to take.
HWND WindowOf(DWORD processId, const char* windowClass) {
  HWND window = nullptr;
  while ((window = FindWindowExA(nullptr, window, windowClass, nullptr)) != nullptr) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == processId) return window;
  }
  return nullptr;
}

}  // namespace

TSingleInstance::~TSingleInstance() {
  if (owned_) ReleaseMutex(mutex_.Get());
}

UINT TSingleInstance::RequestMessage(const char* name) {
  return RegisterWindowMessageA((std::string(name) + ".BringToFront").c_str());
}

TSingleInstance::Claim TSingleInstance::ClaimOrShowRunning(const char* windowClass) {
  mutex_.Reset(CreateMutexA(nullptr, FALSE, SessionName(name_, "").c_str()));
  // A name this process may not use (another kind of object, other rights) is held by something
  // else: better no copy than a second one.
  if (!mutex_) return Claim::OtherNotAnswering;
  const std::string mappingName = SessionName(name_, ".Process");
  const UINT request = RequestMessage(name_.c_str());
  const DWORD start = GetTickCount();
  for (DWORD pause = 0;; pause = kLookEveryMs) {
    // The pause between looks is a wait for the name, so a copy that ends meanwhile hands it over.
    const DWORD state = WaitForSingleObject(mutex_.Get(), pause);
    if (state == WAIT_OBJECT_0 || state == WAIT_ABANDONED) {
      owned_ = true;
      Publish(mappingName);
      return Claim::First;
    }
    if (state != WAIT_TIMEOUT) return Claim::OtherNotAnswering;
    const DWORD elapsed = GetTickCount() - start;
    const DWORD processId = PublishedProcessId(mappingName);
    if (HWND window = processId ? WindowOf(processId, windowClass) : nullptr) {
      // Ours to give: this start is the one the user just made.
      AllowSetForegroundWindow(processId);
      const DWORD answerMs = elapsed + kLeastAnswerMs < kAnswerWithinMs ? kAnswerWithinMs - elapsed : kLeastAnswerMs;
      DWORD_PTR answer = 0;
      if (SendMessageTimeoutA(window, request, 0, 0, SMTO_ABORTIFHUNG, answerMs, &answer)) {
        return answer == static_cast<DWORD_PTR>(ShownAnswer) ? Claim::OtherShown : Claim::OtherNotAnswering;
      }
      // A window that went meanwhile belonged to a copy that is ending: look again.
      if (IsWindow(window)) return Claim::OtherNotAnswering;
    }
    if (GetTickCount() - start >= kAnswerWithinMs) return Claim::OtherNotAnswering;
  }
}

// Without the record a later start finds no window and says that the copy does not answer; this
// copy runs on either way, holding the name.
void TSingleInstance::Publish(const std::string& mappingName) {
  mapping_.Reset(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(DWORD),
                                    mappingName.c_str()));
  if (!mapping_) return;
  void* view = MapViewOfFile(mapping_.Get(), FILE_MAP_WRITE, 0, 0, sizeof(DWORD));
  if (!view) return;
  *static_cast<volatile DWORD*>(view) = GetCurrentProcessId();
  UnmapViewOfFile(view);
}

}  // namespace fw
