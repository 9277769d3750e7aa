#include "ui/Unit1.h"

#include <shellapi.h>

#include <cstring>

#include "backup/commands.h"
#include "backup/process_launcher_win.h"
#include "backup/schedule.h"
#include "backup/time_of_day.h"
#include "framework/datetime_win.h"
#include "framework/dialogs_win.h"
#include "framework/instance_win.h"
#include "ui/schedule_time.h"

const char* const InstanceName = "Veldrane.VeldraneBackup";
const char* const FormClassName = "TForm1";

TForm1* Form1 = nullptr;
std::int32_t AutoBackupOff = 1;
TTrayIconData TrayIconData;

static_assert(sizeof(void*) != 4 || sizeof(TTrayIconData) == 88, "the shell's first NOTIFYICONDATA form");

namespace {

const UINT kTrayIconFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
// Whole 64-byte tips, so that no byte of an earlier tip stays behind.
const char kAddTip[64] = "Veldrane-数据备份";
const char kDeleteTip[64] = "Icon";
const char kAboutText[] = "Veldrane 数据备份  版权所有 (C) Veldrane 支付系统  V1.0 Beta";

// The schedule's window operations and clock, on the form's components.
class FormScheduleView : public backup::ScheduleView, public backup::Clock {
 public:
  void SetToggleCaption(const std::string& caption) override { Form1->Button2->SetCaption(caption); }
  void SetBoxEnabled(backup::TimeBox box, bool enabled) override { Box(box)->SetEnabled(enabled); }
  std::string BoxText(backup::TimeBox box) override { return Box(box)->Text(); }
  void SetBoxText(backup::TimeBox box, const std::string& text) override { Box(box)->SetText(text); }
  bool SetTimerEnabled(bool enabled) override { return Form1->Timer2->SetEnabled(enabled); }
  void SetStatusText(const std::string& text) override { Form1->StatusBar1->Panel(0).SetText(text); }
  void ShowMessage(const std::string& text) override { fw::ShowMessage(text); }

  backup::LocalTime Now() override { return ui::ToLocalTime(fw::Now()); }
  std::string FormatHourMinute(const backup::LocalTime& t) override {
    return fw::FormatDateTime(ui::HourMinuteFormat, ui::ToDateTime(t));
  }

 private:
  static fw::TEdit* Box(backup::TimeBox box) { return box == backup::TimeBox::Hour ? Form1->Ehour : Form1->Emin; }
};

FormScheduleView scheduleView;
backup::ProcessLauncher launcher;
backup::DailySchedule schedule(scheduleView, scheduleView, launcher, AutoBackupOff);

// The shell's announcement that the notification area has been (re)created.
const UINT WM_TASKBARCREATED = RegisterWindowMessageA("TaskbarCreated");
// A later start's request to come to the front.
const UINT WM_BRINGTOFRONT = fw::TSingleInstance::RequestMessage(InstanceName);

void FillTrayIconData(const char (&tip)[64]) {
  TrayIconData.cbSize = sizeof(TTrayIconData);
  TrayIconData.hWnd = Form1->Handle();
  TrayIconData.uID = TRAY_ICON_ID;
  TrayIconData.uFlags = kTrayIconFlags;
  TrayIconData.uCallbackMessage = WM_TRAYICON;
  // The notification area shows icons at the small size.
  TrayIconData.hIcon = fw::Application.SmallIcon();
  std::memcpy(TrayIconData.szTip, tip, sizeof(TrayIconData.szTip));
}

void AddTrayIcon() {
  FillTrayIconData(kAddTip);
  Shell_NotifyIconA(NIM_ADD, reinterpret_cast<PNOTIFYICONDATAA>(&TrayIconData));
}

void DeleteTrayIcon() {
  FillTrayIconData(kDeleteTip);
  Shell_NotifyIconA(NIM_DELETE, reinterpret_cast<PNOTIFYICONDATAA>(&TrayIconData));
}

// The taskbar button follows the application window's visibility; the taskbar does not notice
// the tool-window flag changing on a shown window, so both operations keep it cleared.
void RewriteApplicationExStyle() {
  HWND application = fw::Application.Handle();
  SetWindowLongA(application, GWL_EXSTYLE, GetWindowLongA(application, GWL_EXSTYLE) & ~WS_EX_TOOLWINDOW);
}

void ShowOperation() {
  ShowWindow(Form1->Handle(), SW_SHOW);
  ShowWindow(fw::Application.Handle(), SW_SHOW);
  RewriteApplicationExStyle();
}

void HideOperation() {
  ShowWindow(Form1->Handle(), SW_HIDE);
  ShowWindow(fw::Application.Handle(), SW_HIDE);
  RewriteApplicationExStyle();
}

void ExitOperation() {
  DeleteTrayIcon();
  fw::Application.Terminate();
}

}  // namespace

// The window class and the description resource are named after the class.
TForm1::TForm1(fw::TComponent* Owner) : fw::TForm(Owner, FormClassName) {
  Field("StatusBar1", StatusBar1);
  Field("GroupBox1", GroupBox1);
  Field("Ehour", Ehour);
  Field("Label1", Label1);
  Field("Label2", Label2);
  Field("Button1", Button1);
  Field("Button2", Button2);
  Field("Timer2", Timer2);
  Field("Label3", Label3);
  Field("Emin", Emin);
  Field("Button3", Button3);
  Field("PopupMenu1", PopupMenu1);
  Field("N1", N1);
  Field("N2", N2);
  Field("N3", N3);
  Handler("EhourKeyPress", &TForm1::EhourKeyPress);
  Handler("Button1Click", &TForm1::Button1Click);
  Handler("Timer2Timer", &TForm1::Timer2Timer);
  Handler("Button2Click", &TForm1::Button2Click);
  Handler("FormCreate", &TForm1::FormCreate);
  Handler("FormClose", &TForm1::FormClose);
  Handler("Button3Click", &TForm1::Button3Click);
  Handler("N1Click", &TForm1::N1Click);
  Handler("N2Click", &TForm1::N2Click);
  Handler("N3Click", &TForm1::N3Click);
  Message(WM_TRAYICON, &TForm1::TrayIconMessage);
  Message(WM_TASKBARCREATED, &TForm1::TaskbarCreatedMessage);
  Message(WM_BRINGTOFRONT, &TForm1::BringToFrontMessage);
}

void TForm1::EhourKeyPress(fw::TObject*, char& Key) { backup::FilterTimeKey(Key); }

void TForm1::Button1Click(fw::TObject*) { backup::StartBackup(launcher, backup::ImmediateBackupCommand); }

void TForm1::Timer2Timer(fw::TObject*) { schedule.Tick(); }

void TForm1::Button2Click(fw::TObject*) { schedule.Toggle(); }

void TForm1::StartDailyBackupAt(int hour, int minute, bool /*catchUp: with the missed-day record*/) {
  Ehour->SetText(backup::TwoDigits(hour));
  Emin->SetText(backup::TwoDigits(minute));
  if (AutoBackupOff == 1) schedule.Toggle();
}

void TForm1::FormCreate(fw::TObject*) {
  AddTrayIcon();
  schedule.WriteStatusClock();
}

void TForm1::FormClose(fw::TObject*, fw::TCloseAction& Action) {
  Action = fw::caNone;
  HideOperation();
}

void TForm1::Button3Click(fw::TObject*) { ExitOperation(); }

void TForm1::N1Click(fw::TObject*) { ShowOperation(); }

void TForm1::N2Click(fw::TObject*) { ExitOperation(); }

void TForm1::N3Click(fw::TObject*) { fw::ShowMessage(kAboutText); }

void TForm1::TrayIconMessage(fw::TMessage& Message) {
  DefaultHandler(Message);
  if (Message.LParam == WM_RBUTTONUP) {
    POINT pointer;
    GetCursorPos(&pointer);
    PopupMenu1->Popup(pointer.x, pointer.y);
  } else if (Message.LParam == WM_LBUTTONUP) {
    ShowOperation();
  }
  Message.Result = 0;
}

void TForm1::TaskbarCreatedMessage(fw::TMessage& Message) {
  AddTrayIcon();
  Message.Result = 0;
}

// As 显示 does, then restored if minimised and in front, an open message before the form; the
// request carries nothing else.
void TForm1::BringToFrontMessage(fw::TMessage& Message) {
  ShowOperation();
  fw::Application.BringToFront();
  Message.Result = fw::TSingleInstance::ShownAnswer;
}
