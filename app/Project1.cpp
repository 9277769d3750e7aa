#include <windows.h>

#include "backup/command_line.h"
#include "framework/dialogs_win.h"
#include "framework/instance_win.h"
#include "ui/Unit1.h"

namespace {

const char kTitle[] = "Veldrane-数据备份";
// The program is already running but does not answer. Try again a little later; if it still does
// not answer, tell the system administrator.
const char kRunningNotAnswering[] =
    "程序已经在运行，但没有响应。\r\n请稍后再试一次；如果仍然没有响应，请通知系统管理员。";
// The exit code of a start that found a running copy which did not answer.
const int kExitRunningNotAnswering = 2;

// Every text of the program is in code page 936. Where the language for non-Unicode programs is
// another, the window is unreadable; this says so in UTF-16, in Chinese and in English.
const UINT kChineseCodePage = 936;
const wchar_t kWideTitle[] = L"Veldrane-数据备份";
const wchar_t kCodePageMessage[] =
    L"本程序的文字是简体中文（代码页 936），但这台电脑的“非 Unicode 程序的语言”不是简体中文，"
    L"程序窗口里的文字会显示成乱码。\r\n"
    L"请系统管理员设置：控制面板 > 区域 > 管理 > 非 Unicode 程序的语言 > 更改系统区域设置："
    L"中文(简体，中国)，然后按提示重新启动电脑。\r\n"
    L"程序照常工作，包括自动备份；按“确定”(OK) 后显示程序窗口。\r\n\r\n"
    L"This program's texts are in Simplified Chinese (code page 936), but the language for non-Unicode "
    L"programs of this computer is another, so the program's window will be unreadable.\r\n"
    L"Ask the system administrator to set: Control Panel > Region > Administrative > Language for "
    L"non-Unicode programs > Change system locale: Chinese (Simplified, PRC), then restart the computer "
    L"when asked.\r\n"
    L"The program works as usual, the daily backup included; after OK its window opens.";

// What the command line asked for, once the form exists and before the message loop. A group
// policy goes over it; a message waits for whoever is there with the schedule already set.
void ApplyStartRequest(const backup::StartRequest& request) {
  using Kind = backup::StartRequest::Kind;
  backup::DailySetting own;  // the plain start: 12:00, off
  own.expect = request.expect;
  if (request.kind == Kind::AutoBackup) {
    own.on = true;
    own.time = request.time;
    own.catchUp = request.catchUp;
    own.wake = request.wake;
    own.origin = backup::DailySetting::Origin::CommandLine;
  }
  // The policy first, so that the refusal's event and message say what runs (a policy may run the
  // backup). The event before the message: the message waits for whoever is there (often nobody,
  // at log-on), the site's monitoring should not. While it is open the form's timers and messages
  // go on (the tray icon, a later start, a run's end, the daily backup a policy switched on).
  const backup::AppliedDaily now = Form1->StartDaily(own);
  if (request.kind == Kind::NotUnderstood) Form1->WriteEvent(backup::RefusedEvent(request, now));
  if (request.kind == Kind::Usage) fw::ShowMessage(backup::UsageMessage(now));
  if (request.kind == Kind::NotUnderstood) fw::ShowMessage(backup::NotUnderstoodMessage(request, now));
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  const backup::StartRequest request = backup::ReadCommandLine(commandLine ? commandLine : "", &ProgramEnvironment);

  // Before anything is made: a later start only brings the running copy forward, and its command
  // line is not applied.
  fw::TSingleInstance instance(InstanceName);
  switch (instance.ClaimOrShowRunning(FormClassName)) {
    case fw::TSingleInstance::Claim::First:
      break;
    case fw::TSingleInstance::Claim::OtherShown:
      return 0;
    case fw::TSingleInstance::Claim::OtherNotAnswering:
      fw::Application.SetTitle(kTitle);
      fw::ShowMessage(kRunningNotAnswering);
      return kExitRunningNotAnswering;
  }

  fw::Application.Initialize();
  fw::Application.SetTitle(kTitle);
  fw::Application.CreateForm(Form1);
  ApplyStartRequest(request);
  // After the request, so that a daily backup asked for is on while nobody has answered it.
  if (GetACP() != kChineseCodePage) fw::ShowWideMessage(kWideTitle, kCodePageMessage);
  fw::Application.Run();
  return 0;
}
