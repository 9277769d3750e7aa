// The base's Win32 part against the real system, under Wine: the local time read as the system's
// own calendar counts it, a file's time shown by its own date's rule, and the owned handles given back to the system by their release calls.

#include <gtest/gtest.h>

#include <msiquery.h>
#include <tlhelp32.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "base/file_time_win.h"
#include "base/handles_win.h"
#include "base/local_time_win.h"

namespace {

std::string Text(const base::LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

SYSTEMTIME At(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
  SYSTEMTIME st = {};
  st.wYear = year;
  st.wMonth = month;
  st.wDay = day;
  st.wHour = hour;
  st.wMinute = minute;
  st.wSecond = second;
  return st;
}

std::uint64_t FileTimeOf(const SYSTEMTIME& st) {
  FILETIME ft;
  if (!SystemTimeToFileTime(&st, &ft)) return 0;
  return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

SYSTEMTIME SystemTimeOf(std::uint64_t fileTime) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(fileTime);
  ft.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
  SYSTEMTIME st = {};
  FileTimeToSystemTime(&ft, &st);
  return st;
}

struct EndCase {
  SYSTEMTIME last;  // the last second of a day, a month or a year
  const char* lastText;
  const char* nextText;  // one second later, as the system's calendar has it
};

// The system's one second on, read back as a LocalTime, is the next day, month or year, and the
// base's wall seconds count the same seconds since 1970 as the system's FILETIME does.
TEST(LocalTimeWin, TheSystemsCalendarAndTheBaseAgreeAtMonthAndYearEnds) {
  const std::uint64_t unixEpoch = 116444736000000000ull;  // 1970-01-01 in FILETIME units
  const std::uint64_t oneSecond = 10000000;
  const EndCase cases[] = {
      {At(1999, 12, 31, 23, 59, 59), "1999-12-31 23:59:59", "2000-01-01 00:00:00"},
      {At(2000, 2, 28, 23, 59, 59), "2000-02-28 23:59:59", "2000-02-29 00:00:00"},
      {At(2000, 2, 29, 23, 59, 59), "2000-02-29 23:59:59", "2000-03-01 00:00:00"},
      {At(2026, 12, 31, 23, 59, 59), "2026-12-31 23:59:59", "2027-01-01 00:00:00"},
      {At(2027, 2, 28, 23, 59, 59), "2027-02-28 23:59:59", "2027-03-01 00:00:00"},
      {At(2027, 4, 30, 23, 59, 59), "2027-04-30 23:59:59", "2027-05-01 00:00:00"},
      {At(2100, 2, 28, 23, 59, 59), "2100-02-28 23:59:59", "2100-03-01 00:00:00"},
  };
  for (const EndCase& c : cases) {
    const std::uint64_t fileTime = FileTimeOf(c.last);
    ASSERT_NE(fileTime, 0u) << c.lastText;
    const base::LocalTime last = base::FromSystemTime(c.last);
    const base::LocalTime next = base::FromSystemTime(SystemTimeOf(fileTime + oneSecond));
    EXPECT_EQ(Text(last), c.lastText);
    EXPECT_EQ(Text(next), c.nextText);
    EXPECT_EQ(base::WallSeconds(last), static_cast<std::int64_t>((fileTime - unixEpoch) / oneSecond)) << c.lastText;
    EXPECT_EQ(base::WallSeconds(next), base::WallSeconds(last) + 1) << c.lastText;
  }
}

// A file's time as the workstation's clock showed it, by the rule of its own date. The test runs
// in Central European time (TZ=Europe/Berlin): UTC+1, UTC+2 from the last Sunday of March 02:00
// to the last Sunday of October 03:00.
TEST(LocalTimeWin, AFilesTimeIsShownByTheRuleOfItsOwnDate) {
  const struct {
    SYSTEMTIME utc;
    const char* local;
  } cases[] = {
      {At(2026, 12, 19, 18, 30, 0), "2026-12-19 19:30:00"},
      {At(2026, 7, 1, 12, 0, 0), "2026-07-01 14:00:00"},
      // The clocks go forward: 01:59:59 is followed by 03:00:00.
      {At(2026, 3, 29, 0, 59, 59), "2026-03-29 01:59:59"},
      {At(2026, 3, 29, 1, 0, 0), "2026-03-29 03:00:00"},
      // And back: 02:30 comes twice, an hour apart.
      {At(2026, 10, 25, 0, 30, 0), "2026-10-25 02:30:00"},
      {At(2026, 10, 25, 1, 30, 0), "2026-10-25 02:30:00"},
      {At(2026, 10, 25, 2, 0, 0), "2026-10-25 03:00:00"},
  };
  for (const auto& c : cases) {
    base::LocalTime local;
    ASSERT_TRUE(base::LocalFromFileTime(FileTimeOf(c.utc), local)) << c.local;
    EXPECT_EQ(c.local, Text(local));
  }
}

bool KernelHandleOpen(HANDLE h) {
  DWORD flags = 0;
  return GetHandleInformation(h, &flags) != FALSE;
}

bool KeyOpen(HKEY key) {
  DWORD subkeys = 0;
  return RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr) == ERROR_SUCCESS;
}

// Owned, the handle stays open; reset, the system no longer knows it. Nothing else of this
// thread makes handles in between, so its value is not given out again meanwhile.
template <class Owned, class IsOpen>
void ExpectGivenBackOnReset(const char* kind, typename Owned::Type raw, IsOpen isOpen) {
  ASSERT_TRUE(isOpen(raw)) << kind << ": none was made";
  Owned owned(raw);
  EXPECT_TRUE(owned) << kind;
  EXPECT_TRUE(isOpen(raw)) << kind << ": closed while owned";
  owned.Reset();
  EXPECT_FALSE(owned) << kind;
  EXPECT_FALSE(isOpen(raw)) << kind << ": still open after the reset";
}

// An MSI handle the installer no longer knows has no field count.
bool MsiRecordOpen(MSIHANDLE record) { return MsiRecordGetFieldCount(record) != static_cast<UINT>(-1); }

TEST(OwnedHandles, EachKindIsGivenBackToTheSystemByItsReset) {
  ExpectGivenBackOnReset<base::UniqueKernelHandle>("event", CreateEventA(nullptr, TRUE, FALSE, nullptr),
                                                   KernelHandleOpen);
  ExpectGivenBackOnReset<base::UniqueSnapshot>("snapshot", CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0),
                                               KernelHandleOpen);
  char folder[MAX_PATH];
  char path[MAX_PATH];
  ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
  ASSERT_NE(GetTempFileNameA(folder, "vb", 0, path), 0u);
  ExpectGivenBackOnReset<base::UniqueFile>(
      "file", CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr),
      KernelHandleOpen);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
  ExpectGivenBackOnReset<base::UniqueRegistryKey>("registry key", key, KeyOpen);
  ExpectGivenBackOnReset<base::UniqueMsiHandle>("MSI record", MsiCreateRecord(1), MsiRecordOpen);
}

// Moved, the DC stays the window's and usable; once its last owner goes it is back with the
// window (a DC given back already is refused by ReleaseDC). The screen's DC has no window: it is
// owned by its DC alone and given back when another is moved over it.
TEST(OwnedHandles, AWindowDCMovesAndGoesBackToItsWindowWithItsLastOwner) {
  HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  HDC raw = nullptr;
  {
    base::WindowDC first(window);
    raw = first.Get();
    ASSERT_NE(raw, nullptr);
    base::WindowDC second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_EQ(second.Get(), raw);
    EXPECT_GT(GetDeviceCaps(second.Get(), LOGPIXELSY), 0);
    base::WindowDC screen(nullptr);
    EXPECT_TRUE(screen) << "the screen's DC owned as none";
    const HDC screenRaw = screen.Get();
    ASSERT_NE(screenRaw, raw);
    screen = std::move(second);  // the screen's DC goes back; the window's moves on
    EXPECT_EQ(ReleaseDC(nullptr, screenRaw), 0) << "the screen's DC not given back";
    EXPECT_EQ(screen.Get(), raw);
    EXPECT_GT(GetDeviceCaps(screen.Get(), LOGPIXELSY), 0);
  }
  EXPECT_EQ(ReleaseDC(window, raw), 0) << "not given back to its window";
  DestroyWindow(window);
}

TEST(OwnedHandles, AFailedCreationOwnsNothing) {
  // CreateFile fails with INVALID_HANDLE_VALUE, OpenEvent and RegOpenKeyEx leave null.
  const base::UniqueFile file(CreateFileA("Q:\\no such folder\\no such file", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                          0, nullptr));
  EXPECT_FALSE(file);
  const base::UniqueKernelHandle event(OpenEventA(SYNCHRONIZE, FALSE, "Veldrane.NoSuchEvent"));
  EXPECT_FALSE(event);
  base::UniqueRegistryKey key;
  EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Veldrane no such key", 0, KEY_QUERY_VALUE, key.Put()),
            ERROR_SUCCESS);
  EXPECT_FALSE(key);
}

}  // namespace
