#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// Formats seconds since 1970 in the device's time zone with a fixed pattern: yyyy, MM, M, dd, d,
// HH, H, mm, ss and literal text ('quoted' text and any non-letter). "yyyy-MM-dd HH:mm:ss".
std::string formatDate(double seconds, std::string_view pattern);
// Parses a text written with the same kind of pattern; absent when it does not match.
std::optional<double> parseDate(std::string_view text, std::string_view pattern);

// Year, month and day of a time in the device's time zone.
struct CalendarDate {
  int year, month, day, hour, minute, second;
};
CalendarDate calendarDate(double seconds);

}  // namespace foundation
