#include "framework/registry_values_win.h"

#include "base/handles_win.h"

namespace fw {

namespace {

// A value that grows between asking its size and reading it is asked again, a few times.
const int kReadAttempts = 4;

void ReadValue(HKEY key, const char* name, TRegistryValue& value) {
  value = TRegistryValue();
  DWORD type = 0;
  DWORD size = 0;
  LONG result = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
  if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA) return;
  value.present = true;
  value.type = type;
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    if (size > MaxRegistryValueBytes) break;
    if (size == 0) return;
    value.data.resize(size);
    DWORD read = size;
    result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value.data[0]), &read);
    if (result == ERROR_SUCCESS) {
      value.type = type;
      value.data.resize(read < size ? read : size);
      return;
    }
    if (result != ERROR_MORE_DATA) {
      // Gone, or no longer ours to read, since its size was asked.
      value = TRegistryValue();
      return;
    }
    size = read;
  }
  value.data.clear();
  value.tooLong = true;
}

}  // namespace

void ReadRegistryValues(HKEY root, const char* keyPath, const char* const* names, std::size_t count,
                        TRegistryValue* values) {
  for (std::size_t i = 0; i < count; ++i) values[i] = TRegistryValue();
  base::UniqueRegistryKey key;
  if (RegOpenKeyExA(root, keyPath, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.Put()) != ERROR_SUCCESS) return;
  for (std::size_t i = 0; i < count; ++i) ReadValue(key.Get(), names[i], values[i]);
}

bool IsPolicyChange(UINT message, LPARAM lParam) {
  return message == WM_SETTINGCHANGE && lParam != 0 && lstrcmpiA(reinterpret_cast<const char*>(lParam), "Policy") == 0;
}

}  // namespace fw
