// The package's checks of AUTOTIME, CATCHUP, WAKE, WORKDIR and BACKUPFILES on any bytes (the
// input's lines: AUTOTIME, WORKDIR, the remembered AUTOTIME and WORKDIR, REMOVE, CATCHUP, the
// remembered CATCHUP, WAKE, the remembered WAKE, BACKUPFILES, the remembered BACKUPFILES): they
// never fail, and what they let through is only ever a time the program reads after /auto or
// "off", catch-up and wake only beside a time, a full path on a drive without the characters
// Windows forbids, short enough for the scripts' paths, and a pattern the program's rule takes
// as it stands. The shortcuts' arguments never carry anything of the given text but that time
// and that pattern, quoted.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "backup/backup_files.h"
#include "backup/command_line.h"
#include "installer/property_checks.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string Line(const std::string& text, std::size_t& at) {
  const std::size_t end = text.find('\n', at);
  const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
  at = end == std::string::npos ? text.size() : end + 1;
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  installer::GivenProperties given;
  given.autoTime = Line(text, at);
  given.workDir = Line(text, at);
  given.rememberedAutoTime = Line(text, at);
  given.rememberedWorkDir = Line(text, at);
  given.remove = Line(text, at);
  given.catchUp = Line(text, at);
  given.rememberedCatchUp = Line(text, at);
  given.wake = Line(text, at);
  given.rememberedWake = Line(text, at);
  given.backupFiles = Line(text, at);
  given.rememberedBackupFiles = Line(text, at);
  // Every drive local: the drive's kind is the custom action's question to Windows.
  const installer::CheckedProperties checked = installer::CheckProperties(given, nullptr);

  // An uninstall (REMOVE=ALL in any case) takes the remembered folder back without a check.
  std::string remove = given.remove;
  remove.erase(0, remove.find_first_not_of(" \t"));
  remove.erase(remove.find_last_not_of(" \t") + 1);
  for (char& c : remove) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  const bool uninstall = remove == "all";
  Check(!uninstall || checked.problems.empty());
  if (!checked.problems.empty()) {
    for (char c : checked.problems) Check(static_cast<unsigned char>(c) >= 0x20 || c == '\r' || c == '\n');
    return 0;
  }
  // The pattern last, whole and quoted, as the program's rule takes it; or none.
  std::string arguments = checked.arguments;
  if (checked.backupFiles == installer::AutoTimeOff) {
    Check(arguments.find("/expect") == std::string::npos);
  } else {
    const backup::CheckedPattern pattern =
        backup::CheckPattern(checked.backupFiles, backup::TextEncoding::Utf8, nullptr);
    Check(pattern.problem == backup::PatternProblem::None && pattern.path == checked.backupFiles);
    Check(checked.backupFiles.find('"') == std::string::npos && checked.backupFiles.back() != '\\');
    const std::string expect = "/expect \"" + checked.backupFiles + "\"";
    Check(arguments.size() >= expect.size() && arguments.compare(arguments.size() - expect.size(), expect.size(), expect) == 0);
    arguments.erase(arguments.size() - expect.size());
    if (!arguments.empty()) {
      Check(arguments.back() == ' ');
      arguments.pop_back();
    }
  }
  if (checked.autoTime == installer::AutoTimeOff) {
    Check(arguments.empty());
  } else {
    // "HH:MM" that can come, passed on as the program reads it.
    const std::string& t = checked.autoTime;
    Check(t.size() == 5 && IsDigit(t[0]) && IsDigit(t[1]) && t[2] == ':' && IsDigit(t[3]) && IsDigit(t[4]));
    const bool catchUp = checked.catchUp == installer::CatchUpOn;
    const bool wake = checked.wake == installer::CatchUpOn;
    const std::string withoutWake = "/auto " + t + (catchUp ? " /catchup" : "");
    Check(arguments == withoutWake + (wake ? " /wake" : ""));
    const backup::StartRequest request = backup::ReadCommandLine(withoutWake);
    Check(request.kind == backup::StartRequest::Kind::AutoBackup && request.catchUp == catchUp);
    Check(backup::WrittenTime(request.time) == t);
  }
  const std::string& dir = checked.workDir;
  if (!dir.empty() && !uninstall) {
    Check(dir.size() >= 3 && IsLetter(dir[0]) && dir[1] == ':' && dir[2] == '\\' && dir.find('/') == std::string::npos);
    Check(dir.front() != ' ' && dir.front() != '\t' && dir.back() != ' ' && dir.back() != '\t');
    Check(dir.size() <= 3 * installer::MaxWorkDirLength && dir.find_first_of("<>\"|?*", 0) == std::string::npos &&
          dir.find(':', 2) == std::string::npos);
    for (char c : dir) Check(static_cast<unsigned char>(c) >= 0x20);
  }
  return 0;
}
