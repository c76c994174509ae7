#include "view/media/ProgrammeClock.h"

#include "platform/foundation/DateFormat.h"

#include <cstdio>

namespace {
constexpr int64_t kDaySeconds = 24 * 3600;
}  // namespace

std::string_view ProgrammeClock::flag() const {
  switch (state) {
    case ProgrammeState::Running: return "LIVE";
    case ProgrammeState::Past: return "回放";
    case ProgrammeState::Future: break;
  }
  return {};
}

ProgrammeClock programmeClock(ProgrammeKind kind, int64_t start, int64_t end, int64_t now) {
  ProgrammeClock out;
  // A television programme has ended at its end second; a radio one only after it.
  const bool running = kind == ProgrammeKind::Television ? start <= now && now < end : start <= now && now <= end;
  if (running)
    out.state = ProgrammeState::Running;
  else if (start <= now || now > end)
    out.state = ProgrammeState::Past;
  else
    out.state = ProgrammeState::Future;

  if (kind == ProgrammeKind::Radio) {
    // A radio tap follows the row: running opens the live station, an ended programme its replay.
    if (out.state == ProgrammeState::Running)
      out.tap = ProgrammeTap::Live;
    else if (start <= now)
      out.tap = ProgrammeTap::Replay;
    return out;
  }
  // A television programme is replayable from its end second on; the live stream is offered only
  // while it has not yet reached its end.
  if (end <= now)
    out.tap = ProgrammeTap::Replay;
  else if (start <= now)
    out.tap = ProgrammeTap::Live;
  return out;
}

int64_t stationDay(int64_t seconds) {
  const int64_t local = seconds + kStationUtcOffset;
  return local / kDaySeconds - (local % kDaySeconds < 0 ? 1 : 0);
}

std::string stationClockText(int64_t seconds) {
  if (!foundation::isPlausibleDate(static_cast<double>(seconds))) return {};
  const int64_t inDay = seconds + kStationUtcOffset - stationDay(seconds) * kDaySeconds;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60));
  return text;
}
