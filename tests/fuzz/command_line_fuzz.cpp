// The command line reader on any bytes: it never fails, what it accepts is exactly the accepted
// form written plainly, and what it shows back of the input is printable ASCII.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "backup/command_line.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// The accepted form, written plainly: spaces, /auto or -auto in any case, spaces, H:MM or HH:MM,
// spaces, and nothing else, in at most MaxCommandLineLength bytes.
bool Accepted(const std::string& text, std::string& hour, std::string& minute) {
  if (text.size() > backup::MaxCommandLineLength) return false;
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  if (text.size() - i < 5 || (text[i] != '/' && text[i] != '-')) return false;
  const std::string name = text.substr(i + 1, 4);
  for (std::size_t k = 0; k < 4; ++k) {
    if ((name[k] | 0x20) != "auto"[k]) return false;
  }
  i += 5;
  const std::size_t spaces = i;
  while (i < text.size() && IsSpace(text[i])) ++i;
  if (i == spaces) return false;
  const std::size_t start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  const std::size_t hourDigits = i - start;
  if (hourDigits < 1 || hourDigits > 2 || i >= text.size() || text[i] != ':') return false;
  ++i;
  if (i + 2 > text.size() || !IsDigit(text[i]) || !IsDigit(text[i + 1])) return false;
  hour = text.substr(start, hourDigits);
  minute = text.substr(i, 2);
  i += 2;
  while (i < text.size() && IsSpace(text[i])) ++i;
  return i == text.size();
}

bool OnlySpaces(const std::string& text) {
  for (char c : text) {
    if (!IsSpace(c)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Kind = backup::StartRequest::Kind;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const backup::StartRequest request = backup::ReadCommandLine(text);

  std::string hour, minute;
  const bool accepted = Accepted(text, hour, minute);
  Check((request.kind == Kind::AutoBackup) == accepted);
  Check((request.kind == Kind::Plain) == (OnlySpaces(text) && text.size() <= backup::MaxCommandLineLength));
  if (accepted) {
    Check(request.hour == hour && request.minute == minute);
    // A time as the program reads it is one it also reads when written out again.
    const backup::StartRequest again = backup::ReadCommandLine("/auto " + hour + ":" + minute);
    Check(again.kind == Kind::AutoBackup && again.hour == hour && again.minute == minute);
  }
  if (request.kind == Kind::NotUnderstood) {
    Check(request.problem != backup::StartRequest::Problem::None);
    Check(request.words.size() <= 27);
    for (char c : request.words) Check(c >= 0x20 && c < 0x7F);
    Check(!backup::NotUnderstoodMessage(request).empty());
  } else {
    Check(request.problem == backup::StartRequest::Problem::None && request.words.empty());
  }
  return 0;
}
