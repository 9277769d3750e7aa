// A missed day: the program started with /auto for a daily time that has passed, with the last
// daily time handled seeded in HKCU as an earlier run of the program would leave it. What it
// keeps is read back from the registry, what it logged from Wine's debug output, the tip and the
// balloon from the shell's tooltip windows; the catch-up's run from the sample script's marker.

#include "tests/e2e/e2e.h"
#include "tests/e2e/probes.h"
#include "tests/e2e/shell_output.h"

namespace e2e {

namespace {

// How long after noticing a missed day the program starts its catch-up (backup/missed_days.h).
const DWORD kCatchUpDelayMs = 120000;
const unsigned kMissedId = 1202;
const unsigned kCaughtUpId = 1203;
const unsigned kSucceededId = 1100;

std::string Stored() { return ProgramValue("LastDaily"); }

// null: no value at all (the first start ever).
bool Seed(const char* text, DWORD type = REG_SZ) { return SetProgramValue("LastDaily", text, type); }

class MissedSuite {
 public:
  MissedSuite(const Setup& setup, Report& r) : setup_(setup), r_(r), log_(setup) {}
  void Run();

 private:
  bool StartAuto(Program& p, const std::string& extra);
  void FirstStart();
  void ForeignValue();
  void MissedWithoutCatchUp();
  void CaughtUpOnce();
  bool NoLaterRun(Program& p, const char* what, int runsBefore, size_t eventsBefore);
  bool EventsSince(size_t from, unsigned id) const;

  const Setup& setup_;
  Report& r_;
  WineLog log_;
  SYSTEMTIME daily_ = {};  // the daily time that has passed, two hours ago, whole minute
  std::string time_;       // its "HH:MM"
};

// Started with /auto for the daily time two hours ago; true once it answers, so that the start's
// look is over (it runs before the message loop).
bool MissedSuite::StartAuto(Program& p, const std::string& extra) {
  return StartAnswering(r_, p, setup_, "/auto " + time_ + extra, "it answers: the look at its start is over");
}

bool MissedSuite::EventsSince(size_t from, unsigned id) const {
  const std::vector<LoggedEvent> events = log_.Events();
  for (size_t i = from; i < events.size(); ++i) {
    if (events[i].id == id) return true;
  }
  return false;
}

// Whether a catch-up comes can only show once its delay is over: waited for that long from the
// moment it would have been planned (the start, already over), plus the program handling what
// came meanwhile. A slow machine makes this longer, never a wrong answer.
bool MissedSuite::NoLaterRun(Program& p, const char* what, int runsBefore, size_t eventsBefore) {
  const DWORD from = GetTickCount();
  WaitFor([] { return false; }, kCatchUpDelayMs + 5000);
  const bool answered = Answers(p.form, HangMs());
  p.WaitRunsEnded();
  const int runs = LogLines(setup_, "autoexpdata.log");
  const bool caughtUp = EventsSince(eventsBefore, kCaughtUpId);
  return r_.Check(answered && runs == runsBefore && !caughtUp, what,
                  Format("%d runs of autoexpdata.cmd in all after %lu s%s", runs, (GetTickCount() - from) / 1000,
                         caughtUp ? ", a 1203 logged" : ""));
}

// The first start ever: the last daily time is taken as handled, nothing runs, nothing is said.
void MissedSuite::FirstStart() {
  Seed(nullptr);
  const size_t before = log_.Count();
  Program p;
  if (!StartAuto(p, " /catchup")) return;
  r_.Check(WaitUntil("the record written", [&] { return Stored() == Minute(daily_) + " adopted"; }),
           "the first start ever writes the last daily time as adopted", Stored());
  r_.Check(!EventsSince(before, kMissedId) && LogLines(setup_, "autoexpdata.log") == 0,
           "and reports no missed day and runs nothing");
  std::string seen;
  r_.Check(TipShows(setup_, AppTitle, HangMs(), seen), "the tip reads as before any run", seen);
  const Controls c = DailyControls(p.form, daily_);
  r_.Check(ExitByButton(p, c), "退出 ends it");
}

// Foreign values in the key are no record: taken as the first start, nothing said, nothing run.
void MissedSuite::ForeignValue() {
  struct Foreign {
    const char* text;
    DWORD type;
  } const values[] = {{"yesterday 02:30 succeeded", REG_SZ}, {"2026-02-30 02:30 missed", REG_SZ},
                      {"2026-12-18 02:30 succeeded", REG_BINARY}};
  for (const Foreign& v : values) {
    Seed(v.text, v.type);
    const size_t before = log_.Count();
    Program p;
    if (!StartAuto(p, " /catchup")) return;
    r_.Check(WaitUntil("the record written", [&] { return Stored() == Minute(daily_) + " adopted"; }) &&
                 !EventsSince(before, kMissedId),
             Format("a foreign value (\"%s\", type %lu) is taken as no record: adopted, nothing reported", v.text,
                    v.type),
             Stored());
    const Controls c = DailyControls(p.form, daily_);
    r_.Check(ExitByButton(p, c), "退出 ends it");
  }
}

// Yesterday's run was the last one handled; today's daily time passed while the program was not
// running: reported, and without /catchup never run.
void MissedSuite::MissedWithoutCatchUp() {
  SYSTEMTIME yesterday = AddSeconds(daily_, -86400);
  Seed((Minute(yesterday) + " succeeded").c_str());
  const size_t before = log_.Count();
  Program p;
  if (!StartAuto(p, "")) return;
  r_.Check(WaitUntil("the record written", [&] { return Stored() == Minute(daily_) + " missed"; }),
           "today's daily time is recorded as missed", Stored());
  LoggedEvent missed;
  const bool logged = log_.WaitForEvent(kMissedId, before, HangMs(), &missed) >= 0;
  r_.Check(logged && missed.type == EVENTLOG_WARNING_TYPE && missed.strings[0] == "autoexpdata.cmd" &&
               missed.strings[2] == Minute(daily_) + ":00" && missed.strings[10] == "none",
           "1202 logged as a warning: the script, the daily time, no catch-up", logged ? EventText(missed) : "no 1202");
  std::string seen;
  r_.Check(WaitForTooltip(Format("%02u-%02u %02u:%02u 的自动备份没有运行", daily_.wMonth, daily_.wDay, daily_.wHour,
                                 daily_.wMinute),
                          HangMs(), seen) &&
               seen.find("请按 立即备份") != std::string::npos,
           "a balloon says the daily time did not run and what to do", seen);
  r_.Check(TipShows(setup_, Format("上次自动备份 %02u-%02u %02u:%02u 错过", daily_.wMonth, daily_.wDay, daily_.wHour,
                                   daily_.wMinute),
                    HangMs(), seen),
           "the tip names the missed daily time", seen);

  // A resume and a clock change look again and find nothing new.
  const size_t afterReport = log_.Count();
  Send(p.form, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC);
  Send(p.form, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND);
  Send(p.form, WM_TIMECHANGE);
  r_.Check(Answers(p.form, HangMs()) && !EventsSince(afterReport, kMissedId) && Stored() == Minute(daily_) + " missed",
           "a resume and a clock change afterwards report nothing again", Stored());
  NoLaterRun(p, "without /catchup the missed day is never run", 0, before);
  const Controls c = DailyControls(p.form, daily_);
  r_.Check(ExitByButton(p, c), "退出 ends it");
}

// Three days without the program, started with /catchup: one report, one catch-up run after the
// delay, and none again (resume, clock change, a restart the same day).
void MissedSuite::CaughtUpOnce() {
  SYSTEMTIME threeDaysAgo = AddSeconds(daily_, -3 * 86400);
  Seed((Minute(threeDaysAgo) + " failed").c_str());
  const size_t before = log_.Count();
  Program p;
  if (!StartAuto(p, " /catchup")) return;
  const DWORD started = GetTickCount();
  LoggedEvent missed;
  const bool logged = log_.WaitForEvent(kMissedId, before, HangMs(), &missed) >= 0;
  r_.Check(logged && missed.strings[2] == Minute(daily_) + ":00" && missed.strings[10] == "catchup" &&
               Stored() == Minute(daily_) + " missed",
           "three days off: one missed day, the latest, logged with its catch-up to come",
           (logged ? EventText(missed) : std::string("no 1202")) + "; " + Stored());
  std::string seen;
  r_.Check(WaitForTooltip("程序将很快补做这次备份", HangMs(), seen), "the balloon says it will be caught up", seen);
  r_.Check(LogLines(setup_, "autoexpdata.log") == 0, "not run at once");

  // The run, once the delay is over: its deadline is the delay from the start plus the hang bound.
  const bool ran = WaitUntil("the catch-up run's marker", [&] { return LogLines(setup_, "autoexpdata.log") > 0; },
                             kCatchUpDelayMs + HangMs());
  const DWORD afterMs = GetTickCount() - started;
  LoggedEvent caughtUp;
  const bool caughtUpLogged = log_.WaitForEvent(kCaughtUpId, before, HangMs(), &caughtUp) >= 0;
  r_.Check(ran && afterMs + 2000 >= kCatchUpDelayMs && caughtUpLogged && caughtUp.strings[1] == "catchup" &&
               caughtUp.strings[2] == Minute(daily_) + ":00",
           "autoexpdata.cmd runs once after the delay, logged as 1203 for the missed day",
           Format("after %lu ms; ", afterMs) + (caughtUpLogged ? EventText(caughtUp) : std::string("no 1203")));
  p.WaitRunsEnded();
  LoggedEvent ended;
  const bool endLogged = log_.WaitForEvent(kSucceededId, before, HangMs(), &ended) >= 0;
  r_.Check(endLogged && ended.strings[1] == "catchup" &&
               WaitUntil("the outcome kept", [&] { return Stored() == Minute(daily_) + " succeeded"; }),
           "its end is logged and kept as the day's outcome", Stored());

  Send(p.form, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC);
  Send(p.form, WM_TIMECHANGE);
  const Controls c = DailyControls(p.form, daily_);
  r_.Check(ExitByButton(p, c), "退出 ends it");

  // Started again the same day with /catchup: nothing is due.
  const size_t beforeAgain = log_.Count();
  Program again;
  if (!StartAuto(again, " /catchup")) return;
  r_.Check(!EventsSince(beforeAgain, kMissedId), "started again the same day: nothing reported");
  NoLaterRun(again, "and the day is not run again (nor by the resume or clock change before)", 1, beforeAgain);
  const Controls c2 = DailyControls(again.form, daily_);
  r_.Check(ExitByButton(again, c2), "退出 ends it");
}

void MissedSuite::Run() {
  SetEnvironmentVariableA("WINEDEBUG", WineLog::Debug);
  daily_ = PassedTwoHoursAgo();
  time_ = Format("%02u:%02u", daily_.wHour, daily_.wMinute);
  r_.Note("daily time " + time_ + ", last passed " + Minute(daily_));

  FirstStart();
  ForeignValue();
  MissedWithoutCatchUp();
  CaughtUpOnce();
  Seed(nullptr);
}

}  // namespace

void SuiteMissed(const Setup& setup, Report& report) {
  MissedSuite suite(setup, report);
  suite.Run();
}

}  // namespace e2e
