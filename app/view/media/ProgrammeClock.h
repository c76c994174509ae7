#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The one rule by which every schedule screen tells, from the server-corrected clock, whether a
// programme is running, past or still to come, and what a tap on it asks for. All times are whole
// seconds since 1970, compared as signed 64-bit integers.
//
// Television programmes (start S, end E): the row is running for S ≤ now < E and past from E on,
// the same rule as a tap, which asks for the live stream while running and for the replay from
// now ≥ E on (a row never shows "LIVE" for a programme a tap would replay). Radio programmes are
// running for S ≤ now ≤ E for the row and the tap alike.

enum class ProgrammeKind { Television, Radio };
enum class ProgrammeState { Future, Running, Past };
enum class ProgrammeTap { Nothing, Live, Replay };

struct ProgrammeClock {
  ProgrammeState state = ProgrammeState::Future;  // what the row shows (a future row is greyed)
  ProgrammeTap tap = ProgrammeTap::Nothing;       // what a tap at this moment asks for
  // The row's flag: "LIVE" while running, "回放" when past, empty for a programme to come.
  std::string_view flag() const;
};

ProgrammeClock programmeClock(ProgrammeKind kind, int64_t start, int64_t end, int64_t now);

// The broadcaster keeps its schedules in China Standard Time (no daylight saving): a programme
// announced for 07:00 starts at 07:00 on the station's clock wherever the device is, as the
// television schedule's own time texts show.
inline constexpr int64_t kStationUtcOffset = 8 * 3600;
// "HH:mm" of a time on the station's clock; empty for a time that is not a plausible date.
std::string stationClockText(int64_t seconds);
// The station's calendar day of a time (days since 1970 on the station's clock).
int64_t stationDay(int64_t seconds);
