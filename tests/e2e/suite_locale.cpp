// A start where the language for non-Unicode programs is not Chinese (the shell runs this suite's
// Wine with another locale): one message in UTF-16, in Chinese and in English, says what to set;
// the start is otherwise as it is everywhere, the command line's own message reads right too, and
// a daily backup asked for runs while nobody has answered the message.

#include "tests/e2e/e2e.h"

namespace e2e {

namespace {

const wchar_t* const kWideTitle = L"Veldrane-数据备份";
// What the message must say in each language: why, where to set it, to what, and the restart.
const wchar_t* const kMustSay[] = {
    L"代码页 936",
    L"控制面板 > 区域 > 管理 > 非 Unicode 程序的语言",
    L"中文(简体，中国)",
    L"重新启动电脑",
    L"code page 936",
    L"Control Panel > Region > Administrative > Language for non-Unicode programs",
    L"Chinese (Simplified, PRC)",
    L"restart the computer",
};
// The system message box's text control, and that of the program's own messages.
const int kMessageTextId = 0xFFFF;
const int kOwnMessageTextId = 1000;
// The first tick comes 60 s after the switch-on; a slow machine only makes it later.
const DWORD kFirstTickMs = 60000;

std::wstring WideTextOf(HWND w) {
  wchar_t buf[2048] = L"";
  DWORD_PTR len = 0;
  if (!SendMessageTimeoutW(w, WM_GETTEXT, sizeof buf / sizeof buf[0], reinterpret_cast<LPARAM>(buf), SMTO_NORMAL,
                           HangMs(), &len)) {
    return L"<no answer>";
  }
  return std::wstring(buf, len < sizeof buf / sizeof buf[0] ? len : sizeof buf / sizeof buf[0] - 1);
}

std::wstring FromGbk(const std::string& gbk) {
  if (gbk.empty()) return std::wstring();
  const int n = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  if (n > 0) MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), &out[0], n);
  return out;
}

// For the report, which prints code page 936.
std::string Gbk(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int n = WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), &out[0], n, nullptr, nullptr);
  return out;
}

bool CloseByOk(HWND dialog) {
  HWND ok = GetDlgItem(dialog, IDOK);
  if (ok) PostMessageA(ok, BM_CLICK, 0, 0);
  return ok && WaitUntil("the message closed", [&] { return !IsWindow(dialog) || !Visible(dialog); });
}

bool Locked(const Controls& c) {
  return TextOf(c.button2) == StopCaption && !IsWindowEnabled(c.ehour) && !IsWindowEnabled(c.emin);
}

enum class Asked { Plain, NotUnderstood, DailyBackup };

struct Start {
  Asked asked;
  std::string arguments;  // NotUnderstood: the command line
  std::string message;    // NotUnderstood: the whole text of its message, code page 936
};

// One start: what it asks for comes first (the command line's own message, shown in UTF-16 as it
// reads under 936), then the code page message, then the window with no further message.
void StartUnderOtherLocale(const Setup& setup, Report& r, const Start& start) {
  const Asked asked = start.asked;
  std::string arguments = start.arguments;
  std::string hour = "12";
  std::string minute = "00";
  SYSTEMTIME target = {};
  if (asked == Asked::DailyBackup) {
    // The switch-on well inside the minute before the target.
    SYSTEMTIME now;
    WaitFor(
        [&] {
          GetLocalTime(&now);
          return now.wSecond < 45;
        },
        20000);
    target = AddSeconds(now, 60);
    arguments = Format("/auto %u:%02u", target.wHour, target.wMinute);
    hour = Format("%02u", target.wHour);
    minute = Format("%02u", target.wMinute);
  }
  const std::string name = arguments.empty() ? "a plain start" : Format("a start with \"%s\"", arguments.c_str());

  Program p;
  if (!r.Check(p.Launch(setup, arguments) && p.WaitWindows(false), name + ": started")) return;
  HWND dialog = ProgramDialog(p);
  if (asked == Asked::NotUnderstood) {
    const std::wstring text = dialog ? WideTextOf(GetDlgItem(dialog, kOwnMessageTextId)) : std::wstring();
    r.Check(dialog && WideTextOf(dialog) == kWideTitle && text == FromGbk(start.message),
            name + ": first the command line's own message, its caption and text read as UTF-16 as under 936",
            dialog ? Gbk(text) : "none");
    if (dialog && arguments == "/start") Screenshot(setup, "command-line-message-1252");
    if (!dialog || !r.Check(CloseByOk(dialog), name + ": OK closes it")) return;
    dialog = ProgramDialog(p);
  }
  if (!r.Check(dialog != nullptr, name + ": a message before the window")) return;
  r.Check(!Visible(p.form), name + ": the window comes after it");
  const std::wstring caption = WideTextOf(dialog);
  const std::wstring text = WideTextOf(GetDlgItem(dialog, kMessageTextId));
  std::wstring missing;
  for (const wchar_t* phrase : kMustSay) {
    if (text.find(phrase) == std::wstring::npos) missing += std::wstring(missing.empty() ? L"" : L" | ") + phrase;
  }
  const bool first = asked == Asked::Plain;
  r.Check(caption == kWideTitle, name + ": captioned Veldrane-数据备份, read as UTF-16", Gbk(caption));
  r.Check(missing.empty(), name + ": it says in Chinese and in English what to set, and to restart",
          !missing.empty() ? "missing: " + Gbk(missing) : first ? Gbk(text) : std::string());
  if (first) Screenshot(setup, "code-page-message");

  if (asked == Asked::DailyBackup) {
    const Controls c = FindControls(p.form, hour, minute, StopCaption);
    r.Check(c.Complete() && Locked(c), name + ": while it is open the daily backup is on (boxes locked, 关闭自动备份)");
    const DWORD start = GetTickCount();
    const bool ran = WaitUntil("autoexpdata.log", [&] { return LogLines(setup, "autoexpdata.log") > 0; },
                               kFirstTickMs + HangMs());
    r.Check(ran && IsWindow(dialog) && Visible(dialog),
            name + ": autoexpdata.cmd runs at its minute while nobody has answered the message",
            ran ? Format("%lu s after the message was found", (GetTickCount() - start) / 1000) : std::string());
  }
  if (!r.Check(CloseByOk(dialog), name + ": OK closes it")) return;

  const bool shown = p.WaitWindows(true);
  // Run shows the window only after every message of the start: one more would be open now.
  HWND more = shown ? ProgramDialog(p, 0) : nullptr;
  r.Check(shown && !more, name + ": then the window, and no further message",
          more ? Gbk(WideTextOf(more)) : (shown ? "" : "not shown"));
  if (asked == Asked::DailyBackup) {
    const Controls c = FindControls(p.form, hour, minute, StopCaption);
    r.Check(c.Complete() && Locked(c) && LogLines(setup, "autoexpdata.log") == 1,
            name + ": the daily backup stays on, having run once", Format("%d runs", LogLines(setup, "autoexpdata.log")));
    r.Check(ExitByButton(p, c), name + ": 退出 ends it with exit code 0");
  } else {
    const Controls c = FindControls(p.form);
    r.Check(c.Complete() && TextOf(c.button2) == StartCaption && IsWindowEnabled(c.ehour) && IsWindowEnabled(c.emin),
            name + ": the plain start: 12:00, 启动自动备份, the boxes open");
    r.Check(ExitByButton(p, c), name + ": 退出 ends it with exit code 0");
  }
}

}  // namespace

void SuiteLocale(const Setup& setup, Report& r) {
  const UINT codePage = GetACP();
  if (!r.Check(codePage != 936, "the system's ANSI code page is not 936", Format("%u", codePage))) return;
  const Start starts[] = {
      {Asked::Plain, "", ""},
      {Asked::NotUnderstood, "/start", std::string(NotUnderstoodHead) + "不认识的参数“/start”" + NotUnderstoodTail},
      {Asked::NotUnderstood, "/auto 25:00", std::string(NeverComesHead) + "25:00" + NeverComesTail},
      {Asked::DailyBackup, "", ""},
  };
  for (const Start& start : starts) StartUnderOtherLocale(setup, r, start);
}

}  // namespace e2e
