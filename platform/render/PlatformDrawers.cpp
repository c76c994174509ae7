// The drawers of the platform's own views.
#include "platform/foundation/Text.h"
#include "platform/render/Chrome.h"
#include "platform/render/TextEditing.h"
#include "platform/render/UiStyle.h"
#include "platform/render/ViewDrawers.h"
#include "platform/ui/Button.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TextInput.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

constexpr Color kBarDefault = Color::rgb8(247, 247, 247);
constexpr Color kBarBlack = Color::rgb8(26, 26, 26);
constexpr double kTranslucentAlpha = 0.92;
constexpr Color kHairline = Color(0, 0, 0, 0.3);
constexpr Color kPlaceholderGrey = Color::rgb8(199, 199, 205);
constexpr Color kFieldBorder = Color::rgb8(204, 204, 204);
constexpr Color kSwitchOn = Color::rgb8(76, 217, 100);
constexpr Color kSwitchOffBorder = Color::rgb8(229, 229, 229);
constexpr Color kThumbBorder = Color(0, 0, 0, 0.12);
constexpr Color kDisabledGrey = Color::rgb8(142, 142, 147);
constexpr int kMaxPageDots = 512;

const ui::Color kSystemButtonBlue = ui::Color::rgb255(0, 122, 255);

// A system button on a bar shows in the bar's tint colour unless it was given a title colour of its
// own: the label of such a button, when its bar has a tint.
std::optional<Color> barTintFor(const ui::Label& label) {
  if (!label.isInternal()) return std::nullopt;
  auto* button = dynamic_cast<const ui::Button*>(label.superview());
  if (!button || button->buttonType() != ui::ButtonType::System || !(button->currentTitleColor() == kSystemButtonBlue))
    return std::nullopt;
  for (const ui::View* v = button->superview(); v; v = v->superview()) {
    if (auto* bar = dynamic_cast<const ui::NavigationBar*>(v)) {
      if (bar->tintColor()) return toColor(*bar->tintColor());
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// A disabled system button without a title colour of its own for that state shows its title grey.
bool isDimmedSystemTitle(const ui::Label& label) {
  if (!label.isInternal()) return false;
  auto* button = dynamic_cast<const ui::Button*>(label.superview());
  return button && button->buttonType() == ui::ButtonType::System && !button->isEnabled() &&
         button->titleColorForState(ui::ControlStateDisabled) == button->titleColorForState(ui::ControlStateNormal);
}

void drawLabel(const ui::Label& label, DrawContext& context) {
  const std::string& text = labelText(label);
  if (text.empty()) return;
  TextStyle style = labelTextStyle(label);
  if (isDimmedSystemTitle(label))
    style.color = kDisabledGrey;
  else if (auto tint = barTintFor(label))
    style.color = *tint;
  context.canvas.drawText(text, label.bounds(), style);
}

void drawButton(const ui::Button& button, DrawContext& context) {
  // Title and image are the button's own label and image view, drawn as its subviews.
  if (auto background = button.currentBackgroundImage())
    context.canvas.drawImage(*background, button.bounds(), ContentMode::ScaleToFill);
}

void drawImageView(const ui::ImageView& view, DrawContext& context) {
  ui::ImageRef image = view.isHighlighted() && view.highlightedImage() ? view.highlightedImage() : view.currentImage();
  if (image) context.canvas.drawImage(*image, view.bounds(), toContentMode(view.contentMode()));
}

VerticalAlignment toVertical(ui::ContentVerticalAlignment alignment) {
  switch (alignment) {
    case ui::ContentVerticalAlignment::Top: return VerticalAlignment::Top;
    case ui::ContentVerticalAlignment::Bottom: return VerticalAlignment::Bottom;
    default: return VerticalAlignment::Center;
  }
}

// The desktop window's, which is the process's one window (its library holds one display
// connection): it sets them while it shows the screen, whichever application object draws.
bool textEditingShown = false;
bool caretPhaseShown = true;

// The text of a field or a view as it is edited: the composition at the caret, and where the
// caret and the selection fall in what is drawn. None when the input is not being edited.
std::optional<TextEditing> editingOf(const ui::TextInput& input, std::string& shown) {
  auto* view = dynamic_cast<const ui::View*>(&input);
  if (!textEditingShown || !view || !view->isFirstResponder()) return std::nullopt;
  const ui::TextRange range = input.selectedRange();
  TextEditing editing;
  editing.caretShown = caretPhaseShown;
  if (input.markedText().empty()) {
    editing.selectionStart = range.location;
    editing.selectionLength = range.length;
    editing.caretAtStart = range.length > 0 && input.caretOffset() == range.location;
    return editing;
  }
  // The composition takes the selection's place until it is committed.
  shown = foundation::utf16Substring(shown, 0, range.location) + input.markedText() +
          foundation::utf16Substring(shown, range.location + range.length);
  editing.markedStart = range.location;
  editing.markedLength = foundation::utf16Length(input.markedText());
  editing.selectionStart = range.location + input.markedCursor();
  return editing;
}

// What a text field draws its text with: the box inside its border and the style.
struct FieldText {
  ui::Rect box;
  TextStyle style;
};

FieldText fieldText(const ui::TextField& field) {
  const ui::Rect b = field.bounds();
  const double inset = field.borderStyle() == 0 ? 0 : 7;
  FieldText out;
  out.box = ui::Rect(b.x() + inset, b.y(), std::max(0.0, b.width() - 2 * inset), b.height());
  out.style.font = toFont(field.font());
  out.style.alignment = toAlignment(field.textAlignment());
  out.style.numberOfLines = 1;
  out.style.lineBreakMode = LineBreakMode::TruncateTail;
  out.style.verticalAlignment = toVertical(field.contentVerticalAlignment());
  return out;
}

// A password's dots, one a character.
std::string secureDots(const std::string& text) {
  std::string dots;
  for (size_t i = 0, n = foundation::utf16Length(text); i < n && i < 256; ++i) dots += "\u2022";
  return dots;
}

void drawTextField(const ui::TextField& field, DrawContext& context) {
  Canvas& canvas = context.canvas;
  ui::Rect b = field.bounds();
  // Border styles: none, line, bezel, rounded rectangle.
  switch (field.borderStyle()) {
    case 1: canvas.strokeBorder(b, 1, Color::black()); break;
    case 2: canvas.strokeBorder(b, 1, Color::rgb8(128, 128, 128)); break;
    case 3:
      canvas.fillRect(b, Color::white(), 5);
      canvas.strokeBorder(b, 0.5, kFieldBorder, 5);
      break;
    default: break;
  }
  auto [box, style] = fieldText(field);
  std::string text = field.isSecureTextEntry() ? secureDots(field.text()) : field.text();
  const auto editing = editingOf(field, text);
  if (text.empty()) {
    style.color = kPlaceholderGrey;
    fitMeasuredLine(style, field.placeholder(), field.font(), box.width());
    canvas.drawText(field.placeholder(), box, style);
    if (!editing) return;
  }
  style.color = toColor(field.textColor());
  if (editing) {
    style.editing = editing;
    style.editing->singleLine = true;
    canvas.drawText(text, box, style);
    return;
  }
  if (!field.isSecureTextEntry()) fitMeasuredLine(style, text, field.font(), box.width());
  canvas.drawText(text, box, style);
}

// What a text view draws its text with: the text box of its content and the style.
struct ViewText {
  ui::Rect box;
  TextStyle style;
  ui::Font modelFont;
};

ViewText viewText(const ui::TextView& view, const std::string& text) {
  ViewText out;
  const ui::Rect b = view.bounds();
  const ui::EdgeInsets in = view.textContainerInset();
  const double pad = ui::TextView::kLineFragmentPadding;
  const double width = b.width() - in.left - in.right - 2 * pad;
  // The font the view measures its text in (TextView::sizeThatFits): the attributed text's first
  // run, else the view's own. Drawn and measured in different fonts, a row sized by the measure
  // would hold fewer lines than the picture sets.
  ui::Font modelFont = view.font();
  if (const auto& attributed = view.attributedText())
    if (auto first = attributed->fontAt(0)) modelFont = *first;
  out.style.font = toFont(modelFont);
  out.style.color = toColor(view.textColor());
  out.style.alignment = toAlignment(view.textAlignment());
  out.style.numberOfLines = 0;
  out.style.lineBreakMode = LineBreakMode::WordWrap;
  out.style.verticalAlignment = VerticalAlignment::Top;
  if (const auto& attributed = view.attributedText()) {
    out.style.attributes = toAttributes(*attributed);
    out.style.lineSpacing = attributed->lineSpacing();
  }
  if (!(width > 0)) return out;
  // The text is the content of a scrolling view: laid from the content's top, as tall as the model
  // measures it, and seen through the bounds.
  const double needed = ui::TextMeasurer::boundingSize(text, modelFont, width, 0, out.style.lineSpacing).height;
  const double height = std::max(b.height() - in.top - in.bottom, needed + modelFont.pointSize / 2);
  out.box = ui::Rect(in.left + pad, in.top, width, height);
  out.modelFont = modelFont;
  return out;
}

// How much of a text view's text shows: its height less the container's insets.
double visibleTextHeight(const ui::TextView& view) {
  const ui::EdgeInsets in = view.textContainerInset();
  return std::max(1.0, view.bounds().height() - in.top - in.bottom);
}

void drawTextView(const ui::TextView& view, DrawContext& context) {
  std::string text = view.attributedText() ? view.attributedText()->string() : view.text();
  const auto editing = editingOf(view, text);
  if (text.empty() && !editing) return;
  Canvas& canvas = context.canvas;
  auto [box, style, modelFont] = viewText(view, text);
  if (box.isEmpty()) return;
  // The text is set on the lines the model measured it in (a row sized for one line keeps one line),
  // as a label's is.
  if (!editing) fitMeasuredText(style, text, modelFont, box.width());
  if (editing) {
    // The composition is drawn in the text's place: attributes that counted the text no longer fit.
    if (!view.markedText().empty()) style.attributes.clear();
    style.editing = editing;
    style.editing->visibleHeight = visibleTextHeight(view);
  }
  CanvasScope scope(canvas);
  canvas.clip(view.bounds());
  canvas.drawText(text, box, style);
}

void drawSwitch(const ui::Switch& control, DrawContext& context) {
  Canvas& canvas = context.canvas;
  ui::Rect b = control.bounds();
  double radius = std::min(b.width(), b.height()) / 2;
  if (control.isOn()) {
    canvas.fillRect(b, kSwitchOn, radius);
  } else {
    canvas.fillRect(b, Color::white(), radius);
    canvas.strokeBorder(b, 1.5, kSwitchOffBorder, radius);
  }
  double d = std::max(0.0, b.height() - 4);
  double x = control.isOn() ? b.maxX() - 2 - d : b.x() + 2;
  ui::Rect thumb(x, b.y() + 2, d, d);
  canvas.drawShadow(thumb, Shadow{Color(0, 0, 0, 0.25), {0, 2}, 3}, d / 2);
  canvas.fillRect(thumb, Color::white(), d / 2);
  canvas.strokeBorder(thumb, 0.5, kThumbBorder, d / 2);
}

void drawSlider(const ui::Slider& slider, DrawContext& context) {
  Canvas& canvas = context.canvas;
  ui::Rect b = slider.bounds();
  double range = slider.maximumValue() - slider.minimumValue();
  double fraction = range > 0 ? (slider.value() - slider.minimumValue()) / range : 0;
  fraction = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0;
  ui::ImageRef thumbImage = slider.thumbImageForState(slider.state());
  ui::Size thumbSize = thumbImage && !thumbImage->isEmpty() ? thumbImage->size() : ui::Size{28, 28};
  double usable = std::max(0.0, b.width() - thumbSize.width);
  double cx = b.x() + thumbSize.width / 2 + fraction * usable, cy = b.midY();
  canvas.fillRect(ui::Rect(b.x(), cy - 1, cx - b.x(), 2), toColor(slider.minimumTrackTintColor()), 1);
  canvas.fillRect(ui::Rect(cx, cy - 1, b.maxX() - cx, 2), toColor(slider.maximumTrackTintColor()), 1);
  ui::Rect thumb(cx - thumbSize.width / 2, cy - thumbSize.height / 2, thumbSize.width, thumbSize.height);
  if (thumbImage) {
    canvas.drawImage(*thumbImage, thumb);
    return;
  }
  canvas.drawShadow(thumb, Shadow{Color(0, 0, 0, 0.25), {0, 2}, 3}, thumb.width() / 2);
  canvas.fillRect(thumb, Color::white(), thumb.width() / 2);
  canvas.strokeBorder(thumb, 0.5, kThumbBorder, thumb.width() / 2);
}

void drawPageControl(const ui::PageControl& control, DrawContext& context) {
  int64_t pages = control.numberOfPages();
  if (pages <= 0 || (pages == 1 && control.hidesForSinglePage())) return;
  pages = std::min<int64_t>(pages, kMaxPageDots);
  ui::Rect b = control.bounds();
  double total = control.sizeForNumberOfPages(pages).width;
  double x = b.midX() - total / 2, y = b.midY() - 3.5;
  for (int64_t i = 0; i < pages; ++i) {
    const ui::Color& c =
        i == control.currentPage() ? control.currentPageIndicatorTintColor() : control.pageIndicatorTintColor();
    context.canvas.fillRect(ui::Rect(x + static_cast<double>(i) * 16, y, 7, 7), toColor(c), 3.5);
  }
}

void drawActivityIndicator(const ui::ActivityIndicatorView& view, DrawContext& context) {
  double side = view.style() == ui::ActivityIndicatorStyle::WhiteLarge ? 37 : 20;
  Color color = view.style() == ui::ActivityIndicatorStyle::Gray ? Color::rgb8(128, 128, 128) : Color::white();
  ui::Rect b = view.bounds();
  drawSpinner(context.canvas, ui::Rect(b.midX() - side / 2, b.midY() - side / 2, side, side), color);
}

void drawNavigationBar(const ui::NavigationBar& bar, DrawContext& context) {
  Canvas& canvas = context.canvas;
  ui::Rect b = bar.bounds();
  // A bar whose top meets the status bar reaches up behind it, as the bar pictures (64 pt tall)
  // expect.
  double reach = 0;
  if (bar.window() && std::fabs(bar.convertPointToView(b.origin, nullptr).y - kStatusBarHeight) < 0.5)
    reach = kStatusBarHeight;
  ui::Rect background(b.x(), b.y() - reach, b.width(), b.height() + reach);
  auto image = bar.backgroundImage(0);
  if (image) {
    canvas.drawImage(*image, background, ContentMode::ScaleToFill);
  } else {
    Color color = bar.barTintColor() ? toColor(*bar.barTintColor()) : bar.barStyle() == 1 ? kBarBlack : kBarDefault;
    if (bar.isTranslucent()) color.a *= kTranslucentAlpha;
    canvas.fillRect(background, color);
  }
  // The hairline under the bar, or the bar's shadow picture there (an empty picture hides it).
  if (const auto& shadow = bar.shadowImage()) {
    if (!shadow->isEmpty()) canvas.drawImage(*shadow, ui::Rect(b.x(), b.maxY(), b.width(), shadow->size().height));
  } else {
    canvas.fillRect(ui::Rect(b.x(), b.maxY(), b.width(), 0.5), kHairline);
  }
}

void drawToolbar(const ui::Toolbar& bar, DrawContext& context) {
  ui::Rect b = bar.bounds();
  context.canvas.fillRect(b, kBarDefault.withAlpha(kTranslucentAlpha));
  context.canvas.fillRect(ui::Rect(b.x(), b.y(), b.width(), 0.5), kHairline);
}

}  // namespace

void addPlatformDrawers(ViewDrawers& drawers) {
  drawers.add<ui::Label>(drawLabel);
  drawers.add<ui::Button>(drawButton);
  drawers.add<ui::ImageView>(drawImageView);
  drawers.add<ui::TextField>(drawTextField);
  drawers.add<ui::TextView>(drawTextView);
  drawers.add<ui::Switch>(drawSwitch);
  drawers.add<ui::Slider>(drawSlider);
  drawers.add<ui::PageControl>(drawPageControl);
  drawers.add<ui::ActivityIndicatorView>(drawActivityIndicator);
  drawers.add<ui::NavigationBar>(drawNavigationBar);
  drawers.add<ui::Toolbar>(drawToolbar);
  addWebViewDrawer(drawers);
  addPlayerLayerDrawer(drawers);
}

void setShowsTextEditing(bool shows) { textEditingShown = shows; }
bool showsTextEditing() { return textEditingShown; }
void setCaretShown(bool shown) { caretPhaseShown = shown; }
bool caretShown() { return caretPhaseShown; }

std::optional<TextEditing> textEditingOf(const ui::TextInput& input, std::string& shown) {
  return editingOf(input, shown);
}

size_t textOffsetAt(const ui::TextInput& input, ui::Point point) {
  Canvas probe(1, 1, 1);
  if (auto* field = dynamic_cast<const ui::TextField*>(&input)) {
    auto [box, style] = fieldText(*field);
    const std::string text = field->isSecureTextEntry() ? secureDots(field->text()) : field->text();
    TextEditing editing;
    editing.selectionStart = field->caretOffset();
    editing.singleLine = true;
    style.editing = editing;
    return probe.textOffsetAt(text, box, style, point);
  }
  if (auto* view = dynamic_cast<const ui::TextView*>(&input)) {
    const std::string& text = view->attributedText() ? view->attributedText()->string() : view->text();
    [[maybe_unused]] auto [box, style, modelFont] = viewText(*view, text);
    // Laid out as it is drawn: moved up to its caret's line while edited.
    TextEditing editing;
    if (showsTextEditing() && view->isFirstResponder()) {
      editing.selectionStart = view->caretOffset();
      editing.visibleHeight = visibleTextHeight(*view);
    }
    style.editing = editing;
    return probe.textOffsetAt(text, box, style, point);
  }
  return 0;
}

}  // namespace render
