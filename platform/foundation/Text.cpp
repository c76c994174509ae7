/*
 * Converts, measures, cuts, searches and checks UTF-8 text, and reads numbers out of loosely
 * written text or writes them back. Work counted in characters goes through decodeUtf8 into UTF-16
 * units and returns through fromUtf16 and appendUtf8. Trimming, case folding and searching work on
 * bytes instead and change only ASCII ones, so multi-byte characters stay whole. Nothing is kept
 * between calls, so the functions need no order.
 */
#include "platform/foundation/Text.h"

#include <iconv.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace foundation {

namespace {
// A fixed ASCII set, independent of the locale; a full-width space (U+3000) is not in it.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Decodes one code point; advances i. Invalid bytes decode as U+FFFD, one byte at a time.
char32_t decodeUtf8(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // The lead byte's high bits give the number of bytes that follow; -1 marks a byte that cannot
  // start a character, such as a stray continuation byte.
  int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
  if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
    if (extra == 0) {
      ++i;
      return c;
    }
    ++i;
    return 0xFFFD;
  }
  char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k <= extra; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    // Only the lead byte is consumed, so the byte that broke the sequence is decoded afresh: E4 41
    // 42 gives U+FFFD, 'A', 'B'.
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    // Each continuation byte adds six bits: E4 B8 AD goes 0x4, 0x138, 0x4E2D.
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += extra + 1;
  return cp;
}

}  // namespace

// The ranges pick the shortest form, one to four bytes: U+4E2D becomes E4 B8 AD. The code point is
// not checked, so the caller passes a valid one.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

int64_t integerValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  bool negative = false;
  // One sign at most, directly before the digits: "+-5" and "- 5" both read as 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  bool saturated = false;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    int digit = text[i] - '0';
    // Tested before multiplying, since signed overflow is undefined. At 922337203685477580 a next
    // digit 7 still fits and gives INT64_MAX; an 8 saturates, which for a negative number is
    // exactly INT64_MIN.
    if (value > (INT64_MAX - digit) / 10) {
      saturated = true;
      break;
    }
    value = value * 10 + digit;
  }
  if (saturated) return negative ? INT64_MIN : INT64_MAX;
  return negative ? -value : value;
}

double doubleValue(std::string_view text) {
  // strtod needs a terminating NUL, which a view does not promise.
  std::string copy(text);
  const char* begin = copy.c_str();
  char* end = nullptr;
  double value = std::strtod(begin, &end);
  if (end == begin) return 0;
  return value;
}

// The words must match the whole trimmed text; anything else is read as an integer, so "-1" is
// true while "yesterday" and "0.5" are false.
bool boolValue(std::string_view text) {
  std::string t = toLower(trim(text));
  if (t == "yes" || t == "true" || t == "y" || t == "t") return true;
  return integerValue(t) != 0;
}

std::string integerText(double value) {
  if (!std::isfinite(value)) return "0";
  const double whole = std::trunc(value);
  if (whole == 0) return "0";  // also -0
  // "%.0f" writes every digit of a whole double, however large: never an exponent.
  const int length = std::snprintf(nullptr, 0, "%.0f", whole);
  if (length <= 0) return "0";
  // One more than the measured length, for the NUL snprintf writes; the resize below drops it
  // again.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.0f", whole);
  text.resize(static_cast<size_t>(length));
  return text;
}

std::string countText(int64_t count) { return count < 0 ? "0" : std::to_string(count); }

std::string countText(std::string_view text) {
  const std::string t = trim(text);
  // A view into t, so t must live until the digits are copied out at the return.
  std::string_view digits = t;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  const bool whole =
      !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  // Not purely digits, or empty: "12px" gives "12" and "" gives "0". Plain digits skip this path
  // because integerValue would saturate a long number.
  if (!whole) return countText(integerValue(t));
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  if (negative) return "0";  // "-0" too
  return std::string(digits);
}

std::u16string toUtf16(std::string_view text) {
  std::u16string out;
  // Enough for any input: a character of one to three bytes makes one unit, one of four bytes
  // makes two.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t cp = decodeUtf8(text, i);
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 here; its upper bits 0x3D and lower ten bits 0x200 give the pair
      // D83D DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string fromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00) {
      if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      } else {
        continue;  // half a pair: dropped
      }
    } else if (c >= 0xDC00 && c < 0xE000) {
      // A low half with no high half before it; a proper pair's low half was already skipped by
      // the extra ++i.
      continue;
    }
    appendUtf8(out, c);
  }
  return out;
}

size_t utf16Length(std::string_view text) {
  size_t n = 0;
  // Counts as toUtf16 would, without building the text.
  for (size_t i = 0; i < text.size();) n += decodeUtf8(text, i) >= 0x10000 ? 2 : 1;
  return n;
}

std::string utf16Substring(std::string_view text, size_t start, size_t length) {
  std::u16string u = toUtf16(text);
  // substr throws when start is past the end; a length that is too large is merely clamped.
  if (start >= u.size()) return "";
  return fromUtf16(std::u16string_view(u).substr(start, length));
}

// With most = 3, "a😀bc" (5 units) would keep 2 units, but the second is a high surrogate, so it
// keeps 1 and gives "a…". A text that fits is returned byte for byte.
std::string shortenedText(std::string_view text, size_t most) {
  std::u16string u = toUtf16(text);
  if (u.size() <= most) return std::string(text);
  // No room even for the "…", and most - 1 would wrap around.
  if (most == 0) return "";
  size_t keep = most - 1;  // room for the "…"
  // A pair is one character: half of one is no text at all.
  if (keep > 0 && u[keep - 1] >= 0xD800 && u[keep - 1] < 0xDC00) --keep;
  return fromUtf16(std::u16string_view(u).substr(0, keep)) + "…";
}

bool isValidUtf8(std::string_view text) {
  // Strict: no overlong forms, no surrogates, nothing above U+10FFFF.
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t extra;
    char32_t cp, min;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if ((c >> 5) == 0x6) {
      extra = 1;
      cp = c & 0x1F;
      // The smallest code point that needs this many bytes; a lower result is an overlong form, as
      // C0 AF is for '/'.
      min = 0x80;
    } else if ((c >> 4) == 0xE) {
      extra = 2;
      cp = c & 0x0F;
      min = 0x800;
    } else if ((c >> 3) == 0x1E) {
      extra = 3;
      cp = c & 0x07;
      min = 0x10000;
    } else
      return false;
    if (i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // ED A0 80 decodes to the surrogate D800 and F4 90 80 80 to 0x110000; both have well-formed
    // bytes and are refused only here.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return false;
    i += extra + 1;
  }
  return true;
}

std::u32string toUtf32(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) out += decodeUtf8(text, i);
  return out;
}

bool isAlphanumeric(char32_t c) {
  // Checked before the cast, as a large value would turn negative in the signed UChar32.
  if (c > 0x10FFFF) return false;
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

std::vector<std::string> split(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  // An empty separator matches everywhere without moving start on, so the loop below would never
  // end.
  if (separator.empty()) {
    parts.emplace_back(text);
    return parts;
  }
  size_t start = 0;
  while (true) {
    size_t pos = text.find(separator, start);
    if (pos == std::string_view::npos) {
      // The rest is added even when empty, so there is at least one part: "a,,b," gives "a", "",
      // "b", "".
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, pos - start));
    start = pos + separator.size();
  }
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

std::string trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && isBlank(text[b])) ++b;
  while (e > b && isBlank(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

// Keeps the byte length, so a position found in the lowered copy also fits the original;
// findCaseInsensitive depends on this.
std::string toLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool endsWith(std::string_view text, std::string_view suffix) {
  // The size test comes first because the subtraction would wrap for a shorter text.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  size_t start = 0;
  // The search resumes after the match in the source, so inserted text is not searched again and
  // replacing "a" with "aa" ends.
  for (size_t pos; (pos = text.find(from, start)) != std::string_view::npos; start = pos + from.size()) {
    out.append(text.substr(start, pos - start));
    out.append(to);
  }
  out.append(text.substr(start));
  return out;
}

size_t findCaseInsensitive(std::string_view text, std::string_view what, size_t from) {
  if (what.empty()) return from <= text.size() ? from : std::string_view::npos;
  std::string t = toLower(text), w = toLower(what);
  return t.find(w, from);
}

std::string replaceAllCaseInsensitive(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  size_t start = 0;
  for (size_t pos; (pos = findCaseInsensitive(text, from, start)) != std::string_view::npos;
       start = pos + from.size()) {
    out.append(text.substr(start, pos - start));
    out.append(to);
  }
  out.append(text.substr(start));
  return out;
}

std::string telephoneNumber(std::string_view written) {
  std::string number;
  // Counted apart from number, whose length may include the "+": "+12" has two digits and is
  // refused.
  size_t digits = 0;
  for (size_t i = 0; i < written.size(); ++i) {
    const char c = written[i];
    if (c >= '0' && c <= '9') {
      number += c;
      ++digits;
    } else if (c == '+' && number.empty() && written.find_first_not_of(" ") == i) {
      // Only blanks may stand before the "+": "+86 (10) 1234-5678" gives "+861012345678", while
      // "(+86" is refused.
      number += c;
    } else if (c != '-' && c != '.' && c != '(' && c != ')' && c != ' ') {
      return {};
    }
  }
  if (digits < kFewestTelephoneDigits || digits > kMostTelephoneDigits) return {};
  return number;
}

std::string stripControlCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up are kept, so multi-byte characters survive; tabs go too.
    if (u < 0x20 || u == 0x7F) continue;
    out += c;
  }
  return out;
}

size_t gb18030ByteCount(std::string_view text) {
  iconv_t cd = iconv_open("GB18030", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // Without a converter, count as GB 18030 lays characters out.
    size_t n = 0;
    for (size_t i = 0; i < text.size();) {
      char32_t cp = decodeUtf8(text, i);
      // "a中😀" counts 1 + 2 + 4 = 7.
      n += cp < 0x80 ? 1 : cp < 0x10000 ? 2 : 4;
    }
    return n;
  }
  std::string in(text);
  char* inPtr = in.data();
  size_t inLeft = in.size();
  size_t total = 0;
  char buffer[256];
  while (inLeft > 0) {
    // The buffer is reused on each pass, since only the number of bytes written matters.
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    total += sizeof buffer - outLeft;
    // E2BIG only means the buffer is full: iconv has moved inPtr and inLeft past what it
    // converted, and the next pass goes on from there.
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      // An invalid byte: count it as one and go on.
      ++inPtr;
      --inLeft;
      ++total;
    }
  }
  iconv_close(cd);
  return total;
}

std::string toHex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // Unsigned, so that a byte from 0x80 up does not give a negative index; 0xAF gives "af".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 0xF];
  }
  return out;
}

}  // namespace foundation
