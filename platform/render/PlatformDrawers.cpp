// The drawers of the platform's own views.
#include "platform/foundation/Text.h"
#include "platform/render/Chrome.h"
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
  double inset = field.borderStyle() == 0 ? 0 : 7;
  ui::Rect box(b.x() + inset, b.y(), std::max(0.0, b.width() - 2 * inset), b.height());
  TextStyle style;
  style.font = toFont(field.font());
  style.alignment = toAlignment(field.textAlignment());
  style.numberOfLines = 1;
  style.lineBreakMode = LineBreakMode::TruncateTail;
  style.verticalAlignment = toVertical(field.contentVerticalAlignment());
  if (field.text().empty()) {
    style.color = kPlaceholderGrey;
    fitMeasuredLine(style, field.placeholder(), field.font(), box.width());
    canvas.drawText(field.placeholder(), box, style);
    return;
  }
  style.color = toColor(field.textColor());
  if (field.isSecureTextEntry()) {
    std::string dots;
    for (size_t i = 0, n = foundation::utf16Length(field.text()); i < n && i < 256; ++i) dots += "\u2022";
    canvas.drawText(dots, box, style);
  } else {
    fitMeasuredLine(style, field.text(), field.font(), box.width());
    canvas.drawText(field.text(), box, style);
  }
}

void drawTextView(const ui::TextView& view, DrawContext& context) {
  const std::string& text = view.attributedText() ? view.attributedText()->string() : view.text();
  if (text.empty()) return;
  Canvas& canvas = context.canvas;
  ui::Rect b = view.bounds();
  ui::EdgeInsets in = view.textContainerInset();
  const double pad = ui::TextView::kLineFragmentPadding;
  double width = b.width() - in.left - in.right - 2 * pad;
  if (!(width > 0)) return;
  TextStyle style;
  style.font = toFont(view.font());
  style.color = toColor(view.textColor());
  style.alignment = toAlignment(view.textAlignment());
  style.numberOfLines = 0;
  style.lineBreakMode = LineBreakMode::WordWrap;
  style.verticalAlignment = VerticalAlignment::Top;
  if (const auto& attributed = view.attributedText()) {
    style.attributes = toAttributes(*attributed);
    style.lineSpacing = attributed->lineSpacing();
  }
  // The text is the content of a scrolling view: laid from the content's top, as tall as the model
  // measures it, and seen through the bounds.
  double needed = ui::TextMeasurer::boundingSize(text, view.font(), width, 0, style.lineSpacing).height;
  double height = std::max(b.height() - in.top - in.bottom, needed + view.font().pointSize / 2);
  CanvasScope scope(canvas);
  canvas.clip(b);
  canvas.drawText(text, ui::Rect(in.left + pad, in.top, width, height), style);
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

}  // namespace render
