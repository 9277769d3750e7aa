/*
 * Reads and writes single strings in one registry key of the current user, through the ANSI calls.
 * Each method opens the key anew with only the access it needs, so no call depends on an earlier
 * one.
 */
#include "framework/user_settings_win.h"

#include <windows.h>

#include "base/handles_win.h"

namespace fw {

namespace {

std::size_t Length(const char* text) {
  std::size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

}  // namespace

bool TUserSettings::ReadString(const char* name, char* buffer, std::size_t bufferSize) const {
  if (bufferSize == 0) return false;
  // Set before the key is opened, so that the early return below also leaves an empty string.
  buffer[0] = '\0';
  base::UniqueRegistryKey key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath_, 0, KEY_QUERY_VALUE, key.Put()) != ERROR_SUCCESS) return false;
  // A value that does not fit is refused by the call itself.
  DWORD type = 0;
  DWORD size = static_cast<DWORD>(bufferSize);
  const LONG result = RegQueryValueExA(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  // The stored bytes need not end with a terminator, nor stop at the first one.
  std::size_t length = 0;
  // After a failed call size may exceed the buffer, so the scan below runs only on success.
  bool plain = result == ERROR_SUCCESS && type == REG_SZ;
  if (plain) {
    while (length < size && buffer[length] != '\0') ++length;
    for (std::size_t i = length; i < size; ++i) {
      if (buffer[i] != '\0') plain = false;
    }
    // With bufferSize 4, "abc" plus its terminator gives length 3 and passes; four characters
    // without one give 4, leaving no room for the terminator.
    if (length >= bufferSize) plain = false;
  }
  if (!plain) {
    buffer[0] = '\0';
    return false;
  }
  buffer[length] = '\0';
  return true;
}

bool TUserSettings::WriteString(const char* name, const char* value) const {
  base::UniqueRegistryKey key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath_, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                      key.Put(), nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // REG_SZ sizes include the terminator: "on" is stored as 3 bytes. value must not be null, as
  // Length reads it unchecked.
  return RegSetValueExA(key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                        static_cast<DWORD>(Length(value) + 1)) == ERROR_SUCCESS;
}

}  // namespace fw
