// The file look against a real folder under Wine: files of chosen sizes and times (SetFileTime),
// directories and other names beside them, an empty and a missing folder, the answer of a look
// on the system's thread pool arriving as a message, the free space and the environment.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/handles_win.h"
#include "framework/file_look_win.h"

namespace {

// Only a hang reaches this, however loaded the machine.
const DWORD kHangMs = 120000;
const UINT kLookEnded = WM_APP + 29;
const std::uint64_t kSecond = 10000000;

// A folder of its own under the prefix's temporary folder, with its last backslash, removed with
// what was made in it.
class Folder {
 public:
  explicit Folder(const char* name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    path_ = std::string(temp) + name + "-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(path_.c_str(), nullptr);
  }
  ~Folder() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      if (!DeleteFileA(it->c_str())) RemoveDirectoryA(it->c_str());
    }
    RemoveDirectoryA(path_.c_str());
  }
  const std::string& Path() const { return path_; }

  // A file of size bytes (its end set, nothing written) last written at the given time.
  bool File(const std::string& name, std::uint64_t size, std::uint64_t written) {
    const std::string file = path_ + name;
    base::UniqueFile handle(CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!handle) return false;
    made_.push_back(file);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(written);
    time.dwHighDateTime = static_cast<DWORD>(written >> 32);
    return SetFilePointerEx(handle.Get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(handle.Get()) &&
           SetFileTime(handle.Get(), nullptr, nullptr, &time);
  }
  bool Directory(const std::string& name) {
    const std::string dir = path_ + name;
    if (!CreateDirectoryA(dir.c_str(), nullptr)) return false;
    made_.push_back(dir);
    return true;
  }

 private:
  std::string path_;
  std::vector<std::string> made_;
};

std::uint64_t Now() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// Whole seconds, as every file system keeps them.
std::uint64_t SecondsAgo(std::uint64_t now, std::uint64_t seconds) { return now / kSecond * kSecond - seconds * kSecond; }

TEST(FileLook, TheNewestMatchingFileAndTheNewestOfTheMinimumSizeNeverADirectory) {
  Folder folder("veldrane-look");
  const std::uint64_t now = Now();
  ASSERT_TRUE(folder.File("exp1217.dmp", 5000000000ull, SecondsAgo(now, 2 * 86400)));  // beyond 4 GiB
  ASSERT_TRUE(folder.File("exp1218.dmp", 1024, SecondsAgo(now, 86400)));
  ASSERT_TRUE(folder.File("exp1219.dmp", 1023, SecondsAgo(now, 3600)));
  ASSERT_TRUE(folder.File("EXP1219b.DMP", 0, SecondsAgo(now, 1800)));
  // Newer, but not a matching file: a directory named like one, other names.
  ASSERT_TRUE(folder.Directory("exp1220.dmp"));
  ASSERT_TRUE(folder.File("exp1220.dmp_old", 4096, SecondsAgo(now, 60)));
  ASSERT_TRUE(folder.File("exp1220.log", 4096, SecondsAgo(now, 60)));

  const base::NewestFiles seen = fw::LookForFiles(folder.Path(), "exp*.dmp", 1024);
  EXPECT_EQ(0u, seen.windowsError);
  EXPECT_EQ(4u, seen.count);
  EXPECT_EQ("EXP1219b.DMP", seen.newest.name);
  EXPECT_EQ(0u, seen.newest.size);
  EXPECT_EQ(SecondsAgo(now, 1800), seen.newest.written);
  ASSERT_TRUE(seen.largeEnoughFound);
  EXPECT_EQ("exp1218.dmp", seen.newestLargeEnough.name);
  EXPECT_EQ(1024u, seen.newestLargeEnough.size);
  EXPECT_EQ(SecondsAgo(now, 86400), seen.newestLargeEnough.written);
  EXPECT_GE(seen.lookedAt, now);

  // The largest: its size whole beyond 32 bits.
  const base::NewestFiles large = fw::LookForFiles(folder.Path(), "exp*.dmp", 1025);
  ASSERT_TRUE(large.largeEnoughFound);
  EXPECT_EQ("exp1217.dmp", large.newestLargeEnough.name);
  EXPECT_EQ(5000000000ull, large.newestLargeEnough.size);
  // One name, and the directory alone.
  EXPECT_EQ(1u, fw::LookForFiles(folder.Path(), "exp1219.dmp", 0).count);
  const base::NewestFiles directory = fw::LookForFiles(folder.Path(), "exp1220.dmp", 0);
  EXPECT_EQ(0u, directory.windowsError);
  EXPECT_EQ(0u, directory.count);
}

TEST(FileLook, AnEmptyFolderHasNoFileAFolderThatCannotBeReadSaysWhy) {
  Folder folder("veldrane-empty");
  const base::NewestFiles empty = fw::LookForFiles(folder.Path(), "*.dmp", 1024);
  EXPECT_EQ(0u, empty.windowsError);
  EXPECT_EQ(0u, empty.count);
  EXPECT_FALSE(empty.largeEnoughFound);

  const base::NewestFiles missing = fw::LookForFiles(folder.Path() + "missing\\", "*.dmp", 1024);
  EXPECT_EQ(static_cast<std::uint32_t>(ERROR_PATH_NOT_FOUND), missing.windowsError);
  EXPECT_EQ(0u, missing.count);
  const base::NewestFiles noDrive = fw::LookForFiles("Q:\\backup\\", "*.dmp", 1024);
  EXPECT_NE(0u, noDrive.windowsError);

  // A file where the folder should be.
  ASSERT_TRUE(folder.File("backup", 10, SecondsAgo(Now(), 10)));
  EXPECT_NE(0u, fw::LookForFiles(folder.Path() + "backup\\", "*.dmp", 1024).windowsError);
}

// A window of the test's thread that only holds what is posted to it.
class Window {
 public:
  Window() : window_(CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr)) {}
  ~Window() { DestroyWindow(window_); }
  HWND Handle() const { return window_; }
  // Waits, with the thread's messages going, for the look's message.
  bool LookEnded() {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kHangMs) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.hwnd == window_ && msg.message == kLookEnded) return true;
        DispatchMessageA(&msg);
      }
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    return false;
  }

 private:
  HWND window_;
};

TEST(FileLook, OnThePoolItsAnswerArrivesAsAMessageAndIsTakenOnce) {
  Folder folder("veldrane-pool");
  const std::uint64_t now = Now();
  ASSERT_TRUE(folder.File("exp1219.dmp", 2048, SecondsAgo(now, 60)));
  Window window;
  fw::TFileLook look;
  fw::FileLookAnswer answer;
  EXPECT_FALSE(look.Take(answer));  // none started
  ASSERT_TRUE(look.Start(window.Handle(), kLookEnded, folder.Path(), "exp*.dmp", 1024, true));
  ASSERT_TRUE(window.LookEnded());
  EXPECT_FALSE(look.Going());
  ASSERT_TRUE(look.Take(answer));
  EXPECT_EQ(0u, answer.files.windowsError);
  EXPECT_EQ(1u, answer.files.count);
  EXPECT_EQ("exp1219.dmp", answer.files.newestLargeEnough.name);
  EXPECT_EQ(0u, answer.freeSpaceError);
  EXPECT_GT(answer.freeBytes, 0u);
  EXPECT_FALSE(look.Take(answer));  // taken once

  // A missing folder: the error, and no free space asked of it.
  ASSERT_TRUE(look.Start(window.Handle(), kLookEnded, folder.Path() + "missing\\", "exp*.dmp", 1024, true));
  ASSERT_TRUE(window.LookEnded());
  ASSERT_TRUE(look.Take(answer));
  EXPECT_EQ(static_cast<std::uint32_t>(ERROR_PATH_NOT_FOUND), answer.files.windowsError);
  EXPECT_NE(0u, answer.freeSpaceError);
}

// Looks asked one after another, each given up at once or asked again while it goes: a second
// is refused while the first goes, none touches what was given up (the process would fall
// over), and the last one's answer is whole.
TEST(FileLook, LooksGivenUpOrAskedAgainWhileTheyGoLeaveNothingBehind) {
  Folder folder("veldrane-many");
  const std::uint64_t now = Now();
  for (int i = 0; i < 500; ++i) ASSERT_TRUE(folder.File("exp" + std::to_string(i) + ".dmp", 1024 + i, now - i * kSecond));
  Window window;
  int refused = 0;
  for (int i = 0; i < 100; ++i) {
    fw::TFileLook given;
    ASSERT_TRUE(given.Start(window.Handle(), kLookEnded, folder.Path(), "exp*.dmp", 1024, true));
    if (!given.Start(window.Handle(), kLookEnded, folder.Path(), "exp*.dmp", 1024, true)) {
      EXPECT_EQ(static_cast<DWORD>(ERROR_BUSY), GetLastError());
      EXPECT_TRUE(given.Going());
      ++refused;
    }
  }
  // Each second start comes at once after its first, which lists 500 files on another thread:
  // never refused, the rule would be untried.
  EXPECT_GT(refused, 0);
  fw::TFileLook look;
  ASSERT_TRUE(look.Start(window.Handle(), kLookEnded, folder.Path(), "exp*.dmp", 1400, false));
  fw::FileLookAnswer answer;
  while (!look.Take(answer)) ASSERT_TRUE(window.LookEnded());
  EXPECT_EQ(500u, answer.files.count);
  EXPECT_EQ("exp0.dmp", answer.files.newest.name);
  EXPECT_EQ("exp376.dmp", answer.files.newestLargeEnough.name);  // the newest of 1400 bytes or more
}

TEST(FileLook, FreeSpaceAndTheEnvironmentAsWindowsGivesThem) {
  Folder folder("veldrane-free");
  std::uint64_t bytes = 0;
  EXPECT_EQ(0u, fw::FreeSpaceOf(folder.Path(), bytes));
  EXPECT_GT(bytes, 0u);
  EXPECT_NE(0u, fw::FreeSpaceOf(folder.Path() + "missing\\", bytes));

  const std::string value(3000, 'v');  // longer than the first room the expansion tries
  ASSERT_TRUE(SetEnvironmentVariableA("VELDRANE_LOOK_TEST", value.c_str()));
  std::string expanded;
  ASSERT_TRUE(fw::ExpandEnvironment("D:\\%VELDRANE_LOOK_TEST%\\x.dmp", expanded));
  EXPECT_EQ("D:\\" + value + "\\x.dmp", expanded);
  ASSERT_TRUE(fw::ExpandEnvironment("\\\\server\\backup\\%VELDRANE_NOT_SET%-*.dmp", expanded));
  EXPECT_EQ("\\\\server\\backup\\%VELDRANE_NOT_SET%-*.dmp", expanded);
  SetEnvironmentVariableA("VELDRANE_LOOK_TEST", nullptr);
}

}  // namespace
