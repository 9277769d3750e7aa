#pragma once

// One copy of a program per log-on session, found by its own record. The running copy owns a
// mutex in the session's Local\ namespace for its life and publishes its process id beside it
// in a small named mapping. A later start finds the running copy's window by its class and that
// process id, lets that process take the foreground, and asks it with a registered message to
// come to the front. Local\ names belong to one session: another session, of this user or of
// another, has its own copy, and its processes cannot make objects among this session's names.

#include <windows.h>

#include <string>

#include "base/handles_win.h"

namespace fw {

class TSingleInstance {
 public:
  enum class Claim {
    First,              // this process is the session's copy, as long as this object lives
    OtherShown,         // the running copy has come to the front
    OtherNotAnswering,  // something holds the name but no window of it answered in time
  };

  // name: the program's own name for its session objects and its request message.
  explicit TSingleInstance(const char* name) : name_(name) {}
  ~TSingleInstance();
  TSingleInstance(const TSingleInstance&) = delete;
  TSingleInstance& operator=(const TSingleInstance&) = delete;

  // Becomes the session's copy, or asks the copy that is, through its top-level window of
  // windowClass, to come to the front; while that copy is still starting it looks again for a
  // few seconds. A copy that ends meanwhile, released or not, is taken over.
  Claim ClaimOrShowRunning(const char* windowClass);

  // The request for name. The running copy's window answers ShownAnswer once it has come to the
  // front; wParam and lParam carry nothing.
  static UINT RequestMessage(const char* name);
  static constexpr LRESULT ShownAnswer = 0x5348;

 private:
  void Publish(const std::string& mappingName);

  std::string name_;
  base::UniqueKernelHandle mutex_;
  base::UniqueKernelHandle mapping_;
  bool owned_ = false;
};

}  // namespace fw
