#include "platform/render/UiStyle.h"

#include "platform/render/TextWidth.h"
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {
// A pattern picture tiled more often than this is stretched over the rectangle instead: a one-pixel
// pattern over a whole screen would otherwise cost hundreds of thousands of draws for the same look.
constexpr int kMaxPatternTiles = 1024;
}  // namespace

Color toColor(const ui::Color& color) { return Color(color.red, color.green, color.blue, color.alpha); }

Font toFont(const ui::Font& font) {
  double size = std::isfinite(font.pointSize) && font.pointSize > 0 ? font.pointSize : 17;
  if (font.name.empty() || font.name == "System") return Font::system(size);
  if (font.name == "System-Bold") return Font::system(size, true);
  return Font::named(font.name, size, font.isBold());
}

TextAlignment toAlignment(ui::TextAlignment alignment) { return static_cast<TextAlignment>(alignment); }

LineBreakMode toLineBreakMode(ui::LineBreakMode mode) { return static_cast<LineBreakMode>(mode); }

ContentMode toContentMode(ui::ContentMode mode) { return static_cast<ContentMode>(mode); }

std::vector<TextAttribute> toAttributes(const ui::AttributedString& text) {
  std::vector<TextAttribute> out;
  out.reserve(text.runs().size());
  for (const auto& run : text.runs()) {
    TextAttribute a;
    a.location = run.location;
    a.length = run.length;
    if (run.color) a.color = toColor(*run.color);
    if (run.font) a.font = toFont(*run.font);
    out.push_back(std::move(a));
  }
  return out;
}

void fillColor(Canvas& canvas, const ui::Rect& rect, const ui::Color& color, double cornerRadius) {
  if (!color.pattern) {
    canvas.fillRect(rect, toColor(color), cornerRadius);
    return;
  }
  if (rect.isEmpty()) return;
  const ui::Image& image = *color.pattern;
  CanvasScope scope(canvas);
  canvas.clip(rect, cornerRadius);
  ui::Size tile = image.size();
  if (image.isEmpty() || tile.width <= 0 || tile.height <= 0) {
    canvas.drawImage(image, rect);
    return;
  }
  double columns = std::ceil(rect.width() / tile.width), rows = std::ceil(rect.height() / tile.height);
  if (columns * rows > kMaxPatternTiles) {
    canvas.drawImage(image, rect);
    return;
  }
  for (double row = 0; row < rows; ++row)
    for (double column = 0; column < columns; ++column)
      canvas.drawImage(image,
                       ui::Rect(rect.x() + column * tile.width, rect.y() + row * tile.height, tile.width, tile.height));
}

namespace {
// Shrinks the style's font until `width` (what the face sets at the style's size) fits the box, by
// at most half. Glyph advances are rounded as the text is set, so widths do not shrink in
// proportion to the size: measured again after each step. The runs follow the font; lines keep the
// height the layout measured.
template <typename Width>
void shrinkToFit(TextStyle& style, double boxWidth, Width width) {
  const double original = style.font.size;
  double actual = width();
  for (int step = 0; step < 4 && actual > boxWidth && style.font.size > original / 2; ++step) {
    style.font.size = std::max(original / 2, style.font.size * boxWidth / actual - 0.25);
    actual = width();
  }
  const double factor = style.font.size / original;
  if (factor == 1) return;
  for (auto& attribute : style.attributes)
    if (attribute.font) attribute.font->size *= factor;
  if (style.lineHeightMultiple > 0) style.lineHeightMultiple /= factor;
}
}  // namespace

void fitMeasuredLine(TextStyle& style, std::string_view text, const ui::Font& modelFont, double boxWidth) {
  if (text.empty() || !(boxWidth > 0) || text.find('\n') != std::string_view::npos) return;
  double model = ui::TextMeasurer::lineWidth(text, modelFont);
  // Faces stay within a tenth or so of the model's measure: text well inside its box needs no
  // measuring, and text the layout found too wide is cut as the platform cuts it.
  if (model > boxWidth + 0.5 || model < boxWidth * 0.85) return;
  // A text the model lays out on one line stays on one line in a label of several lines too: the
  // label was sized for one line, and a wrapped second line would fall outside it.
  style.numberOfLines = 1;
  shrinkToFit(style, boxWidth, [&] { return textLineWidth(text, style.font); });
}

void fitMeasuredText(TextStyle& style, std::string_view text, const ui::Font& modelFont, double boxWidth) {
  if (style.numberOfLines == 1 || text.empty() || !(boxWidth > 0)) {
    fitMeasuredLine(style, text, modelFont, boxWidth);
    return;
  }
  const auto lines = ui::TextMeasurer::layoutLines(text, modelFont, boxWidth);
  if (lines.size() == 1) {
    fitMeasuredLine(style, text, modelFont, boxWidth);
    return;
  }
  style.lineStarts.clear();
  for (size_t k = 1; k < lines.size(); ++k)
    if (lines[k - 1].wrapped) style.lineStarts.push_back(lines[k].start);
  // The lines near the box's width, as the face sets them (without the spaces a line wrapped after).
  // Faces stay within a tenth or so of the model's measure: lines well inside need no measuring,
  // and a single character wider than the box cannot be helped.
  std::vector<std::string_view> near;
  for (const auto& line : lines) {
    if (line.width > boxWidth + 0.5 || line.width < boxWidth * 0.8) continue;
    std::string_view part = text.substr(line.start, line.length);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    near.push_back(part);
  }
  shrinkToFit(style, boxWidth, [&] {
    double widest = 0;
    for (auto part : near) widest = std::max(widest, textLineWidth(part, style.font));
    return widest;
  });
}

const std::string& labelText(const ui::Label& label) {
  return label.attributedText() ? label.attributedText()->string() : label.text();
}

TextStyle labelTextStyle(const ui::Label& label) {
  TextStyle style;
  ui::Font font = label.font();
  if (label.adjustsFontSizeToFitWidth() && label.numberOfLines() == 1) {
    // The label shrinks its font by the model's own measure, so the picture agrees with the layout.
    double width = ui::TextMeasurer::lineWidth(labelText(label), font);
    double available = label.bounds().width();
    if (width > available && width > 0 && available > 0)
      font.pointSize *= std::clamp(available / width, std::clamp(label.minimumScaleFactor(), 0.0, 1.0), 1.0);
  }
  style.font = toFont(font);
  style.color = toColor(label.textColor());
  style.alignment = toAlignment(label.textAlignment());
  style.numberOfLines = std::max(0, label.numberOfLines());
  style.lineBreakMode = toLineBreakMode(label.lineBreakMode());
  style.verticalAlignment = VerticalAlignment::Center;
  if (const auto& attributed = label.attributedText()) {
    style.attributes = toAttributes(*attributed);
    style.lineSpacing = attributed->lineSpacing();
  }
  if (const auto& shadow = label.shadowColor(); shadow && !shadow->isClear())
    style.shadow = TextShadow{toColor(*shadow), label.shadowOffset()};
  // The font the label measures its text in (Label::sizeThatFits): its attributed text's first run,
  // else its own.
  ui::Font modelFont = font;
  if (const auto& attributed = label.attributedText())
    if (auto first = attributed->fontAt(0)) modelFont = *first;
  fitMeasuredText(style, labelText(label), modelFont, label.bounds().width());
  return style;
}

}  // namespace render
