#include "backup/program_end.h"

#include "backup/time_of_day.h"

namespace backup {

namespace {

const char* HowWord(ProgramEnd end) {
  return end == ProgramEnd::LogOff ? "log-off" : end == ProgramEnd::ShutDown ? "shut-down" : "close-app";
}

}  // namespace

Event EndedEvent(ProgramEnd end, const LocalTime& next, bool managed, DailySetting::Origin origin) {
  Event event;
  const bool operatorsHand = end == ProgramEnd::Operator;
  event.id = operatorsHand ? event_id::EndedByOperator : event_id::EndedByWindows;
  event.level = operatorsHand ? EventLevel::Warning : EventLevel::Information;
  event.strings.resize(operatorsHand ? 3 : 4);
  event.strings[0] = EventTime(next);
  event.strings[1] = WrittenTime({next.hour, next.minute});
  event.strings[2] = managed ? "policy" : OriginWord(origin);
  if (!operatorsHand) event.strings[3] = HowWord(end);
  return event;
}

}  // namespace backup
