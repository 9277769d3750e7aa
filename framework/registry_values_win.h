#pragma once

// Values of a registry key read as they are stored, for a caller that judges them itself (group
// policy, which anyone with the rights can fill with anything). The framework only reads: the
// key and the names are the caller's.

#include <windows.h>

#include <cstddef>
#include <string>

namespace fw {

struct TRegistryValue {
  bool present = false;
  DWORD type = 0;
  // Its bytes; texts (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) as the A functions give them, in the
  // ANSI code page, with whatever terminators they were stored with.
  std::string data;
  // Larger than MaxRegistryValueBytes: not read, data is empty.
  bool tooLong = false;
};

// The largest value read whole; more than any value of ours can mean.
constexpr DWORD MaxRegistryValueBytes = 64 * 1024;

// Each of the count names of keyPath below root into values[i]; a missing key or value, or one
// the system does not let us read, is not present. The 64-bit view where there is one, which is
// where the policy editor writes on 64-bit Windows.
void ReadRegistryValues(HKEY root, const char* keyPath, const char* const* names, std::size_t count,
                        TRegistryValue* values);

// WM_SETTINGCHANGE with "Policy": Windows has applied group policy again (wParam 1: the
// computer's, 0: the user's). Every top-level window gets it.
bool IsPolicyChange(UINT message, LPARAM lParam);

}  // namespace fw
