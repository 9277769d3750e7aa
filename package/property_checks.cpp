#include "package/property_checks.h"

#include "backup/command_line.h"
#include "backup/schedule.h"

namespace package {

const char* const AutoTimeOff = "off";
const char* const CatchUpOn = "on";
const char* const CatchUpOff = "off";

namespace {

// Longer values are shown cut short in the message, so that it still fits a message box.
constexpr std::size_t ShownLength = 60;

bool IsSpace(char c) { return c == ' ' || c == '\t'; }
bool IsSlash(char c) { return c == '\\' || c == '/'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Trimmed(const std::string& text) {
  std::size_t from = 0;
  std::size_t to = text.size();
  while (from < to && IsSpace(text[from])) ++from;
  while (to > from && IsSpace(text[to - 1])) --to;
  return text.substr(from, to - from);
}

// ASCII letters in any case.
bool SameWord(const std::string& value, const char* word) {
  std::size_t i = 0;
  for (; i < value.size() && word[i]; ++i) {
    if (Lower(value[i]) != Lower(word[i])) return false;
  }
  return i == value.size() && !word[i];
}

// The value as the message quotes it: control characters as "?", at most ShownLength characters
// (UTF-8 sequences kept whole).
std::string Shown(const std::string& value) {
  std::string shown;
  std::size_t characters = 0;
  for (char c : value) {
    const unsigned char u = static_cast<unsigned char>(c);
    const bool continuation = (u & 0xC0) == 0x80;
    if (!continuation && characters++ == ShownLength) return shown + u8"…";
    shown += u < 0x20 || u == 0x7F ? '?' : c;
  }
  return shown;
}

// The given value, or the remembered one when none is given.
struct Chosen {
  std::string value;
  bool remembered = false;
};

Chosen Choose(const std::string& given, const std::string& remembered) {
  Chosen chosen;
  chosen.value = Trimmed(given);
  if (chosen.value.empty()) {
    chosen.value = Trimmed(remembered);
    chosen.remembered = !chosen.value.empty();
  }
  return chosen;
}

// Problems are paragraphs of the one message.
void AddProblem(CheckedProperties& checked, const std::string& text) {
  if (!checked.problems.empty()) checked.problems += "\r\n\r\n";
  checked.problems += text;
}

std::string Subject(const char* property, const Chosen& chosen) {
  // "the value of X" / "the value of X remembered by the last installation"
  return (chosen.remembered ? u8"上次安装记下的 " + std::string(property) + u8" 值“"
                            : std::string(property) + u8" 的值“") +
         Shown(chosen.value) + u8"”";
}

// The program's own reading of "/auto" and the time, and the range check of its switch-on.
bool ReadTime(const std::string& value, std::string& time) {
  backup::StartRequest request = backup::ReadCommandLine("/auto " + value);
  if (request.kind != backup::StartRequest::Kind::AutoBackup) return false;
  if (!backup::NormalizeTimeBoxes(request.hour, request.minute)) return false;
  time = request.hour + ":" + request.minute;
  return true;
}

void CheckAutoTime(const GivenProperties& given, CheckedProperties& checked) {
  const Chosen chosen = Choose(given.autoTime, given.rememberedAutoTime);
  checked.autoTime = AutoTimeOff;
  if (chosen.value.empty() || SameWord(chosen.value, AutoTimeOff)) return;
  std::string time;
  if (!ReadTime(chosen.value, time)) {
    // ... is not a valid time. Write HH:MM or H:MM (hour 0-23, minute 00-59), e.g. AUTOTIME=02:30;
    // AUTOTIME=off for no time: the program then starts with the automatic backup off.
    AddProblem(checked, Subject("AUTOTIME", chosen) +
                            u8"不是有效的时间。请写成 HH:MM 或 H:MM（时 0-23，分 00-59），例如 AUTOTIME=02:30；"
                            u8"AUTOTIME=off 表示不定时，程序启动时不开启自动备份。");
    return;
  }
  checked.autoTime = time;
  checked.arguments = "/auto " + time;
}

// After CheckAutoTime: catch-up is something the time does, so it is refused where it is asked for
// without one. A remembered "on" stays remembered while the time is off, and applies again when a
// time is given, as each property is remembered on its own.
void CheckCatchUp(const GivenProperties& given, CheckedProperties& checked) {
  const Chosen chosen = Choose(given.catchUp, given.rememberedCatchUp);
  checked.catchUp = CatchUpOff;
  if (chosen.value.empty() || SameWord(chosen.value, "off") || SameWord(chosen.value, "0")) return;
  if (!SameWord(chosen.value, "on") && !SameWord(chosen.value, "1")) {
    // ... is not a valid value. Write CATCHUP=on (or 1) to catch up a missed daily backup once,
    // CATCHUP=off (or 0) for not.
    AddProblem(checked, Subject("CATCHUP", chosen) +
                            u8"不是有效的值。请写成 CATCHUP=on（或 1）：错过的自动备份补做一次；"
                            u8"或 CATCHUP=off（或 0）：不补做。");
    return;
  }
  checked.catchUp = CatchUpOn;
  if (!checked.arguments.empty()) {
    checked.arguments += " /catchup";
  } else if (!chosen.remembered && checked.problems.empty()) {
    // ... only works with a time: give AUTOTIME too, e.g. AUTOTIME=02:30 CATCHUP=on.
    AddProblem(checked, Subject("CATCHUP", chosen) +
                            u8"只能和定时一起使用，现在没有定时。请同时给出 AUTOTIME，例如 AUTOTIME=02:30 CATCHUP=on。");
  }
}

void CheckWorkDir(const GivenProperties& given, CheckedProperties& checked) {
  const Chosen chosen = Choose(given.workDir, given.rememberedWorkDir);
  checked.workDir = chosen.value;
  const std::string& dir = chosen.value;
  if (dir.empty()) return;
  // Write a full path that begins with a drive letter, e.g. WORKDIR="D:\veldrane\backup".
  const char* const accepted = u8"请写成以盘符开头的完整路径，例如 WORKDIR=\"D:\\veldrane\\backup\"。";
  if (dir.size() >= 2 && IsSlash(dir[0]) && IsSlash(dir[1])) {
    // ... is a network path (begins with \\): cmd.exe cannot use it as its current folder, runs in
    // the Windows folder instead and finds neither script.
    AddProblem(checked, Subject("WORKDIR", chosen) +
                            u8"是网络路径（以 \\\\ 开头）。cmd.exe 不能以网络路径作为当前文件夹，会改在 Windows "
                            u8"文件夹中运行，找不到 expdata.cmd 和 autoexpdata.cmd。" +
                            accepted);
  } else if (dir.size() < 3 || !IsLetter(dir[0]) || dir[1] != ':' || !IsSlash(dir[2])) {
    // ... is not a full path.
    AddProblem(checked, Subject("WORKDIR", chosen) + u8"不是完整路径。" + accepted);
  } else {
    // Windows Installer joins and compares folders with backslashes.
    for (char& c : checked.workDir) {
      if (c == '/') c = '\\';
    }
  }
}

}  // namespace

CheckedProperties CheckProperties(const GivenProperties& given) {
  CheckedProperties checked;
  CheckAutoTime(given, checked);
  CheckCatchUp(given, checked);
  CheckWorkDir(given, checked);
  if (SameWord(Trimmed(given.remove), "all")) {
    checked.problems.clear();
  } else if (!checked.problems.empty()) {
    // The installation has been cancelled; nothing was changed.
    AddProblem(checked, u8"安装已取消，没有做任何更改。");
  }
  return checked;
}

}  // namespace package
