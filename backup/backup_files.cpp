#include "backup/backup_files.h"

#include <vector>

#include "backup/ascii.h"
#include "base/code_page_936.h"

namespace backup {

namespace {

// The length in bytes of the character at text[at] (never 0), and in units how many UTF-16 units
// Windows makes of it. A byte that begins no whole character is one of its own.
std::size_t CharacterAt(std::string_view text, std::size_t at, TextEncoding encoding, std::size_t& units) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  units = 1;
  if (c < 0x80) return 1;
  if (encoding == TextEncoding::CodePage936) {
    return base::IsGbkLeadByte(c) && at + 1 < text.size() &&
                   base::IsGbkTrailByte(static_cast<unsigned char>(text[at + 1]))
               ? 2
               : 1;
  }
  const std::size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 1;
  if (at + length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  }
  if (length == 4) units = 2;  // beyond the BMP: a surrogate pair
  return length;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// What Windows allows in no name. A colon is judged by where it stands.
bool IsForbidden(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == '<' || c == '>' || c == '"' || c == '|';
}

// The text between two backslashes (or slashes), as bytes of the text.
struct Part {
  std::size_t from = 0;
  std::size_t to = 0;
  std::size_t units = 0;
  bool wildcard = false;
  bool Empty() const { return from == to; }
};

bool IsStep(std::string_view text, const Part& part) {
  const std::string_view name = text.substr(part.from, part.to - part.from);
  return name == "." || name == "..";
}

CheckedPattern Refused(PatternProblem problem) {
  CheckedPattern checked;
  checked.problem = problem;
  return checked;
}

// One text, as written or as expanded, against the one form.
CheckedPattern CheckForm(std::string_view text, TextEncoding encoding) {
  if (text.empty()) return Refused(PatternProblem::Empty);
  std::vector<Part> parts(1);
  bool forbidden = false;
  for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
    std::size_t units = 0;
    length = CharacterAt(text, at, encoding, units);
    const char c = text[at];
    if (length == 1 && IsSeparator(c)) {
      parts.back().to = at;
      parts.emplace_back();
      parts.back().from = at + 1;
      continue;
    }
    if (length == 1) {
      forbidden = forbidden || IsForbidden(c) || (c == ':' && at != 1);
      if (c == '*' || c == '?') parts.back().wildcard = true;
    }
    parts.back().units += units;
  }
  parts.back().to = text.size();
  if (forbidden) return Refused(PatternProblem::ForbiddenCharacter);

  // In front: a drive's "X:" and its backslash, or \\server\share.
  std::string root;
  std::size_t rootUnits = 0;
  std::size_t first = 0;  // the first part after the root
  bool wildcardInFolder = false;
  if (parts.size() >= 2 && parts[0].to - parts[0].from == 2 && IsLetter(text[0]) && text[1] == ':') {
    root.assign(text.data(), 2);
    root += '\\';
    rootUnits = 3;
    first = 1;
  } else if (parts.size() >= 4 && parts[0].Empty() && parts[1].Empty() && !parts[2].Empty() && !parts[3].Empty() &&
             !IsStep(text, parts[2]) && !IsStep(text, parts[3])) {
    root = "\\\\";
    root.append(text, parts[2].from, parts[2].to - parts[2].from);
    root += '\\';
    root.append(text, parts[3].from, parts[3].to - parts[3].from);
    root += '\\';
    rootUnits = 4 + parts[2].units + parts[3].units;
    wildcardInFolder = parts[2].wildcard || parts[3].wildcard;
    first = 4;
  } else {
    return Refused(PatternProblem::Relative);
  }

  // Then the folders and the name: a doubled backslash is one, as Windows reads it.
  std::vector<Part> names;
  for (std::size_t i = first; i < parts.size(); ++i) {
    if (!parts[i].Empty() || i + 1 == parts.size()) names.push_back(parts[i]);
  }
  for (const Part& part : names) {
    if (IsStep(text, part)) return Refused(PatternProblem::Relative);
  }
  if (names.empty() || names.back().Empty()) return Refused(PatternProblem::NoFileName);
  for (std::size_t i = 0; i + 1 < names.size(); ++i) wildcardInFolder = wildcardInFolder || names[i].wildcard;
  if (wildcardInFolder) return Refused(PatternProblem::WildcardInFolder);

  CheckedPattern checked;
  checked.folder = root;
  std::size_t units = rootUnits;
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    checked.folder.append(text, names[i].from, names[i].to - names[i].from);
    checked.folder += '\\';
    units += names[i].units + 1;
  }
  checked.name.assign(text, names.back().from, names.back().to - names.back().from);
  units += names.back().units;
  if (units > MaxPatternLength) return Refused(PatternProblem::TooLong);
  checked.path = checked.folder + checked.name;
  return checked;
}

// Every %NAME% of text replaced as the environment expands it; false, with the name, for one it
// does not set (it comes back as written). A percent sign that begins no reference stays.
bool ExpandVariables(const std::string& text, const Environment& environment, std::string& expanded,
                     std::string& undefined) {
  expanded.clear();
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('%', at);
    const std::size_t close = open == std::string::npos ? std::string::npos : text.find('%', open + 1);
    if (close == std::string::npos) break;
    expanded.append(text, at, open - at);
    if (close == open + 1) {  // "%%": the first is a plain percent sign
      expanded += '%';
      at = open + 1;
      continue;
    }
    const std::string reference = text.substr(open, close - open + 1);
    const std::string value = environment.Expanded(reference);
    if (value == reference) {
      undefined = text.substr(open + 1, close - open - 1);
      return false;
    }
    expanded += value;
    at = close + 1;
  }
  expanded.append(text, at, std::string::npos);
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
    CheckedPattern checked = Refused(PatternProblem::UndefinedVariable);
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
