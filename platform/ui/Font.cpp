#include "platform/ui/Font.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace ui {

namespace {
// Decodes one UTF-8 character at i (advancing i); a broken byte reads as U+FFFD.
char32_t nextChar(std::string_view s, size_t& i, size_t& length) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) {
    length = 1;
    ++i;
    return 0xFFFD;
  }
  char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  length = n;
  i += n;
  return cp;
}

bool isWide(char32_t c) {
  // Quotation marks, the dash and the ellipsis take a full square in Chinese text (they are drawn
  // from its font); counted wide, a Latin text's curly apostrophe only leaves a little room spare.
  if ((c >= 0x2018 && c <= 0x201F) || c == 0x2014 || c == 0x2026) return true;
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Full-width characters a line may wrap beside: the punctuation Latin text shares with Chinese
// (curly quotes, the dash, the ellipsis) keeps to the word it belongs to.
bool breaksBeside(char32_t c) { return isWide(c) && !((c >= 0x2018 && c <= 0x201F) || c == 0x2014 || c == 0x2026); }

// Characters a line does not start with (closing punctuation) and does not end with (opening).
bool closes(char32_t c) {
  static constexpr std::u32string_view kClosing = U"，。、；：？！）》」』】〕〉”’…·%,.;:?!)]}";
  return kClosing.find(c) != std::u32string_view::npos;
}
bool opens(char32_t c) {
  static constexpr std::u32string_view kOpening = U"（《「『【〔〈“‘([{";
  return kOpening.find(c) != std::u32string_view::npos;
}

// Whether a line may wrap between two characters: after spaces, and around full-width characters.
bool canBreakBetween(char32_t before, char32_t after) {
  if (after == ' ' || closes(after) || opens(before)) return false;
  return before == ' ' || breaksBeside(before) || breaksBeside(after);
}
}  // namespace

bool Font::isBold() const { return name.find("Bold") != std::string::npos; }

std::string Font::description() const { return name + " " + formatNumber(pointSize); }

double TextMeasurer::advance(char32_t c, const Font& font) {
  if (c == '\n' || c == '\r') return 0;
  // A bold face widens its Latin letters; the CJK faces keep every weight's full-width forms in one
  // em square.
  if (isWide(c)) return font.pointSize;
  double k;
  if (c >= '0' && c <= '9')
    k = 0.55;
  else if (c >= 'A' && c <= 'Z')
    k = 0.65;
  else if (c >= 'a' && c <= 'z')
    k = 0.5;
  else if (c == ' ')
    k = 0.25;
  else if (c < 0x80)
    k = 0.3;
  else
    k = 0.6;
  return k * font.pointSize * (font.isBold() ? 1.05 : 1.0);
}

double TextMeasurer::lineWidth(std::string_view text, const Font& font) {
  double w = 0;
  size_t i = 0, len = 0;
  while (i < text.size()) w += advance(nextChar(text, i, len), font);
  return w;
}

std::vector<TextMeasurer::Line> TextMeasurer::layoutLines(std::string_view text, const Font& font, double maxWidth) {
  std::vector<Line> out;
  const bool limited = maxWidth > 0;
  size_t lineStart = 0;
  double width = 0;    // the line so far, spaces at its end included
  double content = 0;  // the line so far up to its last character that is not a space
  // The last place the line may wrap at, and the content width before it.
  size_t breakAt = std::string_view::npos;
  double breakContent = 0;
  char32_t previous = '\n';
  auto endLine = [&](size_t end, double lineWidth, bool wrapped) {
    out.push_back({lineStart, end - lineStart, lineWidth, wrapped});
    lineStart = end;
    breakAt = std::string_view::npos;
  };
  size_t i = 0, len = 0;
  while (i < text.size()) {
    const size_t start = i;
    const char32_t c = nextChar(text, i, len);
    if (c == '\n') {
      endLine(start, width, false);
      lineStart = i;
      width = content = 0;
      previous = c;
      continue;
    }
    const double a = advance(c, font);
    if (start > lineStart && canBreakBetween(previous, c)) {
      breakAt = start;
      breakContent = content;
    }
    previous = c;
    if (c == ' ') {
      // Spaces never overflow a line: the line wraps after them.
      width += a;
      continue;
    }
    if (limited && start > lineStart && width + a > maxWidth + 1e-9) {
      if (breakAt != std::string_view::npos) {
        // Wrap at the last opportunity; what followed it starts the next line.
        const size_t from = breakAt;
        endLine(from, breakContent, true);
        width = content = lineWidth(text.substr(from, start - from), font);
      }
      if (start > lineStart && width + a > maxWidth + 1e-9) {
        // A word wider than the line is broken before the character that overflows.
        endLine(start, content, true);
        width = content = 0;
      }
    }
    width += a;
    content = width;
  }
  if (lineStart < text.size() || out.empty() || (!text.empty() && text.back() == '\n'))
    out.push_back({lineStart, text.size() - lineStart, width, false});
  return out;
}

std::vector<std::string> TextMeasurer::lines(std::string_view text, const Font& font, double maxWidth) {
  std::vector<std::string> out;
  for (const Line& line : layoutLines(text, font, maxWidth)) {
    std::string_view part = text.substr(line.start, line.length);
    if (line.wrapped)
      while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    out.emplace_back(part);
  }
  return out;
}

Size TextMeasurer::boundingSize(std::string_view text, const Font& font, double maxWidth, double maxHeight,
                                double lineSpacing) {
  if (text.empty()) return {0, 0};
  auto ls = layoutLines(text, font, maxWidth);
  size_t count = ls.size();
  if (maxHeight > 0) {
    size_t fit = 1;
    while (fit < count && (fit + 1) * font.lineHeight() + fit * lineSpacing <= maxHeight + 1e-9) ++fit;
    count = fit;
  }
  double w = 0;
  for (size_t k = 0; k < count; ++k) w = std::max(w, ls[k].width);
  if (maxWidth > 0) w = std::min(w, maxWidth);
  return {w, count * font.lineHeight() + (count - 1) * lineSpacing};
}

Size TextMeasurer::size(std::string_view text, const Font& font) {
  if (text.empty()) return {0, 0};
  return {lineWidth(text, font), font.lineHeight()};
}

}  // namespace ui
