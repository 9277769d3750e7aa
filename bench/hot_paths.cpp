// The portable hot paths, natively: the minute tick (status clock, comparison), the "hh:mm"
// formatting it uses, and reading the form description at start-up. Numbers, not assertions:
// a regression shows here, `make test` never times anything.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "backup/runs.h"
#include "backup/schedule.h"
#include "framework/datetime.h"
#include "framework/form_description.h"
#include "tests/unit/backup/fakes.h"
#include "ui/schedule_time.h"

namespace {

class FakeView : public backup::ScheduleView {
 public:
  std::string hour = "12", minute = "00", status;
  void SetToggleCaption(const std::string&) override {}
  void SetToggleEnabled(bool) override {}
  void SetBoxEnabled(backup::TimeBox, bool) override {}
  std::string BoxText(backup::TimeBox box) override {
    return box == backup::TimeBox::Hour ? hour : minute;
  }
  void SetBoxText(backup::TimeBox box, const std::string& text) override {
    (box == backup::TimeBox::Hour ? hour : minute) = text;
  }
  bool SetTimerEnabled(bool) override { return true; }
  void SetStatusText(const std::string& text) override { status = text; }
  void ShowMessage(const std::string&) override {}
};

// Wall clock moved on by the benchmark loop, formatted as the program formats it.
class FakeClock : public backup::Clock {
 public:
  std::int64_t minutes = 0;
  fw::FormatSettings settings;
  backup::LocalTime Now() override {
    backup::LocalTime t;
    t.year = 2026;
    t.month = 12;
    t.day = 1 + static_cast<int>(minutes / 1440 % 28);
    t.hour = static_cast<int>(minutes / 60 % 24);
    t.minute = static_cast<int>(minutes % 60);
    return t;
  }
  std::string FormatHourMinute(const backup::LocalTime& t) override {
    return fw::FormatDateTime(ui::HourMinuteFormat, t, settings);
  }
};

// A minute tick of the running schedule; the target comes round once a simulated day.
void BM_ScheduleTick(benchmark::State& state) {
  FakeView view;
  FakeClock clock;
  // Every start succeeds and ends at once.
  backup_test::FakeLauncher launcher;
  backup_test::FakeReporter reporter;
  backup::Runs runs(launcher, clock, reporter);
  std::int32_t autoBackupOff = 1;
  backup::DailySchedule schedule(view, clock, autoBackupOff);
  schedule.Toggle();
  for (auto _ : state) {
    ++clock.minutes;
    // As the owner acts on it: the runs look at the reading, then the minute's run starts.
    const backup::ScheduleTick tick = schedule.Tick();
    runs.Tick(tick.reading);
    if (tick.due == backup::ScheduleTick::Due::Start) runs.StartDaily(tick.scheduled, tick.reading);
    benchmark::DoNotOptimize(view.status.data());
  }
  state.counters["starts"] = static_cast<double>(launcher.started.size());
}
BENCHMARK(BM_ScheduleTick);

void BM_FormatHourMinute(benchmark::State& state) {
  fw::FormatSettings settings;
  base::LocalTime t;
  t.hour = 23;
  t.minute = 59;
  for (auto _ : state) {
    std::string text = fw::FormatDateTime("hh:mm", t, settings);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_FormatHourMinute);

std::string ReadFormDescription() {
  std::ifstream in(VELDRANE_SOURCE_DIR "/ui/Unit1.dfm", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void BM_ParseFormDescription(benchmark::State& state) {
  const std::string text = ReadFormDescription();
  if (text.empty()) {
    state.SkipWithError("ui/Unit1.dfm not found");
    return;
  }
  for (auto _ : state) {
    fw::DescriptionObject root;
    fw::DescriptionError error;
    if (!fw::ParseFormDescription(text, root, error)) {
      state.SkipWithError(error.message.c_str());
      break;
    }
    benchmark::DoNotOptimize(root.children.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseFormDescription);

}  // namespace

BENCHMARK_MAIN();
