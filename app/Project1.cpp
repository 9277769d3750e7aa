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

// What the command line asked for, once the form exists and before the message loop.
void ApplyStartRequest(const backup::StartRequest& request) {
  using Kind = backup::StartRequest::Kind;
  switch (request.kind) {
    case Kind::Plain:
      break;
    case Kind::AutoBackup:
      Form1->StartDailyBackupAt(request.time.hour, request.time.minute, request.catchUp);
      break;
    case Kind::Usage:
      fw::ShowMessage(backup::UsageMessage());
      break;
    case Kind::NotUnderstood:
      fw::ShowMessage(backup::NotUnderstoodMessage(request));
      break;
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  const backup::StartRequest request = backup::ReadCommandLine(commandLine ? commandLine : "");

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
  fw::Application.Run();
  return 0;
}
