// The command line reader on any bytes: it never fails, what it accepts is exactly the accepted
// forms written plainly, and what it shows back of the input is printable code page 936. Whether
// a pattern is one is the pattern's own rule (CheckPattern, without an environment here).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "backup/command_line.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text + ' ') {
    if (!IsSpace(c)) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

bool Named(const std::string& word, const char* name) {
  if (word.size() < 2 || (word[0] != '/' && word[0] != '-')) return false;
  const std::string rest = word.substr(1);
  if (rest.size() != std::strlen(name)) return false;
  for (std::size_t k = 0; k < rest.size(); ++k) {
    if ((rest[k] >= 'A' && rest[k] <= 'Z' ? rest[k] + 32 : rest[k]) != name[k]) return false;
  }
  return true;
}

// The word with code page 936's full-width digits and colon (A3 B0..BA) as ASCII; its other
// two-byte characters as '#'.
std::string Halved(const std::string& word) {
  std::string out;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    if (c >= 0x81 && c <= 0xFE && i + 1 < word.size()) {
      const unsigned char d = static_cast<unsigned char>(word[++i]);
      out += c == 0xA3 && d >= 0xB0 && d <= 0xBA ? static_cast<char>('0' + d - 0xB0) : '#';
    } else {
      out += c < 0x80 ? static_cast<char>(c) : '#';
    }
  }
  return out;
}

// H:MM or HH:MM, hour 0-23, minute 0-59.
bool Time(const std::string& word, int& hour, int& minute) {
  const std::string t = Halved(word);
  const std::size_t colon = t.find(':');
  if ((colon != 1 && colon != 2) || t.size() != colon + 3) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (i != colon && !IsDigit(t[i])) return false;
  }
  hour = std::atoi(t.substr(0, colon).c_str());
  minute = std::atoi(t.substr(colon + 1).c_str());
  return hour <= 23 && minute <= 59;
}

bool AnySwitch(const std::string& word) {
  for (const char* name : {"auto", "catchup", "wake", "expect", "?", "help"}) {
    if (Named(word, name)) return true;
  }
  return false;
}

// The words as the accepted forms have them: split at blanks, a word that begins with a quote
// running to the next quote, which ends it. False for a quote anywhere else.
bool Tokens(const std::string& text, std::vector<std::string>& tokens, std::vector<bool>& quoted) {
  for (std::size_t at = 0; at < text.size();) {
    if (IsSpace(text[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    if (text[at] == '"') {
      end = text.find('"', at + 1);
      if (end == std::string::npos || (end + 1 < text.size() && !IsSpace(text[end + 1]))) return false;
      ++end;
    } else {
      while (end < text.size() && !IsSpace(text[end])) {
        if (text[end] == '"') return false;
        ++end;
      }
    }
    tokens.push_back(text.substr(at, end - at));
    quoted.push_back(text[at] == '"');
    at = end;
  }
  return true;
}

std::string Trim(const std::string& text) {
  std::size_t from = 0;
  std::size_t to = text.size();
  while (from < to && IsSpace(text[from])) ++from;
  while (to > from && IsSpace(text[to - 1])) --to;
  return text.substr(from, to - from);
}

// The accepted forms, written plainly: /auto TIME, with /catchup and /wake each at most once before
// or after it, and /expect PATTERN or /expect "PATTERN" once anywhere (also alone), in at most
// MaxCommandLineLength bytes besides the pattern, without control characters but tabs, and without
// quotes but around the pattern.
bool Accepted(const std::string& text, int& hour, int& minute, bool& catchUp, bool& wake, bool& timeSeen,
              std::string& expect) {
  for (char c : text) {
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) return false;
  }
  std::vector<std::string> w;
  std::vector<bool> quoted;
  if (!Tokens(text, w, quoted)) return false;
  catchUp = false;
  wake = false;
  timeSeen = false;
  expect.clear();
  bool expectSeen = false;
  std::size_t patternBytes = 0;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (quoted[i]) return false;
    if (!timeSeen && Named(w[i], "auto")) {
      if (i + 1 >= w.size() || quoted[i + 1] || !Time(w[i + 1], hour, minute)) return false;
      timeSeen = true;
      ++i;
    } else if (!catchUp && Named(w[i], "catchup")) {
      catchUp = true;
    } else if (!wake && Named(w[i], "wake")) {
      wake = true;
    } else if (!expectSeen && Named(w[i], "expect")) {
      if (i + 1 >= w.size() || (!quoted[i + 1] && AnySwitch(w[i + 1]))) return false;
      const std::string& next = w[++i];
      patternBytes = next.size();
      expect = Trim(quoted[i] ? next.substr(1, next.size() - 2) : next);
      if (backup::CheckPattern(expect, backup::TextEncoding::CodePage936, nullptr).problem !=
          backup::PatternProblem::None) {
        return false;
      }
      expectSeen = true;
    } else {
      return false;
    }
  }
  if (text.size() - patternBytes > backup::MaxCommandLineLength) return false;
  return timeSeen || (expectSeen && !catchUp && !wake);
}

// Printable code page 936: ASCII from space to '~', and whole two-byte characters.
bool Printable(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F) return false;
      continue;
    }
    if (c < 0x81 || c == 0xFF || i + 1 >= text.size()) return false;
    const unsigned char d = static_cast<unsigned char>(text[++i]);
    if (d < 0x40 || d == 0x7F || d == 0xFF) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Kind = backup::StartRequest::Kind;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const backup::StartRequest request = backup::ReadCommandLine(text);

  int hour = 0, minute = 0;
  bool catchUp = false;
  bool wake = false;
  bool timeSeen = false;
  std::string expect;
  const bool accepted = Accepted(text, hour, minute, catchUp, wake, timeSeen, expect);
  Check((request.kind == Kind::AutoBackup) == (accepted && timeSeen));
  const std::vector<std::string> words = Words(text);
  Check((request.kind == Kind::Plain) ==
        ((words.empty() && text.size() <= backup::MaxCommandLineLength) || (accepted && !timeSeen)));
  if (accepted) {
    Check(request.expect == expect);
    // As the installer writes it, quoted, the pattern is read the same.
    if (!expect.empty()) Check(backup::ReadCommandLine("/expect \"" + expect + "\"").expect == expect);
  } else {
    Check(request.expect.empty());
  }
  if (accepted && timeSeen) {
    Check(request.time.hour == hour && request.time.minute == minute && request.catchUp == catchUp &&
          request.wake == wake);
    // A time as the program reads it is one it also reads when written out again, as the
    // installer writes it into the shortcuts.
    const backup::StartRequest again = backup::ReadCommandLine("/auto " + backup::WrittenTime(request.time));
    Check(again.kind == Kind::AutoBackup && again.time.hour == hour && again.time.minute == minute);
  }
  if (request.kind == Kind::Usage) Check(!words.empty() && (Named(words[0], "?") || Named(words[0], "help")));
  if (request.kind == Kind::NotUnderstood) {
    Check(request.problem != backup::StartRequest::Problem::None);
    Check(request.words.size() <= backup::ShownWordsLength + 3);
    Check(Printable(request.words));
    Check(request.words.empty() || (request.words.front() != ' ' && request.words.back() != ' '));
    Check(request.words.find("  ") == std::string::npos);
    Check(!backup::NotUnderstoodMessage(request, backup::AppliedDaily()).empty());
    // The event's line, shown by the same rules; empty only for a line of nothing but spaces.
    Check(request.line.size() <= backup::ShownLineLength + 3);
    Check(Printable(request.line));
    Check(request.line.empty() || (request.line.front() != ' ' && request.line.back() != ' '));
    Check(request.line.find("  ") == std::string::npos);
    const backup::Event event = backup::RefusedEvent(request, backup::AppliedDaily());
    Check(event.strings.size() == 4);
    for (const std::string& s : event.strings) Check(!s.empty());
  } else {
    Check(request.problem == backup::StartRequest::Problem::None && request.words.empty());
  }
  return 0;
}
