#include "installer/property_checks.h"

#include "backup/ascii.h"
#include "backup/backup_files.h"
#include "backup/time_of_day.h"

namespace installer {

const char* const AutoTimeOff = "off";
const char* const CatchUpOn = "on";
const char* const CatchUpOff = "off";

namespace {

using backup::IsAsciiLetter;
using backup::IsPathSeparator;
using backup::SameWord;
using backup::Trimmed;

// Longer values are shown cut short in the message, so that it still fits a message box.
constexpr std::size_t ShownLength = 60;
// The scripts' paths, WORKDIR + "\autoexpdata.cmd" and a NUL, within MAX_PATH (260).
static_assert(MaxWorkDirLength + 16 + 1 == 260, "the longer script's path within MAX_PATH");


// The length of the UTF-8 character at text[at] when it is a whole one, else 0.
std::size_t Utf8Length(const std::string& text, std::size_t at) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  std::size_t length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// The value as the message quotes it: at most ShownLength characters, each whole; control
// characters (also DEL and U+0080-U+009F) and bytes that are no whole character as "?".
std::string Shown(const std::string& value) {
  std::string shown;
  std::size_t characters = 0;
  for (std::size_t at = 0, length = 0; at < value.size(); at += length) {
    if (characters++ == ShownLength) return shown + u8"…";
    length = Utf8Length(value, at);
    const unsigned char c = static_cast<unsigned char>(value[at]);
    const bool control = c < 0x20 || c == 0x7F || (c == 0xC2 && length == 2 && static_cast<unsigned char>(value[at + 1]) < 0xA0);
    if (length == 0 || control) {
      shown += '?';
      length = length ? length : 1;
    } else {
      shown.append(value, at, length);
    }
  }
  return shown;
}

// Characters as Windows counts them in a path: UTF-16 units.
std::size_t Utf16Length(const std::string& text) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8Length(text, at);
    units += length == 4 ? 2 : 1;
    at += length ? length : 1;
  }
  return units;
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

void CheckAutoTime(const GivenProperties& given, CheckedProperties& checked) {
  const Chosen chosen = Choose(given.autoTime, given.rememberedAutoTime);
  checked.autoTime = AutoTimeOff;
  if (chosen.value.empty() || SameWord(chosen.value, AutoTimeOff)) return;
  // The program's one time rule, as it reads /auto.
  backup::TimeOfDay time;
  if (backup::ReadWrittenTime(chosen.value, backup::TextEncoding::Utf8, time) != backup::TimeReading::Valid) {
    // ... is not a valid time. Write HH:MM or H:MM (hour 0-23, minute 00-59; digits and colon
    // full-width or half-width), e.g. AUTOTIME=02:30; AUTOTIME=off for no time: the program then
    // starts with the automatic backup off.
    AddProblem(checked, Subject("AUTOTIME", chosen) +
                            u8"不是有效的时间。请写成 HH:MM 或 H:MM（时 0-23，分 00-59，数字和冒号用全角或半角都可以），"
                            u8"例如 AUTOTIME=02:30；AUTOTIME=off 表示不定时，程序启动时不开启自动备份。");
    return;
  }
  checked.autoTime = backup::WrittenTime(time);
  checked.arguments = "/auto " + checked.autoTime;
}

// A switch the shortcuts add beside the time: its property, the switch, and the message's words
// for what "on" and "off" do.
struct TimeSwitch {
  const char* property;
  const char* argument;
  const char* onMeans;
  const char* offMeans;
};

// On: a missed daily backup caught up once; off: not. On: the sleeping computer woken at the
// daily time; off: not.
const TimeSwitch CatchUpSwitch = {"CATCHUP", " /catchup", u8"错过的自动备份补做一次", u8"不补做"};
const TimeSwitch WakeSwitch = {"WAKE", " /wake", u8"到了自动备份的时间唤醒睡眠中的计算机", u8"不唤醒"};

// After CheckAutoTime: catch-up and wake are something the time does, so each is refused where it
// is asked for without one (unless the time itself was refused). A remembered "on" stays
// remembered while the time is off, and applies again when a time is given, as each property is
// remembered on its own.
void CheckSwitch(const TimeSwitch& which, const std::string& given, const std::string& remembered, bool timeRefused,
                 CheckedProperties& checked, std::string& setting) {
  const Chosen chosen = Choose(given, remembered);
  setting = CatchUpOff;
  if (chosen.value.empty() || SameWord(chosen.value, "off") || SameWord(chosen.value, "0")) return;
  const std::string property = which.property;
  if (!SameWord(chosen.value, "on") && !SameWord(chosen.value, "1")) {
    // ... is not a valid value. Write X=on (or 1): ..., X=off (or 0): ....
    AddProblem(checked, Subject(which.property, chosen) + u8"不是有效的值。请写成 " + property + u8"=on（或 1）：" +
                            which.onMeans + u8"；或 " + property + u8"=off（或 0）：" + which.offMeans + u8"。");
    return;
  }
  setting = CatchUpOn;
  if (!checked.arguments.empty()) {
    checked.arguments += which.argument;
  } else if (!chosen.remembered && !timeRefused) {
    // ... only works with a time: give AUTOTIME too, e.g. AUTOTIME=02:30 X=on.
    AddProblem(checked, Subject(which.property, chosen) +
                            u8"只能和定时一起使用，现在没有定时。请同时给出 AUTOTIME，例如 AUTOTIME=02:30 " + property + u8"=on。");
  }
}

// A folder holds no wildcard either.
bool ForbiddenInFolder(char c, std::size_t at) { return backup::IsForbiddenInPath(c, at) || c == '?' || c == '*'; }

void CheckWorkDir(const GivenProperties& given, DriveQuery drives, CheckedProperties& checked) {
  const Chosen chosen = Choose(given.workDir, given.rememberedWorkDir);
  checked.workDir = chosen.value;
  const std::string& dir = chosen.value;
  if (dir.empty()) return;
  // Write a full path that begins with a drive letter, e.g. WORKDIR="D:\veldrane\backup".
  const char* const accepted = u8"请写成以盘符开头的完整路径，例如 WORKDIR=\"D:\\veldrane\\backup\"。";
  const std::string subject = Subject("WORKDIR", chosen);
  std::size_t forbidden = 0;
  while (forbidden < dir.size() && !ForbiddenInFolder(dir[forbidden], forbidden)) ++forbidden;
  static_assert(MaxWorkDirLength == 243, "the message below names the limit");
  if (dir.size() >= 2 && IsPathSeparator(dir[0]) && IsPathSeparator(dir[1])) {
    // ... is a network path (begins with \\): cmd.exe cannot use it as its current folder, runs in
    // the Windows folder instead and finds neither script.
    AddProblem(checked, subject +
                            u8"是网络路径（以 \\\\ 开头）。cmd.exe 不能以网络路径作为当前文件夹，会改在 Windows "
                            u8"文件夹中运行，找不到 expdata.cmd 和 autoexpdata.cmd。" +
                            accepted);
  } else if (dir.size() < 3 || !IsAsciiLetter(dir[0]) || dir[1] != ':' || !IsPathSeparator(dir[2])) {
    // ... is not a full path.
    AddProblem(checked, subject + u8"不是完整路径。" + accepted);
  } else if (forbidden < dir.size()) {
    // ... has characters that Windows does not allow in a folder name: < > " | ? * and invisible
    // (control) characters; a colon only right after the drive letter.
    AddProblem(checked, subject +
                            u8"里有 Windows 文件夹名中不允许的字符。不能使用 < > \" | ? * 和看不见的字符（显示为 ?），"
                            u8"冒号只能紧跟在盘符后面。" +
                            accepted);
  } else if (Utf16Length(dir) > MaxWorkDirLength) {
    // ... is too long: at most 243 characters, so that the scripts' paths stay within what Windows
    // allows (260 characters).
    AddProblem(checked, subject +
                            u8"太长：最多只能有 243 个字符，脚本的完整路径（再加上 \\autoexpdata.cmd）才不会超过 Windows "
                            u8"允许的 260 个字符。请选一个短一些的文件夹。");
  } else {
    const char letter = static_cast<char>(dir[0] & ~0x20);
    switch (drives ? drives(letter) : DriveKind::Local) {
      case DriveKind::Local:
        // Windows Installer joins and compares folders with backslashes.
        for (char& c : checked.workDir) {
          if (c == '/') c = '\\';
        }
        break;
      case DriveKind::Missing:
        // ... is on drive X:, which does not exist on this computer (or is a network drive that
        // only the user has mapped, which the installer's service cannot see).
        AddProblem(checked, subject + u8"在 " + std::string(1, letter) +
                                u8": 盘上，这台计算机上没有这个盘（或者它是只有当前用户映射的网络驱动器，安装程序的服务看不到）。"
                                u8"请选一个本机硬盘上的文件夹。");
        break;
      case DriveKind::Network:
        // ... is on X:, a network drive: the installer's service cannot make the folder there,
        // and the backup must not depend on the network.
        AddProblem(checked, subject + u8"在 " + std::string(1, letter) +
                                u8": 盘上，这是网络驱动器：安装程序的服务不能在网络驱动器上创建文件夹。请选一个本机硬盘上的文件夹。");
        break;
    }
  }
}

void CheckBackupFiles(const GivenProperties& given, CheckedProperties& checked) {
  const Chosen chosen = Choose(given.backupFiles, given.rememberedBackupFiles);
  checked.backupFiles = AutoTimeOff;
  if (chosen.value.empty() || SameWord(chosen.value, AutoTimeOff)) return;
  // The program's one rule for the form, on the text as written: the variables are the user's.
  const backup::CheckedPattern pattern = backup::CheckPattern(chosen.value, backup::TextEncoding::Utf8, nullptr);
  // Write a full path that begins with a drive letter or \\server\share; only the file name may hold
  // * and ?, e.g. BACKUPFILES="D:\backup\exp*.dmp"; BACKUPFILES=off for no check of the backup files.
  const char* const accepted =
      u8"请写成以盘符或 \\\\服务器\\共享 开头的完整路径，只有文件名可以用 * 和 ?，例如 "
      u8"BACKUPFILES=\"D:\\backup\\exp*.dmp\"；BACKUPFILES=off 表示不检查备份文件。";
  static_assert(backup::MaxPatternLength == 259, "the message below names the limit");
  const char* why = nullptr;
  switch (pattern.problem) {
    case backup::PatternProblem::None:
      checked.backupFiles = pattern.path;
      if (!checked.arguments.empty()) checked.arguments += ' ';
      // Quoted: a folder may have spaces, and a pattern never holds a quote nor ends with a backslash.
      checked.arguments += "/expect \"" + pattern.path + "\"";
      return;
    case backup::PatternProblem::Empty:  // not given: handled above
    case backup::PatternProblem::UndefinedVariable:  // not asked: no environment
    case backup::PatternProblem::Relative:
      why = u8"不是完整路径。";  // ... is not a full path.
      break;
    case backup::PatternProblem::NoFileName:
      // ... has no file name: after the last backslash comes the backup file's name.
      why = u8"没有文件名：最后一个反斜杠后面应该是备份文件的名称。";
      break;
    case backup::PatternProblem::WildcardInFolder:
      // ... has * or ? in a folder: only the file name, after the last backslash, may hold them.
      why = u8"的文件夹部分里有 * 或 ?：通配符只能用在最后一个反斜杠后面的文件名中。";
      break;
    case backup::PatternProblem::ForbiddenCharacter:
      // ... has characters that Windows does not allow in a name: < > " | and invisible (control)
      // characters; a colon only right after the drive letter.
      why = u8"里有 Windows 文件名中不允许的字符。不能使用 < > \" | 和看不见的字符（显示为 ?），冒号只能紧跟在盘符后面。";
      break;
    case backup::PatternProblem::TooLong:
      // ... is too long: at most 259 characters, the longest path Windows allows (260 with its end).
      why = u8"太长：最多只能有 259 个字符，这是 Windows 允许的路径长度。";
      break;
  }
  AddProblem(checked, Subject("BACKUPFILES", chosen) + why + accepted);
}

}  // namespace

CheckedProperties CheckProperties(const GivenProperties& given, DriveQuery drives) {
  CheckedProperties checked;
  CheckAutoTime(given, checked);
  const bool timeRefused = !checked.problems.empty();
  CheckSwitch(CatchUpSwitch, given.catchUp, given.rememberedCatchUp, timeRefused, checked, checked.catchUp);
  CheckSwitch(WakeSwitch, given.wake, given.rememberedWake, timeRefused, checked, checked.wake);
  CheckWorkDir(given, drives, checked);
  CheckBackupFiles(given, checked);
  if (SameWord(Trimmed(given.remove), "all")) {
    checked.problems.clear();
  } else if (!checked.problems.empty()) {
    // The installation has been cancelled; nothing was changed.
    AddProblem(checked, u8"安装已取消，没有做任何更改。");
  }
  return checked;
}

}  // namespace installer
