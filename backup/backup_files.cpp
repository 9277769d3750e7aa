#include "backup/backup_files.h"

#include <utility>

#include "backup/ascii.h"
#include "base/code_page_936.h"

namespace backup {

namespace {

// The length in bytes of the character at text[at] (never 0), and in units how many UTF-16 units
// Windows makes of it. In UTF-8 each byte is walked alone (no byte of a longer character is
// ASCII) and the character is counted at its first byte; in code page 936 a lead byte takes its
// second byte with it, which may be a backslash or a |.
std::size_t CharacterAt(std::string_view text, std::size_t at, TextEncoding encoding, std::size_t& units) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  if (encoding == TextEncoding::Utf8) {
    units = (c & 0xC0) == 0x80 ? 0 : c >= 0xF0 ? 2 : 1;  // beyond the BMP: a surrogate pair
    return 1;
  }
  units = 1;
  return base::IsGbkLeadByte(c) && at + 1 < text.size() && base::IsGbkTrailByte(static_cast<unsigned char>(text[at + 1]))
             ? 2
             : 1;
}

bool IsStep(std::string_view name) {
  return !name.empty() && name.size() <= 2 && name[0] == '.' && name.back() == '.';
}

// One text, as written or as expanded, against the one form, in one walk: the path as Windows
// reads it is made on the way (backslashes only, a doubled one read as one).
CheckedPattern CheckForm(std::string_view text, TextEncoding encoding) {
  // In front: a drive's "X:" and its backslash, or the two of \\server\share; the walk
  // begins after them.
  const bool drive = text.size() >= 3 && IsAsciiLetter(text[0]) && text[1] == ':' && IsPathSeparator(text[2]);
  const bool share = !drive && text.size() >= 2 && IsPathSeparator(text[0]) && IsPathSeparator(text[1]);
  std::string path(text.data(), drive ? 3 : share ? 2 : 0);
  for (char& c : path) c = IsPathSeparator(c) ? '\\' : c;
  std::size_t units = path.size();
  std::size_t closed = 0;          // the parts after those a backslash has ended
  std::size_t part = path.size();  // where the part being read begins in path
  bool relative = !drive && !share;
  bool forbidden = false;
  bool wildcard = false;  // in the part being read
  bool wildcardInFolder = false;
  for (std::size_t at = path.size(), length = 0; at < text.size(); at += length) {
    std::size_t width = 0;
    length = CharacterAt(text, at, encoding, width);
    const char c = text[at];
    if (length == 1 && IsPathSeparator(c)) {
      const std::string_view name(path.data() + part, path.size() - part);
      if (name.empty()) {
        relative = relative || (share && closed < 2);  // \\\server, \\server\\share
        continue;
      }
      relative = relative || IsStep(name);
      wildcardInFolder = wildcardInFolder || wildcard;
      wildcard = false;
      path += '\\';
      ++units;
      ++closed;
      part = path.size();
      continue;
    }
    if (length == 1) {
      forbidden = forbidden || IsForbiddenInPath(c, at);
      wildcard = wildcard || c == '*' || c == '?';
    }
    path.append(text.data() + at, length);
    units += width;
  }
  const std::string_view name(path.data() + part, path.size() - part);
  // A share needs its server and its name; \\server\share alone is a folder.
  const bool shareOnly = share && closed < 2;
  if (shareOnly && !(closed == 1 && !name.empty())) relative = true;
  CheckedPattern checked;
  checked.problem = text.empty()                      ? PatternProblem::Empty
                    : forbidden                       ? PatternProblem::ForbiddenCharacter
                    : relative || IsStep(name)        ? PatternProblem::Relative
                    : name.empty() || shareOnly       ? PatternProblem::NoFileName
                    : wildcardInFolder                ? PatternProblem::WildcardInFolder
                    : units > MaxPatternLength        ? PatternProblem::TooLong
                                                      : PatternProblem::None;
  if (checked.problem == PatternProblem::None) {
    checked.folder.assign(path, 0, part);
    checked.name.assign(path, part, std::string::npos);
    checked.path.swap(path);
  }
  return checked;
}

// Every %NAME% of text replaced as the environment expands it; false, with the name, for one it
// does not set (it comes back as written). A percent sign that begins no reference stays.
bool ExpandVariables(const std::string& text, const Environment& environment, std::string& expanded,
                     std::string& undefined) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t close = text[at] == '%' ? text.find('%', at + 1) : std::string::npos;
    if (close == std::string::npos || close == at + 1) {  // "%%": the first is a plain percent sign
      expanded += text[at++];
      continue;
    }
    const std::string reference = text.substr(at, close - at + 1);
    const std::string value = environment.Expanded(reference);
    if (value == reference) {
      undefined = reference.substr(1, reference.size() - 2);
      return false;
    }
    expanded += value;
    at = close + 1;
  }
  return true;
}

}  // namespace

const char* WordOf(PatternProblem problem) {
  switch (problem) {
    case PatternProblem::None: return "-";
    case PatternProblem::Empty: return "empty";
    case PatternProblem::Relative: return "relative";
    case PatternProblem::NoFileName: return "no-file-name";
    case PatternProblem::WildcardInFolder: return "wildcard-in-folder";
    case PatternProblem::ForbiddenCharacter: return "forbidden-character";
    case PatternProblem::TooLong: return "too-long";
    case PatternProblem::UndefinedVariable: return "undefined-variable";
  }
  return "-";
}

CheckedPattern CheckPattern(std::string_view written, TextEncoding encoding, const Environment* environment) {
  const CheckedPattern asWritten = CheckForm(Trimmed(written), encoding);
  if (asWritten.problem != PatternProblem::None || !environment) return asWritten;
  std::string expanded;
  std::string undefined;
  if (!ExpandVariables(asWritten.path, *environment, expanded, undefined)) {
    CheckedPattern checked;
    checked.problem = PatternProblem::UndefinedVariable;
    checked.variable = undefined;
    return checked;
  }
  return CheckForm(expanded, encoding);
}

RunFileCheck CheckRunFile(const FilesSeen& seen, FileTime runStarted) {
  RunFileCheck check;
  if (seen.windowsError != 0) {
    check.kind = RunFileCheck::Kind::FolderUnreadable;
    check.windowsError = seen.windowsError;
    return check;
  }
  const FileTime earliest = runStarted > CoarseTimeAllowance ? runStarted - CoarseTimeAllowance : 0;
  if (seen.largeEnoughFound && seen.newestLargeEnough.written >= earliest) {
    check.kind = RunFileCheck::Kind::Found;
    check.file = seen.newestLargeEnough;
    return check;
  }
  check.kind = RunFileCheck::Kind::NotFound;
  if (seen.count == 0) return check;
  // Had the newest match been written since and been large enough, it would have been found.
  check.file = seen.newest;
  check.instead = seen.newest.written < earliest ? RunFileCheck::Instead::OlderFile
                  : seen.newest.size == 0      ? RunFileCheck::Instead::EmptyFile
                                               : RunFileCheck::Instead::SmallerFile;
  return check;
}

AgeCheck CheckBackupAge(const FilesSeen& seen, std::uint32_t maxHours) {
  AgeCheck check;
  if (maxHours == 0) return check;
  if (seen.windowsError != 0) {
    check.kind = AgeCheck::Kind::FolderUnreadable;
    check.windowsError = seen.windowsError;
    return check;
  }
  if (!seen.largeEnoughFound) {
    check.kind = AgeCheck::Kind::NoBackup;
    return check;
  }
  constexpr FileTime hour = 3600 * FileTimeSecond;
  check.newest = seen.newestLargeEnough;
  // A time after the look's (a clock set back since, or another computer's for a share) is no age.
  const FileTime age = seen.lookedAt > check.newest.written ? seen.lookedAt - check.newest.written : 0;
  check.hours = static_cast<std::int64_t>(age / hour);
  check.kind = age >= maxHours * hour ? AgeCheck::Kind::Old : AgeCheck::Kind::Fresh;
  return check;
}

FreeSpace CheckFreeSpace(std::uint64_t freeBytes, std::uint32_t minFreeMB, const FilesSeen& seen) {
  if (minFreeMB == 0) return FreeSpace::NotChecked;
  if (seen.windowsError == 0 && seen.largeEnoughFound && freeBytes < seen.newestLargeEnough.size) {
    return FreeSpace::BelowNewest;
  }
  if (freeBytes < static_cast<std::uint64_t>(minFreeMB) * 1024 * 1024) return FreeSpace::BelowMinimum;
  return FreeSpace::Enough;
}

}  // namespace backup
