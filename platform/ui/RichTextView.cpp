/*
 * Finds web addresses and telephone numbers in a text and maps a touch to the one under it.
 * findRuns makes one pass from left to right and tries an address before a number at each place,
 * so digits inside an address are not reported as a telephone number. runAt turns a point into a
 * line, then into a byte offset, and looks for the run that covers it. Runs are computed afresh
 * from the text at each touch.
 */
#include "platform/ui/RichTextView.h"

#include "platform/foundation/Text.h"

#include <cmath>

namespace ui {

namespace rich_text {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Characters an address may hold: printable ASCII other than blanks, quotes and angle brackets.
// Anything else (a CJK character, a space) ends it.
bool isAddressCharacter(char c) {
  return c > 0x20 && c < 0x7f && c != '"' && c != '<' && c != '>' && c != '\'' && c != '`';
}

// Punctuation that closes a sentence rather than an address.
bool isTrailingPunctuation(char c) {
  return c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?' || c == ')' || c == ']' || c == '}';
}

// Length of a scheme and "://" starting at `at`, or 0.
size_t schemeLength(std::string_view text, size_t at) {
  if (at >= text.size() || !isAsciiLetter(text[at])) return 0;
  size_t i = at + 1;
  while (i < text.size() &&
         (isAsciiLetter(text[i]) || isDigit(text[i]) || text[i] == '+' || text[i] == '.' || text[i] == '-'))
    ++i;
  return text.substr(i, 3) == "://" ? i + 3 - at : 0;
}

bool startsAddress(std::string_view text, size_t at) {
  // An address does not start inside a word: "xwww.a.com" is no address.
  if (at > 0 && (isAsciiLetter(text[at - 1]) || isDigit(text[at - 1]))) return false;
  if (schemeLength(text, at) > 0) return true;
  return foundation::findCaseInsensitive(text.substr(at, 4), "www.") == 0 && at + 4 < text.size() &&
         isAddressCharacter(text[at + 4]);
}

}  // namespace rich_text

RichTextView::RichTextView() {
  setNumberOfLines(0);
  setLineBreakMode(LineBreakMode::CharWrap);
  setUserInteractionEnabled(true);
}

std::vector<TextRun> RichTextView::findRuns(std::string_view text) {
  using namespace rich_text;
  std::vector<TextRun> runs;
  size_t i = 0;
  while (i < text.size()) {
    if (startsAddress(text, i)) {
      size_t end = i;
      while (end < text.size() && isAddressCharacter(text[end])) ++end;
      while (end > i && isTrailingPunctuation(text[end - 1])) --end;
      runs.push_back({TextRun::Link, std::string(text.substr(i, end - i)), i, end});
      i = end > i ? end : i + 1;
      continue;
    }
    const bool numberStart = isDigit(text[i]) || (text[i] == '+' && i + 1 < text.size() && isDigit(text[i + 1]));
    // A number does not start inside a word or in the middle of other digits.
    if (numberStart && (i == 0 || (!isDigit(text[i - 1]) && !isAsciiLetter(text[i - 1])))) {
      size_t end = i;
      int digits = 0;
      // A plus sign counts only as the first character; a later one ends the stretch.
      while (end < text.size() && (isDigit(text[end]) || text[end] == '-' || (text[end] == '+' && end == i))) {
        if (isDigit(text[end])) ++digits;
        ++end;
      }
      while (end > i && text[end - 1] == '-') --end;
      const bool glued = end < text.size() && isAsciiLetter(text[end]);
      // "555-1234" has seven digits and is a run; "12-34" has four and is not. A letter straight
      // after, as in "1234567x", rules the number out.
      if (digits >= 7 && !glued) {
        runs.push_back({TextRun::Telephone, std::string(text.substr(i, end - i)), i, end});
        i = end;
        continue;
      }
      // The whole rejected stretch is skipped, so its tail is not tried as a number of its own.
      i = end > i ? end : i + 1;
      continue;
    }
    ++i;
  }
  return runs;
}

std::optional<TextRun> RichTextView::runAt(Point point) const {
  const std::string& all = text();
  if (all.empty() || point.x < 0 || point.y < 0) return std::nullopt;
  const double width = bounds().size.width;
  const auto lines = TextMeasurer::lines(all, font(), width);
  const auto lineIndex = static_cast<size_t>(std::floor(point.y / font().lineHeight()));
  if (lineIndex >= lines.size()) return std::nullopt;

  // Lines are the text's own stretches in order, with the breaking newlines left out.
  size_t offset = 0;
  // Searching on from the end of the line before keeps a repeated line from matching its earlier
  // copy.
  for (size_t l = 0; l < lineIndex; ++l) {
    size_t found = all.find(lines[l], offset);
    if (found == std::string::npos) return std::nullopt;
    offset = found + lines[l].size();
  }
  const size_t lineStart = all.find(lines[lineIndex], offset);
  if (lineStart == std::string::npos) return std::nullopt;

  // The character whose advance covers x.
  const std::string& line = lines[lineIndex];
  double x = 0;
  size_t byte = 0;
  std::optional<size_t> hit;
  while (byte < line.size()) {
    const unsigned char lead = static_cast<unsigned char>(line[byte]);
    // The lead byte tells how many bytes the UTF-8 character takes, so the walk goes by whole
    // characters.
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::u32string cp = foundation::toUtf32(line.substr(byte, length));
    const double advance = TextMeasurer::advance(cp.empty() ? U'?' : cp[0], font());
    if (point.x < x + advance) {
      hit = lineStart + byte;
      break;
    }
    x += advance;
    byte += length;
  }
  // A touch to the right of the line's last character selects nothing.
  if (!hit) return std::nullopt;
  // The hit and the runs are both byte offsets into the whole text, and a run's end is exclusive.
  for (const TextRun& run : findRuns(all))
    if (*hit >= run.begin && *hit < run.end) return run;
  return std::nullopt;
}

void RichTextView::touchAt(Point point) {
  auto run = runAt(point);
  if (!run) return;
  if (auto* d = delegate()) d->richTextViewDidSelectRun(*this, *run);
}

}  // namespace ui
