#pragma once

// The main form: the time boxes, the three buttons and the notification-area icon.

#include <windows.h>

#include <cstdint>

#include "backup/policy.h"
#include "backup/run_record.h"
#include "framework/application_win.h"
#include "framework/controls_win.h"
#include "framework/menus_win.h"
#include "framework/timer_win.h"
#include "framework/tray_icon_win.h"

// The shell's callback for mouse activity on our icon.
const UINT WM_TRAYICON = WM_USER + 1;
// Posted to itself at creation: the icon is added once the window is shown, as adding it waits
// for the shell.
const UINT WM_ADDTRAYICON = WM_APP + 1;
// Posted by the look into the backup files' folder when it has answered.
const UINT WM_FILESLOOKED = WM_APP + 2;
const UINT TRAY_ICON_ID = 100;

// One copy per log-on session: the name of its session objects and request, and the window
// class by which a later start finds the running copy's form (with the copy's process id).
extern const char* const InstanceName;
extern const char* const FormClassName;
// The program's environment variables, as Windows expands them: for the backup files' pattern.
extern const backup::Environment& ProgramEnvironment;

class TForm1 : public fw::TForm {
 public:
  fw::TStatusBar* StatusBar1 = nullptr;
  fw::TGroupBox* GroupBox1 = nullptr;
  fw::TEdit* Ehour = nullptr;
  fw::TLabel* Label1 = nullptr;
  fw::TLabel* Label2 = nullptr;
  fw::TButton* Button1 = nullptr;
  fw::TButton* Button2 = nullptr;
  fw::TTimer* Timer2 = nullptr;
  fw::TLabel* Label3 = nullptr;
  fw::TEdit* Emin = nullptr;
  fw::TButton* Button3 = nullptr;
  fw::TPopupMenu* PopupMenu1 = nullptr;
  fw::TMenuItem* N1 = nullptr;
  fw::TMenuItem* N2 = nullptr;
  fw::TMenuItem* N3 = nullptr;
  // One shot: the catch-up of a missed day, a short while after it was noticed.
  fw::TTimer* CatchUpTimer = nullptr;
  // One shot, set anew each time: the looks at the backup files (the hour's, a look's bound).
  fw::TTimer* FilesTimer = nullptr;

  void EhourKeyPress(fw::TObject* Sender, char& Key);
  void Button1Click(fw::TObject* Sender);
  void Timer2Timer(fw::TObject* Sender);
  void Button2Click(fw::TObject* Sender);
  void FormCreate(fw::TObject* Sender);
  void FormClose(fw::TObject* Sender, fw::TCloseAction& Action);
  void Button3Click(fw::TObject* Sender);
  void N1Click(fw::TObject* Sender);
  void N2Click(fw::TObject* Sender);
  void N3Click(fw::TObject* Sender);
  void CatchUpTimerTimer(fw::TObject* Sender);
  void FilesTimerTimer(fw::TObject* Sender);

  void TrayIconMessage(fw::TMessage& Message);
  void AddTrayIconMessage(fw::TMessage& Message);
  // The shell's notification area was (re)created: our icon is not in it.
  void TaskbarCreatedMessage(fw::TMessage& Message);
  // A later start of the program asks this copy to show its window in front.
  void BringToFrontMessage(fw::TMessage& Message);
  // After a sleep and after a change of the system's clock, a daily time may have passed unseen.
  void PowerBroadcastMessage(fw::TMessage& Message);
  void TimeChangeMessage(fw::TMessage& Message);
  // Windows applied group policy again: it is read and applied.
  void SettingChangeMessage(fw::TMessage& Message);
  // A backup run's interpreter has ended: its result is read and shown.
  void RunEndedMessage(fw::TMessage& Message);
  // A look into the backup files' folder has answered: its answer is taken and judged.
  void FilesLookedMessage(fw::TMessage& Message);
  // Windows ends the session (log-off, shut-down) or an installer closes the program.
  void EndSessionMessage(fw::TMessage& Message);

  explicit TForm1(fw::TComponent* Owner);

  // The daily backup at start: own, the command line's (on at a time as the operator would
  // switch it on: the time in the boxes, then 启动自动备份; catch-up; wake; or the plain start), under
  // the group policy read now. Then a daily time missed since the last one handled is looked for.
  // Returns what now runs.
  backup::AppliedDaily StartDaily(const backup::DailySetting& own);
  // An event that is no run's (a refused command line), under the program's event source.
  void WriteEvent(const backup::Event& event);
};

// The shell's NOTIFYICONDATA in its first, 88-byte form.
using TTrayIconData = fw::TTrayIconDataV1;

extern TForm1* Form1;
extern std::int32_t AutoBackupOff;
extern TTrayIconData TrayIconData;
