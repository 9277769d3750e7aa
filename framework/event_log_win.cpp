/*
 * Writes events to the Windows log, opening the source on the first write and keeping its handle
 * for later ones; a failed open is tried again at the next write.
 */
#include "framework/event_log_win.h"

#include "framework/text_win.h"

namespace fw {

bool TEventLog::Write(Level level, DWORD id, const std::vector<std::string>& strings) {
  if (!handle_) handle_.Reset(RegisterEventSourceW(nullptr, source_));
  if (!handle_) return false;
  std::vector<std::vector<wchar_t>> wide;
  wide.reserve(strings.size());
  for (const std::string& s : strings) wide.push_back(Widen(s));
  // These point into the buffers of wide, which must stay alive and unchanged until ReportEventW
  // returns.
  std::vector<LPCWSTR> pointers;
  pointers.reserve(wide.size());
  for (const std::vector<wchar_t>& w : wide) pointers.push_back(w.data());
  const WORD type = level == Level::Error     ? EVENTLOG_ERROR_TYPE
                    : level == Level::Warning ? EVENTLOG_WARNING_TYPE
                                              : EVENTLOG_INFORMATION_TYPE;
  return ReportEventW(handle_.Get(), type, 0, id, nullptr, static_cast<WORD>(pointers.size()), 0,
                      pointers.empty() ? nullptr : pointers.data(), nullptr) != FALSE;
}

}  // namespace fw
