#include "backup/command_line.h"

namespace backup {

namespace {

// Words longer than this are shown cut short in the message.
constexpr std::size_t ShownWordLength = 24;

bool IsSpace(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The words are read as positions in the one text: [begin, end).
struct Word {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t Size() const { return end - begin; }
};

// The word that starts at or after `at`, empty when there is none.
Word NextWord(const std::string& text, std::size_t at) {
  Word word;
  while (at < text.size() && IsSpace(text[at])) ++at;
  word.begin = at;
  while (at < text.size() && !IsSpace(text[at])) ++at;
  word.end = at;
  return word;
}

// "/name" or "-name", the name in any case.
bool IsSwitch(const std::string& text, const Word& word, const char* name) {
  if (word.Size() < 2 || (text[word.begin] != '/' && text[word.begin] != '-')) return false;
  std::size_t i = 0;
  for (; name[i]; ++i) {
    if (word.begin + 1 + i >= word.end || Lower(text[word.begin + 1 + i]) != name[i]) return false;
  }
  return word.begin + 1 + i == word.end;
}

// H:MM or HH:MM in ASCII digits.
bool IsTime(const std::string& text, const Word& word, std::string& hour, std::string& minute) {
  const std::size_t colon = text.find(':', word.begin) - word.begin;
  if ((colon != 1 && colon != 2) || word.Size() != colon + 3) return false;
  for (std::size_t i = 0; i < word.Size(); ++i) {
    if (i != colon && !IsDigit(text[word.begin + i])) return false;
  }
  hour.assign(text, word.begin, colon);
  minute.assign(text, word.begin + colon + 1, 2);
  return true;
}

// Not understood, with text[begin, end) as the words shown: each run of spaces as one space, cut
// short when long. Only ever called with printable ASCII (the whole line has been checked by then).
StartRequest NotUnderstood(StartRequest::Problem problem, const std::string& text = std::string(),
                           std::size_t begin = 0, std::size_t end = 0) {
  StartRequest request;
  request.kind = StartRequest::Kind::NotUnderstood;
  request.problem = problem;
  for (std::size_t i = begin; i < end; ++i) {
    if (!IsSpace(text[i])) {
      request.words += text[i];
    } else if (!IsSpace(text[i - 1])) {
      request.words += ' ';
    }
  }
  if (request.words.size() > ShownWordLength) {
    request.words.resize(ShownWordLength);
    request.words += "...";
  }
  return request;
}

}  // namespace

StartRequest ReadCommandLine(const std::string& commandLine) {
  using Problem = StartRequest::Problem;
  if (commandLine.size() > MaxCommandLineLength) return NotUnderstood(Problem::TooLong);
  for (char c : commandLine) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"') return NotUnderstood(Problem::Quote);
    if (u >= 0x80) return NotUnderstood(Problem::NotAscii);
    if ((u < 0x20 && c != '\t') || u == 0x7F) return NotUnderstood(Problem::ControlCharacter);
  }

  // The switches in either order: /auto with its time, and /catchup beside it.
  StartRequest request;
  bool autoSeen = false;
  Word catchUp;
  for (Word word = NextWord(commandLine, 0); word.Size() != 0; word = NextWord(commandLine, word.end)) {
    if (!autoSeen && IsSwitch(commandLine, word, "auto")) {
      const Word time = NextWord(commandLine, word.end);
      if (time.Size() == 0 || IsSwitch(commandLine, time, "catchup")) {
        return NotUnderstood(Problem::MissingTime, commandLine, word.begin, word.end);
      }
      if (!IsTime(commandLine, time, request.hour, request.minute)) {
        return NotUnderstood(Problem::BadTime, commandLine, time.begin, time.end);
      }
      autoSeen = true;
      word = time;
    } else if (!request.catchUp && IsSwitch(commandLine, word, "catchup")) {
      request.catchUp = true;
      catchUp = word;
    } else if (autoSeen) {
      // From this word to the end of the last one.
      std::size_t last = commandLine.size();
      while (IsSpace(commandLine[last - 1])) --last;
      return NotUnderstood(Problem::ExtraWords, commandLine, word.begin, last);
    } else {
      return NotUnderstood(Problem::UnknownSwitch, commandLine, word.begin, word.end);
    }
  }
  if (!autoSeen) {
    if (request.catchUp) return NotUnderstood(Problem::CatchUpWithoutTime, commandLine, catchUp.begin, catchUp.end);
    return StartRequest();
  }
  request.kind = StartRequest::Kind::AutoBackup;
  return request;
}

std::string NotUnderstoodMessage(const StartRequest& request) {
  using Problem = StartRequest::Problem;
  // What was not understood: the words (empty for the problems of the whole line) between these two.
  const char* before = "";
  const char* after = "";
  switch (request.problem) {
    case Problem::TooLong:
      before = "命令行太长";  // the command line is too long
      break;
    case Problem::Quote:
      before = "命令行里有引号";  // the command line has quotes
      break;
    case Problem::ControlCharacter:
      before = "命令行里有控制字符";  // ... control characters
      break;
    case Problem::NotAscii:
      before = "命令行里有非 ASCII 字符";  // ... characters that are not ASCII
      break;
    case Problem::UnknownSwitch:
      before = "不认识的参数“";  // an unknown argument
      after = "”";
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
      after = "”";
      break;
    case Problem::CatchUpWithoutTime:
      before = "“";
      after = "”只能和 /auto HH:MM 一起使用";  // only together with /auto HH:MM
      break;
    case Problem::None:
      break;
  }
  // Not understood: ... / accepted: /auto HH:MM or /auto H:MM (e.g. /auto 02:30), or no argument.
  // The program starts with the automatic backup switched off.
  std::string message = "无法识别命令行：";
  message += before;
  message += request.words;
  message += after;
  message +=
      "。\r\n\r\n可以使用的形式：/auto HH:MM 或 /auto H:MM（例如 /auto 02:30），后面可以加 /catchup；或者不带参数。\r\n"
      "程序照常启动，自动备份没有开启。";
  return message;
}

}  // namespace backup
