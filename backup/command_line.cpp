#include "backup/command_line.h"

#include <vector>

namespace backup {

namespace {

// Words longer than this are shown cut short in the message.
constexpr std::size_t ShownWordLength = 24;

bool IsSpace(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsAutoSwitch(const std::string& word) {
  if (word.size() != 5 || (word[0] != '/' && word[0] != '-')) return false;
  const char* const name = "auto";
  for (std::size_t i = 0; i < 4; ++i) {
    if (Lower(word[i + 1]) != name[i]) return false;
  }
  return true;
}

// H:MM or HH:MM in ASCII digits.
bool IsTime(const std::string& word, std::string& hour, std::string& minute) {
  const std::size_t colon = word.find(':');
  if (colon != 1 && colon != 2) return false;
  if (word.size() != colon + 3) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (i != colon && !IsDigit(word[i])) return false;
  }
  hour = word.substr(0, colon);
  minute = word.substr(colon + 1);
  return true;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSpace(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsSpace(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// Only ever called with printable ASCII (the whole line has been checked by then).
std::string Shown(const std::string& words) {
  if (words.size() <= ShownWordLength) return words;
  return words.substr(0, ShownWordLength) + "...";
}

StartRequest NotUnderstood(StartRequest::Problem problem, const std::string& words = std::string()) {
  StartRequest request;
  request.kind = StartRequest::Kind::NotUnderstood;
  request.problem = problem;
  request.words = Shown(words);
  return request;
}

// Everything from the word at index `from` to the end, joined by single spaces.
std::string Rest(const std::vector<std::string>& words, std::size_t from) {
  std::string rest;
  for (std::size_t i = from; i < words.size(); ++i) {
    if (!rest.empty()) rest += ' ';
    rest += words[i];
  }
  return rest;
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

  const std::vector<std::string> words = Words(commandLine);
  if (words.empty()) return StartRequest();
  if (!IsAutoSwitch(words[0])) return NotUnderstood(Problem::UnknownSwitch, words[0]);
  if (words.size() == 1) return NotUnderstood(Problem::MissingTime, words[0]);
  StartRequest request;
  if (!IsTime(words[1], request.hour, request.minute)) return NotUnderstood(Problem::BadTime, words[1]);
  if (words.size() > 2) return NotUnderstood(Problem::ExtraWords, Rest(words, 2));
  request.kind = StartRequest::Kind::AutoBackup;
  return request;
}

std::string NotUnderstoodMessage(const StartRequest& request) {
  using Problem = StartRequest::Problem;
  std::string what;
  switch (request.problem) {
    case Problem::TooLong:
      what = "命令行太长";  // the command line is too long
      break;
    case Problem::Quote:
      what = "命令行里有引号";  // the command line has quotes
      break;
    case Problem::ControlCharacter:
      what = "命令行里有控制字符";  // ... control characters
      break;
    case Problem::NotAscii:
      what = "命令行里有非 ASCII 字符";  // ... characters that are not ASCII
      break;
    case Problem::UnknownSwitch:
      what = "不认识的参数“" + request.words + "”";  // an unknown argument
      break;
    case Problem::MissingTime:
      what = "“" + request.words + "”后面缺少时间";  // no time after /auto
      break;
    case Problem::BadTime:
      what = "时间“" + request.words + "”的格式不对";  // the time is not in the accepted form
      break;
    case Problem::ExtraWords:
      what = "时间后面多了“" + request.words + "”";  // more words after the time
      break;
    case Problem::None:
      break;
  }
  // Not understood: ... / accepted: /auto HH:MM or /auto H:MM (e.g. /auto 02:30), or no argument.
  // The program starts with the automatic backup switched off.
  return "无法识别命令行：" + what +
         "。\r\n\r\n可以使用的形式：/auto HH:MM 或 /auto H:MM（例如 /auto 02:30），或者不带参数。\r\n"
         "程序照常启动，自动备份没有开启。";
}

}  // namespace backup
