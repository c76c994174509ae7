#pragma once

#include <cstdint>
#include <string>

// Times (seconds since 1970) written for the screens, in the device's time zone. A time that is not
// a plausible date (foundation::isPlausibleDate) gives the empty text in every form.
class DateTool {
 public:
  static std::string formatDate(double seconds);          // "yyyy/MM/dd"
  static std::string formatDateToSecond(double seconds);  // "yyyy-MM-dd HH:mm:ss"
  static std::string formatDateToMin(double seconds);     // "yyyy-MM-dd HH:mm"
  static std::string formatDateMMDDHHMM(double seconds);  // "MM-dd HH:mm"
  // The age of a news item: "刚刚" within a minute (or in the future), then whole minutes up to an
  // hour, whole hours up to a day, else the "MM-dd HH:mm" date.
  static std::string formatNewsDate(int64_t seconds);
};
