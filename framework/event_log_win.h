#pragma once

// Events for the Windows event log (the Application log) under one source name. The source is
// registered by the installer, which names the exe holding the message table; an unregistered
// source still logs, and Event Viewer then shows the insertion strings without the message.

#include <windows.h>

#include <string>
#include <vector>

#include "base/handles_win.h"

namespace fw {

class TEventLog {
 public:
  enum class Level { Information, Warning, Error };

  explicit TEventLog(const wchar_t* source) : source_(source) {}
  TEventLog(const TEventLog&) = delete;
  TEventLog& operator=(const TEventLog&) = delete;

  // One event; the strings are code page 936 (or ASCII) and are written as UTF-16. The source
  // is opened at the first event, not at start-up. False when the system refused.
  bool Write(Level level, DWORD id, const std::vector<std::string>& strings);

 private:
  const wchar_t* source_;
  base::UniqueEventSource handle_;
};

}  // namespace fw
