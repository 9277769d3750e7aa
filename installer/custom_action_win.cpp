// The package's one custom action, CheckProperties: a DLL in the Binary table, run at once in both
// sequences after AppSearch has read the remembered values and before LaunchConditions. It reads
// AUTOTIME, CATCHUP, WAKE, WORKDIR and BACKUPFILES as given, sets what the tables use
// (AutoTimeSetting, CatchUpSetting, WakeSetting and BackupFilesSetting for the registry,
// ShortcutArguments for both shortcuts, WORKDIR
// itself trimmed or remembered), and, for a value that cannot work, PropertyProblems: the launch
// condition shows it and ends the installation with 1603 before anything is changed. Windows Installer's conditions
// cannot read a time, and the rule for one is the program's own.
//
// Properties go through the W functions: the A ones convert with the system's code page, which
// on an administrator's English Windows is not 936.

#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <string>
#include <vector>

#include "base/handles_win.h"
#include "installer/property_checks.h"

namespace {

// Wide texts in plain buffers, null-terminated: std::wstring would bring the runtime's whole
// prebuilt set of its members into the DLL.
using WideText = std::vector<wchar_t>;

std::string Utf8(const wchar_t* text, int length) {
  if (length <= 0) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, &out[0], n, nullptr, nullptr);
  return out;
}

WideText Wide(const std::string& text) {
  const int n = text.empty() ? 0
                             : MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  WideText out(n > 0 ? n + 1 : 1, L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// An unset property reads as empty.
bool GetProperty(MSIHANDLE install, const wchar_t* name, std::string& value) {
  wchar_t none[1] = L"";
  DWORD size = 0;
  UINT r = MsiGetPropertyW(install, name, none, &size);
  if (r == ERROR_SUCCESS) {
    value.clear();
    return true;
  }
  if (r != ERROR_MORE_DATA) return false;
  WideText text(size + 1, L'\0');
  size = static_cast<DWORD>(text.size());
  r = MsiGetPropertyW(install, name, text.data(), &size);
  if (r != ERROR_SUCCESS) return false;
  value = Utf8(text.data(), static_cast<int>(size));
  return true;
}

// An empty value removes the property.
bool SetProperty(MSIHANDLE install, const wchar_t* name, const std::string& value) {
  return MsiSetPropertyW(install, name, Wide(value).data()) == ERROR_SUCCESS;
}

// A line in the installation's log. The text goes in as a field, not as the template, so that
// brackets in a given value are not read as formatting.
void Log(MSIHANDLE install, const std::string& text) {
  const base::UniqueMsiHandle record(MsiCreateRecord(1));
  if (!record) return;
  MsiRecordSetStringW(record.Get(), 0, L"CheckProperties: [1]");
  MsiRecordSetStringW(record.Get(), 1, Wide(text).data());
  MsiProcessMessage(install, INSTALLMESSAGE_INFO, record.Get());
}

// The drive as this process sees it: in the execute sequence that is the installer's service,
// which sees no drive that only the user has mapped.
installer::DriveKind DriveOf(char letter) {
  const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
  switch (GetDriveTypeW(root)) {
    case DRIVE_NO_ROOT_DIR:
      return installer::DriveKind::Missing;
    case DRIVE_REMOTE:
      return installer::DriveKind::Network;
    default:
      return installer::DriveKind::Local;
  }
}

UINT Check(MSIHANDLE install) {
  installer::GivenProperties given;
  if (!GetProperty(install, L"AUTOTIME", given.autoTime) || !GetProperty(install, L"WORKDIR", given.workDir) ||
      !GetProperty(install, L"REMEMBERED_AUTOTIME", given.rememberedAutoTime) ||
      !GetProperty(install, L"REMEMBERED_WORKDIR", given.rememberedWorkDir) ||
      !GetProperty(install, L"CATCHUP", given.catchUp) ||
      !GetProperty(install, L"REMEMBERED_CATCHUP", given.rememberedCatchUp) ||
      !GetProperty(install, L"WAKE", given.wake) ||
      !GetProperty(install, L"REMEMBERED_WAKE", given.rememberedWake) ||
      !GetProperty(install, L"BACKUPFILES", given.backupFiles) ||
      !GetProperty(install, L"REMEMBERED_BACKUPFILES", given.rememberedBackupFiles) ||
      !GetProperty(install, L"REMOVE", given.remove)) {
    Log(install, "the properties could not be read");
    return ERROR_INSTALL_FAILURE;
  }
  const installer::CheckedProperties checked = installer::CheckProperties(given, DriveOf);
  bool set = SetProperty(install, L"PropertyProblems", checked.problems);
  if (checked.problems.empty()) {
    set = SetProperty(install, L"AutoTimeSetting", checked.autoTime) && set;
    set = SetProperty(install, L"CatchUpSetting", checked.catchUp) && set;
    set = SetProperty(install, L"WakeSetting", checked.wake) && set;
    set = SetProperty(install, L"BackupFilesSetting", checked.backupFiles) && set;
    set = SetProperty(install, L"ShortcutArguments", checked.arguments) && set;
    if (checked.workDir != given.workDir) set = SetProperty(install, L"WORKDIR", checked.workDir) && set;
    Log(install, "AUTOTIME " + checked.autoTime + ", CATCHUP " + checked.catchUp + ", WAKE " + checked.wake +
                     ", BACKUPFILES " + checked.backupFiles +
                     ", shortcut arguments \"" + checked.arguments + "\", WORKDIR " +
                     (checked.workDir.empty() ? std::string("the install folder") : checked.workDir));
  } else {
    Log(install, checked.problems);
  }
  if (!set) {
    Log(install, "the properties could not be set");
    return ERROR_INSTALL_FAILURE;
  }
  return ERROR_SUCCESS;
}

}  // namespace

// Nothing here throws (the MinGW build has no exceptions): see runtime/gcc_runtime_win.cpp.
extern "C" UINT __stdcall CheckProperties(MSIHANDLE install) { return Check(install); }
