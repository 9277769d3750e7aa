#pragma once

// A few string values of the current user's own key under HKEY_CURRENT_USER: the only place a
// program keeps anything between its runs. Values are read as they are, never trusted: a value
// of another type, or longer than the caller's buffer, is no value.

#include <cstddef>

namespace fw {

class TUserSettings {
 public:
  // keyPath below HKEY_CURRENT_USER, e.g. "Software\\Company\\Program".
  explicit TUserSettings(const char* keyPath) : keyPath_(keyPath) {}

  // A REG_SZ value of fewer than bufferSize characters, into buffer with its terminator; false
  // when the key or the value is missing, of another type or longer (buffer then holds "").
  bool ReadString(const char* name, char* buffer, std::size_t bufferSize) const;
  // Creates the key when needed; false when the system refused.
  bool WriteString(const char* name, const char* value) const;

 private:
  const char* keyPath_;
};

}  // namespace fw
