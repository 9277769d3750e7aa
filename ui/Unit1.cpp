#include "ui/Unit1.h"

#include <shellapi.h>

#include <cstring>

#include "backup/backup_control.h"
#include "backup/missed_days.h"
#include "backup/policy.h"
#include "backup/process_launcher_win.h"
#include "backup/run_record.h"
#include "backup/schedule.h"
#include "backup/time_of_day.h"
#include "base/file_time_win.h"
#include "base/local_time_win.h"
#include "framework/datetime_win.h"
#include "framework/dialogs_win.h"
#include "framework/event_log_win.h"
#include "framework/file_look_win.h"
#include "framework/instance_win.h"
#include "framework/registry_values_win.h"
#include "framework/tray_icon_win.h"
#include "framework/user_settings_win.h"
#include "framework/wake_timer_win.h"
#include "ui/schedule_time.h"
#include "veldrane_version.h"

const char* const InstanceName = "Veldrane.VeldraneBackup";
const char* const FormClassName = "TForm1";

TForm1* Form1 = nullptr;
std::int32_t AutoBackupOff = 1;
TTrayIconData TrayIconData;

namespace {

const UINT kTrayIconFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
// Whole 64-byte tips, so that no byte of an earlier tip stays behind.
const char kDeleteTip[64] = "Icon";
// The event source the installer registers.
const wchar_t kEventSource[] = L"VeldraneBackup";
// Ends with the version the program is built as, the one of its version resource and package.
const char kAboutText[] = "Veldrane 数据备份  版权所有 (C) Veldrane 支付系统  V" VELDRANE_VERSION_TEXT;

// The schedule's window operations and clock, on the form's components.
class FormScheduleView : public backup::ScheduleView, public backup::Clock {
 public:
  void SetToggleCaption(const std::string& caption) override { Form1->Button2->SetCaption(caption); }
  void SetToggleEnabled(bool enabled) override { Form1->Button2->SetEnabled(enabled); }
  void SetBoxEnabled(backup::TimeBox box, bool enabled) override { Box(box)->SetEnabled(enabled); }
  std::string BoxText(backup::TimeBox box) override { return Box(box)->Text(); }
  void SetBoxText(backup::TimeBox box, const std::string& text) override { Box(box)->SetText(text); }
  bool SetTimerEnabled(bool enabled) override { return Form1->Timer2->SetEnabled(enabled); }
  void SetStatusText(const std::string& text) override { Form1->StatusBar1->Panel(0).SetText(text); }
  void ShowMessage(const std::string& text) override { fw::ShowMessage(text); }

  backup::LocalTime Now() override { return base::LocalNow(); }
  std::string FormatHourMinute(const backup::LocalTime& t) override {
    return fw::FormatDateTime(ui::HourMinuteFormat, t);
  }

 private:
  static fw::TEdit* Box(backup::TimeBox box) { return box == backup::TimeBox::Hour ? Form1->Ehour : Form1->Emin; }
};

// Each run's record, shown: the tip names the last daily run, a balloon what needs the operator,
// and the event log gets every record, and every event that is no run's. What is said of the
// backup files adds the tip's second line.
class TrayRunReporter : public backup::RunReporter, public backup::EventWriter, public backup::FilesReporter {
 public:
  void Report(const backup::RunRecord& record) override;
  void Report(const backup::FilesNotice& notice) override;
  void Write(const backup::Event& event) override;

 private:
  void Show(const backup::Balloon& balloon, backup::EventLevel level);
  fw::TEventLog eventLog_{kEventSource};
  std::string tip_ = backup::IdleTip;
  std::string line_;
};

// The last daily time handled, the daily run going and since when the machine-wide object has
// been held, per user: all the program writes.
const char kSettingsKey[] = "Software\\Veldrane\\VeldraneBackup";
const char kLastDailyValue[] = "LastDaily";
const char kLastDailyRunValue[] = "LastDailyRun";
const char kHeldSinceValue[] = "DailyRunHeldSince";

class RegistryRunStore : public backup::RunStore {
 public:
  bool Load(backup::HandledDaily& record) override {
    char text[backup::HandledDailyMaxLength + 1];
    return settings_.ReadString(kLastDailyValue, text, sizeof text) && backup::ParseHandledDaily(text, record);
  }
  void Save(const backup::HandledDaily& record) override {
    settings_.WriteString(kLastDailyValue, backup::FormatHandledDaily(record).c_str());
  }
  bool LoadGoing(backup::GoingRun& run) override {
    char text[backup::GoingRunMaxLength + 1];
    return settings_.ReadString(kLastDailyRunValue, text, sizeof text) && backup::ParseGoingRun(text, run);
  }
  void SaveGoing(const backup::GoingRun& run) override {
    settings_.WriteString(kLastDailyRunValue, backup::FormatGoingRun(run).c_str());
  }
  void ClearGoing() override { settings_.WriteString(kLastDailyRunValue, ""); }
  bool LoadHeldSince(backup::LocalTime& since) override {
    char text[backup::HeldSinceMaxLength + 1];
    return settings_.ReadString(kHeldSinceValue, text, sizeof text) && backup::ParseHeldSince(text, since);
  }
  void SaveHeldSince(const backup::LocalTime& since) override {
    settings_.WriteString(kHeldSinceValue, backup::FormatHeldSince(since).c_str());
  }
  void ClearHeldSince() override { settings_.WriteString(kHeldSinceValue, ""); }

 private:
  fw::TUserSettings settings_{kSettingsKey};
};

// Added until the shell takes it; the tip and a balloon wait for it meanwhile.
fw::TTrayIcon trayIcon(&Shell_NotifyIconA);

// The catch-up of a missed day, on the form's one-shot timer.
class FormCatchUpTimer : public backup::CatchUpTimer {
 public:
  bool Start() override {
    Form1->CatchUpTimer->SetInterval(backup::CatchUpDelaySeconds * 1000u);
    return Form1->CatchUpTimer->SetEnabled(true);
  }
  void Stop() override { Form1->CatchUpTimer->SetEnabled(false); }
};

// The timer that wakes the computer for the daily backup.
class FormWakeTimer : public backup::WakeTimer {
 public:
  Result SetAt(const backup::LocalTime& at, std::uint32_t& error) override {
    DWORD windowsError = 0;
    const fw::TWakeTimer::Result result = timer_.SetAt(at, windowsError);
    error = windowsError;
    return result == fw::TWakeTimer::Result::Set              ? Result::Set
           : result == fw::TWakeTimer::Result::SetWithoutResume ? Result::SetWithoutResume
                                                               : Result::Refused;
  }
  void Cancel() override { timer_.Cancel(); }
  void KeepAwake(bool on) override { fw::KeepSystemAwake(on); }

 private:
  fw::TWakeTimer timer_;
};

// The looks into the backup files' folder, on the system's thread pool, and their timer.
class FormFileLook : public backup::FileLook {
 public:
  std::uint32_t Start(const backup::CheckedPattern& pattern, std::uint64_t minimumSize, bool freeSpace) override {
    return look_.Start(Form1->Handle(), WM_FILESLOOKED, pattern.folder, pattern.name, minimumSize, freeSpace)
               ? 0
               : GetLastError();
  }
  void SetTimer(std::uint32_t seconds) override { Form1->FilesTimer->SetInterval(seconds * 1000u); }
  backup::LocalTime Shown(backup::FileTime written) override {
    base::LocalTime local;
    base::LocalFromFileTime(written, local);
    return local;
  }
  bool Take(backup::LookAnswer& answer) { return look_.Take(answer); }

 private:
  fw::TFileLook look_;
};

class WindowsEnvironment : public backup::Environment {
 public:
  std::string Expanded(const std::string& text) const override {
    std::string expanded;
    return fw::ExpandEnvironment(text, expanded) ? expanded : text;
  }
};

const WindowsEnvironment windowsEnvironment;

FormScheduleView scheduleView;
backup::ProcessLauncher launcher;
TrayRunReporter runReporter;
RegistryRunStore runStore;
FormCatchUpTimer catchUpTimer;
FormWakeTimer wakeTimer;
FormFileLook fileLook;
backup::BackupControl backupControl(scheduleView, scheduleView, launcher, runStore, runReporter, catchUpTimer,
                                    wakeTimer, AutoBackupOff, runReporter, windowsEnvironment, fileLook, runReporter);

// The group policy's values of both hives, as the registry holds them.
backup::PolicyReading ReadPolicy() {
  const char* names[backup::PolicyNameCount];
  for (int i = 0; i < backup::PolicyNameCount; ++i) names[i] = backup::NameOf(static_cast<backup::PolicyName>(i));
  backup::PolicyReading reading;
  for (const backup::Hive hive : {backup::Hive::Machine, backup::Hive::User}) {
    fw::TRegistryValue values[backup::PolicyNameCount];
    fw::ReadRegistryValues(hive == backup::Hive::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                           backup::PolicyKeyPath, names, backup::PolicyNameCount, values);
    for (int i = 0; i < backup::PolicyNameCount; ++i) {
      backup::RawValue& raw = reading.At(hive, static_cast<backup::PolicyName>(i));
      raw.present = values[i].present;
      raw.type = values[i].type;
      raw.data.swap(values[i].data);
      raw.tooLong = values[i].tooLong;
    }
  }
  return reading;
}

// The shell's announcement that the notification area has been (re)created.
const UINT WM_TASKBARCREATED = RegisterWindowMessageA("TaskbarCreated");
// A later start's request to come to the front.
const UINT WM_BRINGTOFRONT = fw::TSingleInstance::RequestMessage(InstanceName);
// Posted by the launcher when a run's interpreter has ended (wParam: the run's number).
const UINT WM_RUNENDED = RegisterWindowMessageA("Veldrane.VeldraneBackup.RunEnded");

fw::TBalloonIcon BalloonIconOf(backup::EventLevel level) {
  return level == backup::EventLevel::Error     ? fw::TBalloonIcon::Error
         : level == backup::EventLevel::Warning ? fw::TBalloonIcon::Warning
                                                : fw::TBalloonIcon::Information;
}

fw::TEventLog::Level LogLevelOf(backup::EventLevel level) {
  return level == backup::EventLevel::Error     ? fw::TEventLog::Level::Error
         : level == backup::EventLevel::Warning ? fw::TEventLog::Level::Warning
                                                : fw::TEventLog::Level::Information;
}

void TrayRunReporter::Write(const backup::Event& event) {
  eventLog_.Write(LogLevelOf(event.level), event.id, event.strings);
}

void TrayRunReporter::Show(const backup::Balloon& balloon, backup::EventLevel level) {
  if (balloon.shown) trayIcon.ShowBalloon(balloon.title, balloon.text, BalloonIconOf(level));
}

void TrayRunReporter::Report(const backup::RunRecord& record) {
  const backup::Event event = backup::EventFor(record);
  Write(event);
  const std::string text = record.kind == backup::RunKind::Daily ? backup::TipText(record) : std::string();
  if (!text.empty()) {
    tip_ = text;
    trayIcon.SetTip(backup::TipWithLine(tip_, line_));
  }
  Show(backup::BalloonFor(record), event.level);
}

void TrayRunReporter::Report(const backup::FilesNotice& notice) {
  if (notice.event.id != 0) Write(notice.event);
  line_ = notice.tipLine;
  trayIcon.SetTip(backup::TipWithLine(tip_, line_));
  Show(notice.balloon, notice.event.level);
}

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
  char idleTip[64] = {};
  std::strcpy(idleTip, backup::IdleTip);
  FillTrayIconData(idleTip);
  trayIcon.Add(TrayIconData);
}

void DeleteTrayIcon() {
  FillTrayIconData(kDeleteTip);
  trayIcon.Delete(TrayIconData);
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

// To the icon; while the shell has not taken it (a slow log-on), to the taskbar instead, so that
// the window stays within reach. The minimised application window takes the form with it.
void HideOperation() {
  if (!trayIcon.Added()) {
    ShowWindow(fw::Application.Handle(), SW_MINIMIZE);
    return;
  }
  ShowWindow(Form1->Handle(), SW_HIDE);
  ShowWindow(fw::Application.Handle(), SW_HIDE);
  RewriteApplicationExStyle();
}

// 退出, and the end Windows makes: the daily backup's end logged where it was on (once).
void ExitOperation(backup::ProgramEnd end) {
  backupControl.Ending(end);
  DeleteTrayIcon();
  fw::Application.Terminate();
}

}  // namespace

const backup::Environment& ProgramEnvironment = windowsEnvironment;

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
  Field("CatchUpTimer", CatchUpTimer);
  Field("FilesTimer", FilesTimer);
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
  Handler("CatchUpTimerTimer", &TForm1::CatchUpTimerTimer);
  Handler("FilesTimerTimer", &TForm1::FilesTimerTimer);
  Message(WM_TRAYICON, &TForm1::TrayIconMessage);
  Message(WM_ADDTRAYICON, &TForm1::AddTrayIconMessage);
  Message(WM_TASKBARCREATED, &TForm1::TaskbarCreatedMessage);
  Message(WM_BRINGTOFRONT, &TForm1::BringToFrontMessage);
  Message(WM_RUNENDED, &TForm1::RunEndedMessage);
  Message(WM_FILESLOOKED, &TForm1::FilesLookedMessage);
  Message(WM_POWERBROADCAST, &TForm1::PowerBroadcastMessage);
  Message(WM_TIMECHANGE, &TForm1::TimeChangeMessage);
  Message(WM_SETTINGCHANGE, &TForm1::SettingChangeMessage);
  Message(WM_ENDSESSION, &TForm1::EndSessionMessage);
}

void TForm1::EhourKeyPress(fw::TObject*, char& Key) { backup::FilterTimeKey(Key); }

void TForm1::Button1Click(fw::TObject*) { backupControl.StartButton(); }

void TForm1::Timer2Timer(fw::TObject*) { backupControl.Tick(); }

void TForm1::Button2Click(fw::TObject*) { backupControl.Toggle(); }

void TForm1::CatchUpTimerTimer(fw::TObject*) { backupControl.CatchUpTimerFired(); }

void TForm1::FilesTimerTimer(fw::TObject*) { backupControl.FilesTimerFired(); }

backup::AppliedDaily TForm1::StartDaily(const backup::DailySetting& own) {
  return backupControl.Start(own, ReadPolicy());
}

// Group policy applied again (gpupdate, the periodic refresh): the running copy follows it.
void TForm1::SettingChangeMessage(fw::TMessage& Message) {
  if (fw::IsPolicyChange(Message.Msg, Message.LParam)) {
    backupControl.PolicyChanged(ReadPolicy());
  }
  Message.Result = 0;
}

void TForm1::WriteEvent(const backup::Event& event) { runReporter.Write(event); }

void TForm1::FormCreate(fw::TObject*) {
  launcher.NotifyEnds(Handle(), WM_RUNENDED);
  // The shell answers an add only after a while: the window is shown first. Meanwhile a tip or
  // balloon waits for the icon, as it does for a shell not yet there.
  PostMessageA(Handle(), WM_ADDTRAYICON, 0, 0);
  // Whatever the command line: a daily run an earlier copy left going is followed or reported.
  backupControl.Recover();
}

void TForm1::FormClose(fw::TObject*, fw::TCloseAction& Action) {
  Action = fw::caNone;
  HideOperation();
}

void TForm1::Button3Click(fw::TObject*) { ExitOperation(backup::ProgramEnd::Operator); }

void TForm1::N1Click(fw::TObject*) { ShowOperation(); }

void TForm1::N2Click(fw::TObject*) { ExitOperation(backup::ProgramEnd::Operator); }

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

void TForm1::AddTrayIconMessage(fw::TMessage& Message) {
  AddTrayIcon();
  Message.Result = 0;
}

void TForm1::TaskbarCreatedMessage(fw::TMessage& Message) {
  trayIcon.ShellRestarted();
  Message.Result = 0;
}

void TForm1::PowerBroadcastMessage(fw::TMessage& Message) {
  if (Message.WParam == PBT_APMRESUMEAUTOMATIC || Message.WParam == PBT_APMRESUMESUSPEND) backupControl.Resumed();
  Message.Result = TRUE;
}

// Every window consented (the default answer to WM_QUERYENDSESSION); only now is the end sure,
// and the process may be ended as soon as this returns. FALSE: the session goes on.
void TForm1::EndSessionMessage(fw::TMessage& Message) {
  if (Message.WParam) {
    const LPARAM how = Message.LParam;
    ExitOperation((how & ENDSESSION_CLOSEAPP)  ? backup::ProgramEnd::CloseApp
                  : (how & ENDSESSION_LOGOFF) ? backup::ProgramEnd::LogOff
                                              : backup::ProgramEnd::ShutDown);
  }
  Message.Result = 0;
}

void TForm1::TimeChangeMessage(fw::TMessage& Message) {
  backupControl.ClockChanged();
  Message.Result = 0;
}

// As 显示 does, then restored if minimised and in front, an open message before the form; the
// request carries nothing else.
void TForm1::BringToFrontMessage(fw::TMessage& Message) {
  ShowOperation();
  fw::Application.BringToFront();
  Message.Result = fw::TSingleInstance::ShownAnswer;
}

void TForm1::RunEndedMessage(fw::TMessage& Message) {
  const std::uint32_t run = static_cast<std::uint32_t>(Message.WParam);
  backup::EndReport end;
  if (launcher.TakeEnd(run, end)) backupControl.RunEnded(run, end.exitCode, end.seconds, end.leftProcessId);
  Message.Result = 0;
}

void TForm1::FilesLookedMessage(fw::TMessage& Message) {
  backup::LookAnswer answer;
  if (fileLook.Take(answer)) backupControl.FilesLooked(answer);
  Message.Result = 0;
}
