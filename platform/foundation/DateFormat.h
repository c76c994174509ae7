#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// Whether a time (seconds since 1970) is a date a screen may show: from 1970 on, and before the
// last day of the year 9999, so that it has a four-digit year in every time zone. Every time the
// servers hand out is a record of something that happened or is planned; a time outside this range
// is a fault of the reply (a sign lost, milliseconds, a filler number), not a date.
bool isPlausibleDate(double seconds);

// Formats seconds since 1970 in the device's time zone with a fixed pattern: yyyy, MM, M, dd, d,
// HH, H, mm, ss and literal text ('quoted' text and any non-letter). "yyyy-MM-dd HH:mm:ss".
// A time that is not a plausible date (isPlausibleDate) formats as the empty text: screens show
// nothing rather than an impossible date.
std::string formatDate(double seconds, std::string_view pattern);
// Parses a text written with the same kind of pattern; absent when it does not match.
std::optional<double> parseDate(std::string_view text, std::string_view pattern);

// Year, month and day of a time in the device's time zone.
struct CalendarDate {
  int year, month, day, hour, minute, second;
};
CalendarDate calendarDate(double seconds);

}  // namespace foundation
