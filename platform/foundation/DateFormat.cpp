/*
 * Turns times into local calendar fields and text, and text back into times, by small date
 * patterns. Formatting and parsing share tokenize(), so both split a pattern into the same letter
 * runs and literals. Formatting first checks that the time is in the displayable range, then
 * breaks it into local fields; parsing fills a std::tm field by field and lets mktime apply the
 * device's time zone.
 */
#include "platform/foundation/DateFormat.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace foundation {

namespace {
// For a field, count is the length of the letter run and literal is empty; for literal text, count
// is unused.
struct Token {
  char letter;  // 0 for literal text
  int count;
  std::string literal;
};

// Splits "yyyy-MM" into y with count 4, the literal "-", and M with count 2.
std::vector<Token> tokenize(std::string_view pattern) {
  std::vector<Token> tokens;
  for (size_t i = 0; i < pattern.size();) {
    char c = pattern[i];
    if (c == '\'') {
      size_t end = pattern.find('\'', i + 1);
      // An unclosed quote takes the rest of the pattern as literal text.
      if (end == std::string_view::npos) end = pattern.size();
      tokens.push_back({0, 0, std::string(pattern.substr(i + 1, end - i - 1))});
      i = end + 1;
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      size_t j = i;
      while (j < pattern.size() && pattern[j] == c) ++j;
      tokens.push_back({c, static_cast<int>(j - i), {}});
      i = j;
    } else {
      size_t j = i;
      while (j < pattern.size() && pattern[j] != '\'' &&
             !((pattern[j] >= 'a' && pattern[j] <= 'z') || (pattern[j] >= 'A' && pattern[j] <= 'Z')))
        ++j;
      tokens.push_back({0, 0, std::string(pattern.substr(i, j - i))});
      i = j;
    }
  }
  return tokens;
}
}  // namespace

CalendarDate calendarDate(double seconds) {
  // floor keeps times before 1970 in the right second: -0.5 belongs to -1, while a plain cast
  // would give 0.
  std::time_t t = static_cast<std::time_t>(std::floor(seconds));
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

bool isPlausibleDate(double seconds) {
  // 9999-12-31 00:00:00 UTC: a day before the end of the year 9999 in any time zone.
  constexpr double kEnd = 253402214400;
  return seconds >= 0 && seconds < kEnd;  // false for NaN
}

std::string formatDate(double seconds, std::string_view pattern) {
  if (!isPlausibleDate(seconds)) return {};
  CalendarDate d = calendarDate(seconds);
  std::string out;
  char buffer[16];
  for (const Token& t : tokenize(pattern)) {
    int value = -1;
    switch (t.letter) {
      case 0: out += t.literal; continue;
      case 'y': value = t.count == 2 ? d.year % 100 : d.year; break;
      case 'M': value = d.month; break;
      case 'd': value = d.day; break;
      case 'H': value = d.hour; break;
      case 'm': value = d.minute; break;
      case 's': value = d.second; break;
      // An unsupported letter is written out as it stands, whereas parseDate refuses the same
      // pattern.
      default: out += std::string(t.count, t.letter); continue;
    }
    // The count is a minimum width: month 3 prints as "03" for MM and "3" for M, and month 12
    // prints as "12" for both.
    std::snprintf(buffer, sizeof buffer, "%0*d", t.count, value);
    out += buffer;
  }
  return out;
}

std::optional<double> parseDate(std::string_view text, std::string_view pattern) {
  std::tm tm{};
  // Fields missing from the pattern keep these defaults. Day 0 would mean the last day of the
  // previous month, and -1 lets mktime work out whether summer time applies.
  tm.tm_mday = 1;
  tm.tm_isdst = -1;
  size_t pos = 0;
  for (const Token& t : tokenize(pattern)) {
    if (t.letter == 0) {
      // pos never passes the end of the text, so substr cannot throw; a remainder that is too
      // short simply compares unequal.
      if (text.substr(pos, t.literal.size()) != t.literal) return std::nullopt;
      pos += t.literal.size();
      continue;
    }
    // A field of n letters takes exactly n digits when n > 1 (fixed-width forms such as
    // "yyyyMMddHHmmss"), else one or two.
    size_t maxDigits = t.count > 1 ? static_cast<size_t>(t.count) : 2;
    size_t start = pos;
    int value = 0;
    while (pos < text.size() && pos - start < maxDigits && text[pos] >= '0' && text[pos] <= '9')
      value = value * 10 + (text[pos++] - '0');
    // With "yyyyMMdd", "20240305" reads as 2024, 3 and 5, but "2024035" fails because dd finds a
    // single digit.
    if (pos == start || (t.count > 1 && pos - start != maxDigits)) return std::nullopt;
    switch (t.letter) {
      // Two-digit years fall in 2000 to 2099: "24" becomes 2024, stored as 124 because tm_year
      // counts from 1900.
      case 'y': tm.tm_year = (t.count == 2 ? 2000 + value : value) - 1900; break;
      case 'M': tm.tm_mon = value - 1; break;
      case 'd': tm.tm_mday = value; break;
      case 'H': tm.tm_hour = value; break;
      case 'm': tm.tm_min = value; break;
      case 's': tm.tm_sec = value; break;
      default: return std::nullopt;
    }
  }
  // Text left over after the last token means the pattern did not match.
  if (pos != text.size()) return std::nullopt;
  std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<double>(t);
}

}  // namespace foundation
