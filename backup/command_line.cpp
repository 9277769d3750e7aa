#include "backup/command_line.h"

#include "backup/ascii.h"
#include "base/code_page_936.h"

namespace backup {

namespace {

// The words are read as positions in the one text: [begin, end). Splitting at ASCII spaces and
// tabs is safe in code page 936: the second byte of a character is never below 0x40.
struct Word {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t Size() const { return end - begin; }
};

// The word that starts at or after `at`, empty when there is none.
Word NextWord(const std::string& text, std::size_t at) {
  Word word;
  while (at < text.size() && IsBlank(text[at])) ++at;
  word.begin = at;
  while (at < text.size() && !IsBlank(text[at])) ++at;
  word.end = at;
  return word;
}

// "/name" or "-name", the name in any case, the whole word.
bool IsSwitch(const std::string& text, const Word& word, const char* name) {
  return word.Size() >= 2 && (text[word.begin] == '/' || text[word.begin] == '-') &&
         SameWord(std::string_view(text.data() + word.begin + 1, word.Size() - 1), name);
}

// One character of code page 936 as a message may show it: its length in bytes at text[at],
// and whether it is printable (else it is shown as '?', one byte at a time).
std::size_t ShownCharacter(const std::string& text, std::size_t at, bool& printable) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  if (c < 0x80) {
    printable = c >= 0x20 && c != 0x7F;
    return 1;
  }
  // A whole two-byte character: the message shows it as typed.
  const unsigned char second = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
  printable = base::IsGbkLeadByte(c) && base::IsGbkTrailByte(second);
  return printable ? 2 : 1;
}

// text[begin, end) as a message or an event may show it (see StartRequest::words), cut after
// maxBytes. begin and end are at words' edges, so no space is kept at either end.
std::string Shown(const std::string& text, std::size_t begin, std::size_t end, std::size_t maxBytes) {
  std::string shown;
  for (std::size_t at = begin, length = 0; at < end; at += length) {
    bool printable = false;
    length = ShownCharacter(text, at, printable);
    const bool space = IsBlank(text[at]);
    if (space && IsBlank(text[at - 1])) continue;
    if (shown.size() + (printable && !space ? length : 1) > maxBytes) {
      if (!shown.empty() && shown.back() == ' ') shown.pop_back();
      shown += "...";
      break;
    }
    if (space) {
      shown += ' ';
    } else if (printable) {
      shown.append(text, at, length);
    } else {
      shown += '?';
    }
  }
  return shown;
}

// Not understood, with text[begin, end) as the words shown, and the whole line beside them.
StartRequest NotUnderstood(StartRequest::Problem problem, const std::string& text, std::size_t begin,
                           std::size_t end) {
  StartRequest request;
  request.kind = StartRequest::Kind::NotUnderstood;
  request.problem = problem;
  request.words = Shown(text, begin, end, ShownWordsLength);
  std::size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  std::size_t last = text.size();
  while (last > first && IsBlank(text[last - 1])) --last;
  request.line = Shown(text, first, last, ShownLineLength);
  return request;
}

// The word after /expect, which ends at `after`: a quoted one from its quote to the next, which
// must end the word; else the word. Empty where there is none, or its quote is not closed so.
Word PatternAfter(const std::string& text, std::size_t after) {
  Word word = NextWord(text, after);
  if (word.Size() == 0 || text[word.begin] != '"') return word;
  const std::size_t close = text.find('"', word.begin + 1);
  if (close == std::string::npos || (close + 1 < text.size() && !IsBlank(text[close + 1]))) return Word();
  word.end = close + 1;
  return word;
}

// The switch a word is, if any.
enum class Switch { Auto, CatchUp, Wake, Expect, Usage, None };

Switch SwitchOf(const std::string& text, const Word& word) {
  static const char* const names[] = {"auto", "catchup", "wake", "expect", "?", "help"};
  for (int i = 0; i < 6; ++i) {
    if (IsSwitch(text, word, names[i])) return static_cast<Switch>(i < 5 ? i : 4);
  }
  return Switch::None;
}

// The whole line's problem, with the line shown from its first word to its last.
StartRequest LineNotUnderstood(StartRequest::Problem problem, const std::string& text) {
  const Word first = NextWord(text, 0);
  std::size_t last = text.size();
  while (last > first.begin && IsBlank(text[last - 1])) --last;
  return NotUnderstood(problem, text, first.begin, last);
}

}  // namespace

StartRequest ReadCommandLine(const std::string& commandLine, const Environment* environment) {
  using Problem = StartRequest::Problem;
  // The first /expect's pattern: not counted in the line's length, and its quotes the only ones.
  Word pattern;
  for (Word word = NextWord(commandLine, 0); word.Size() != 0; word = NextWord(commandLine, word.end)) {
    if (SwitchOf(commandLine, word) == Switch::Expect) {
      pattern = PatternAfter(commandLine, word.end);
      break;
    }
  }
  if (commandLine.size() - pattern.Size() > MaxCommandLineLength) return LineNotUnderstood(Problem::TooLong, commandLine);
  const bool quoted = pattern.Size() != 0 && commandLine[pattern.begin] == '"';
  for (std::size_t at = 0; at < commandLine.size(); ++at) {
    const char c = commandLine[at];
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' && !(quoted && (at == pattern.begin || at + 1 == pattern.end))) {
      return LineNotUnderstood(Problem::Quote, commandLine);
    }
    if ((u < 0x20 && c != '\t') || u == 0x7F) return LineNotUnderstood(Problem::ControlCharacter, commandLine);
  }

  const Word first = NextWord(commandLine, 0);
  if (SwitchOf(commandLine, first) == Switch::Usage) {
    StartRequest usage;
    usage.kind = StartRequest::Kind::Usage;
    return usage;
  }

  // The switches in any order: /auto with its time, /catchup and /wake beside it, /expect with
  // its pattern.
  StartRequest request;
  bool autoSeen = false;
  Word catchUp;
  Word wake;
  for (Word word = first; word.Size() != 0; word = NextWord(commandLine, word.end)) {
    const Switch named = SwitchOf(commandLine, word);
    if (!autoSeen && named == Switch::Auto) {
      const Word time = NextWord(commandLine, word.end);
      const Switch instead = SwitchOf(commandLine, time);
      if (time.Size() == 0 || instead == Switch::CatchUp || instead == Switch::Wake || instead == Switch::Expect) {
        return NotUnderstood(Problem::MissingTime, commandLine, word.begin, word.end);
      }
      const std::string written(commandLine, time.begin, time.Size());
      switch (ReadWrittenTime(written, TextEncoding::CodePage936, request.time)) {
        case TimeReading::Valid:
          break;
        case TimeReading::NotATime:
          return NotUnderstood(Problem::BadTime, commandLine, time.begin, time.end);
        case TimeReading::NeverComes:
          return NotUnderstood(Problem::TimeNeverComes, commandLine, time.begin, time.end);
      }
      autoSeen = true;
      word = time;
    } else if (named == Switch::CatchUp) {
      if (request.catchUp) return NotUnderstood(Problem::CatchUpTwice, commandLine, word.begin, word.end);
      request.catchUp = true;
      catchUp = word;
    } else if (named == Switch::Wake) {
      if (request.wake) return NotUnderstood(Problem::WakeTwice, commandLine, word.begin, word.end);
      request.wake = true;
      wake = word;
    } else if (named == Switch::Expect) {
      if (!request.expect.empty()) return NotUnderstood(Problem::ExpectTwice, commandLine, word.begin, word.end);
      const Word next = PatternAfter(commandLine, word.end);
      if (next.Size() == 0 || SwitchOf(commandLine, next) != Switch::None) {
        return NotUnderstood(Problem::ExpectWithoutPattern, commandLine, word.begin, word.end);
      }
      // Inside its quotes, without the blanks around it.
      const bool inQuotes = commandLine[next.begin] == '"';
      std::size_t begin = next.begin + inQuotes;
      std::size_t end = next.end - inQuotes;
      while (begin < end && IsBlank(commandLine[begin])) ++begin;
      while (end > begin && IsBlank(commandLine[end - 1])) --end;
      request.expect.assign(commandLine, begin, end - begin);
      const PatternProblem problem = CheckPattern(request.expect, TextEncoding::CodePage936, environment).problem;
      if (problem != PatternProblem::None) {
        StartRequest refused = NotUnderstood(Problem::ExpectBadPattern, commandLine, begin, end);
        refused.pattern = problem;
        return refused;
      }
      word = next;
    } else if (autoSeen) {
      // From this word to the end of the last one.
      std::size_t last = commandLine.size();
      while (IsBlank(commandLine[last - 1])) --last;
      return NotUnderstood(Problem::ExtraWords, commandLine, word.begin, last);
    } else {
      return NotUnderstood(Problem::UnknownSwitch, commandLine, word.begin, word.end);
    }
  }
  if (!autoSeen) {
    if (request.catchUp) return NotUnderstood(Problem::CatchUpWithoutTime, commandLine, catchUp.begin, catchUp.end);
    if (request.wake) return NotUnderstood(Problem::WakeWithoutTime, commandLine, wake.begin, wake.end);
    return request;  // plain, maybe with /expect
  }
  request.kind = StartRequest::Kind::AutoBackup;
  return request;
}

namespace {

// The program starts as usual: the automatic backup is not switched on; or, where a group policy
// runs it, it is set by the administrator for every day at HH:MM.
std::string StartsPlainly(const AppliedDaily& now) {
  if (!now.daily.on) return "程序照常启动，自动备份没有开启。";
  return "程序照常启动，自动备份由管理员设置为每天 " + WrittenTime(now.daily.time) + "。";
}

}  // namespace

std::string NotUnderstoodMessage(const StartRequest& request, const AppliedDaily& now) {
  using Problem = StartRequest::Problem;
  if (request.problem == Problem::TimeNeverComes || request.problem == Problem::ExpectBadPattern) {
    const bool time = request.problem == Problem::TimeNeverComes;
    // The time ... in the command line does not exist: hour 0-23, minute 00-59. Or: the backup
    // files' place ... cannot be used: write a full path beginning with a drive letter or
    // \\server\share, only the file name may hold * and ?, the environment variables must be
    // set. It comes from the program's shortcut, which the system administrator has to correct:
    // tell the administrator.
    std::string message = time ? "命令行中的时间“" : "命令行中的备份文件位置“";
    message += request.words;
    message += time ? "”不存在：时只能是 0-23，分只能是 00-59。\r\n这个时间"
                    : "”不能使用：要写成以盘符或 \\\\服务器\\共享 开头的完整路径，只有文件名可以用 * 和 ?，"
                      "环境变量要已设置。\r\n这个位置";
    message += "来自程序的快捷方式，需要由系统管理员改正：请通知系统管理员。\r\n\r\n";
    message += StartsPlainly(now);
    return message;
  }
  static_assert(MaxCommandLineLength == 256, "the message below names the limit");
  // What was not understood: the words between these two.
  const char* before = "";
  const char* after = "”";
  switch (request.problem) {
    case Problem::TooLong:
      before = "命令行太长，最多只能有 256 个字符：“";  // at most 256 characters
      break;
    case Problem::Quote:
      before = "命令行里不能有引号：“";  // the command line may not have quotes
      break;
    case Problem::ControlCharacter:
      before = "命令行里有看不见的字符（下面显示为 ?）：“";  // invisible characters, shown as ?
      break;
    case Problem::UnknownSwitch:
      before = "不认识的参数“";  // an unknown argument
      break;
    case Problem::MissingTime:
      before = "“";
      after = "”后面缺少时间";  // no time after /auto
      break;
    case Problem::BadTime:
      before = "时间“";
      after = "”的格式不对";  // the time is not in the accepted form
      break;
    case Problem::ExtraWords:
      before = "时间后面多了“";  // more words after the time
      break;
    case Problem::CatchUpWithoutTime:
    case Problem::WakeWithoutTime:
      before = "“";
      after = "”只能和 /auto HH:MM 一起使用";  // only together with /auto HH:MM
      break;
    case Problem::CatchUpTwice:
    case Problem::WakeTwice:
    case Problem::ExpectTwice:
      before = "“";
      after = "”写了两次，只能写一次";  // given twice; only once
      break;
    case Problem::ExpectWithoutPattern:
      before = "“";
      after = "”后面缺少备份文件的位置";  // no place of the backup files after /expect
      break;
    case Problem::TimeNeverComes:
    case Problem::ExpectBadPattern:
    case Problem::None:
      after = "";
      break;
  }
  // Not understood: ... / accepted: /auto HH:MM or /auto H:MM (e.g. /auto 02:30), /catchup and
  // /wake may follow; or no argument. Digits and colon full-width or half-width; /? shows the usage.
  std::string message = "无法识别命令行：";
  message += before;
  message += request.words;
  message += after;
  message +=
      "。\r\n\r\n可以使用的形式：/auto HH:MM 或 /auto H:MM（例如 /auto 02:30），后面可以再加 /catchup 和 /wake；或者不带参数。\r\n"
      "数字和冒号用全角或半角都可以。/? 显示全部说明。\r\n";
  message += StartsPlainly(now);
  return message;
}

namespace {

// The reason as the event names it: ASCII words that never change meaning.
const char* ReasonWord(StartRequest::Problem problem) {
  using Problem = StartRequest::Problem;
  switch (problem) {
    case Problem::TooLong: return "too-long";
    case Problem::Quote: return "quote";
    case Problem::ControlCharacter: return "control-character";
    case Problem::UnknownSwitch: return "unknown-switch";
    case Problem::MissingTime: return "missing-time";
    case Problem::BadTime: return "bad-time";
    case Problem::TimeNeverComes: return "time-never-comes";
    case Problem::ExtraWords: return "extra-words";
    case Problem::CatchUpWithoutTime: return "catchup-without-time";
    case Problem::CatchUpTwice: return "catchup-twice";
    case Problem::WakeWithoutTime: return "wake-without-time";
    case Problem::WakeTwice: return "wake-twice";
    case Problem::ExpectWithoutPattern: return "expect-without-pattern";
    case Problem::ExpectTwice: return "expect-twice";
    case Problem::ExpectBadPattern: return "expect-";  // and the pattern's word
    case Problem::None: break;
  }
  return "-";
}

}  // namespace

Event RefusedEvent(const StartRequest& request, const AppliedDaily& now) {
  Event event;
  event.id = event_id::CommandLineRefused;
  event.level = EventLevel::Warning;
  std::string reason = ReasonWord(request.problem);
  if (request.problem == StartRequest::Problem::ExpectBadPattern) reason += WordOf(request.pattern);
  // "-" for nothing to show (a line of nothing but spaces, too long), as in the run events.
  event.strings = {request.line.empty() ? "-" : request.line, request.words.empty() ? "-" : request.words, reason,
                   now.daily.on ? WrittenTime(now.daily.time) : "off"};
  return event;
}

std::string UsageMessage(const AppliedDaily& now) {
  // How the program can be started: no argument, /auto HH:MM, /auto HH:MM /catchup, /auto HH:MM
  // /wake, /expect "place" (checks that each backup made a backup file there; may stand alone),
  // /? or /help.
  std::string message =
      "Veldrane-数据备份 可以这样启动：\r\n\r\n"
      "不带参数：照常启动，自动备份没有开启。\r\n"
      "/auto HH:MM：启动并开启每天的自动备份，例如 /auto 02:30；也可以写成 H:MM，数字和冒号用全角或半角都可以。\r\n"
      "/auto HH:MM /catchup：同上，程序没有运行时错过的自动备份补做一次。\r\n"
      "/auto HH:MM /wake：同上，电脑睡眠时到自动备份的时间唤醒电脑（可以和 /catchup 一起使用）。\r\n"
      "/expect \"位置\"：检查每次备份是否在这个位置产生了备份文件，例如 /expect \"D:\\backup\\exp*.dmp\"；可以单独使用。\r\n"
      "/? 或 /help：显示这个说明。\r\n\r\n"
      "参数前的 / 也可以写成 -，大小写都可以。\r\n";
  message += StartsPlainly(now);
  return message;
}

}  // namespace backup
