#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Text helpers with the readings the application relies on. Texts are UTF-8; where a length or an
// index is counted in characters, it is counted in UTF-16 units, as the phone platform counts.
namespace foundation {

// Leading blanks skipped, an optional sign, decimal digits up to the first other character;
// 0 when there are none. Saturates instead of overflowing.
int64_t integerValue(std::string_view text);
// The same reading for a floating-point number ("12.5px" → 12.5); 0 when there is none.
double doubleValue(std::string_view text);
// "YES"/"true"/"y"/"t" (any case) or a non-zero leading number reads as true.
bool boolValue(std::string_view text);

// Numbers as screens show them. Every screen writes integers and counts through these, so a
// figure never turns up in exponent form or below zero where a count is meant.
// The decimal digits of a number's whole part, however large ("100000000000000000000" for 1e20,
// never "1e+20"); "0" for what is not finite.
std::string integerText(double value);
// A count: its decimal digits, and "0" for anything below 0.
std::string countText(int64_t count);
// A count sent as text: a whole number in decimal keeps its digits however long ("0" when it is
// negative); any other text counts as its leading integer (integerValue), again never below 0.
std::string countText(std::string_view text);

size_t utf16Length(std::string_view text);
// Characters [start, start+length) counted in UTF-16 units; clamped to the text. A surrogate pair
// cut in half is dropped rather than producing invalid UTF-8.
std::string utf16Substring(std::string_view text, size_t start, size_t length = std::string::npos);
// A text kept to `most` UTF-16 units for showing it: a longer one is cut on a whole character
// (never inside a surrogate pair) and ends in "…", within the `most` units.
std::string shortenedText(std::string_view text, size_t most);
std::u16string toUtf16(std::string_view text);
std::string fromUtf16(std::u16string_view text);
// Appends the code point as UTF-8.
void appendUtf8(std::string& out, char32_t cp);
// Whether the bytes are valid UTF-8.
bool isValidUtf8(std::string_view text);
// The code points of a text (invalid bytes read as U+FFFD).
std::u32string toUtf32(std::string_view text);
// Letters, combining marks and numbers of any script (Unicode general categories L, M and N), as
// the platform's alphanumeric character set counts them.
bool isAlphanumeric(char32_t c);

std::vector<std::string> split(std::string_view text, std::string_view separator);
std::string join(const std::vector<std::string>& parts, std::string_view separator);
std::string trim(std::string_view text);     // blanks and line breaks at both ends
std::string toLower(std::string_view text);  // ASCII letters only
bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);
// Case-insensitive (ASCII) search; npos when absent.
size_t findCaseInsensitive(std::string_view text, std::string_view what, size_t from = 0);
std::string replaceAllCaseInsensitive(std::string_view text, std::string_view from, std::string_view to);

// Drops CR, LF and every other control character: for values that go into a header line.
std::string stripControlCharacters(std::string_view text);

// A telephone number as a person or a page writes it, as a dialer takes it: digits, one "+" in
// front, and the blanks, "-", ".", "(" and ")" numbers are written with, which are dropped; from
// kFewestTelephoneDigits (the emergency numbers) to kMostTelephoneDigits digits. Empty for any other
// text (a word, an option, a command, digits of another script), which no dialer is handed.
inline constexpr size_t kFewestTelephoneDigits = 3;
inline constexpr size_t kMostTelephoneDigits = 20;
std::string telephoneNumber(std::string_view written);

// Number of bytes of the text in GB 18030 (one per ASCII character, two per BMP CJK character,
// four for the rest).
size_t gb18030ByteCount(std::string_view text);

// Lower-case hexadecimal of bytes.
std::string toHex(std::string_view bytes);

}  // namespace foundation
