/*
 * Static helpers that keep no state between calls, covering text measurement, screen lookup, image
 * filling, path trimming and small view building. The lookups climb responder or superview links
 * and answer null when nothing fits, so callers must check. The builders return or attach freshly
 * made views. The text-view overload of heightNSString differs from the plain measurers in that it
 * leaves the view it measures changed.
 */
#include "view/common/ViewTool.h"

#include "platform/foundation/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

ui::ImageRef ViewTool::imageFromColor(const ui::Color& color, ui::Size size) {
  // Clamping comes before scaling so a component outside 0..1 cannot spill into its neighbour's
  // bits: 1.2 gives 255, and 0.5 gives 127.5, rounded to 128.
  auto byte = [](double v) { return static_cast<uint32_t>(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255)); };
  // Packed with red in the top byte and alpha in the lowest, so opaque red is 0xFF0000FF.
  uint32_t rgba = byte(color.red) << 24 | byte(color.green) << 16 | byte(color.blue) << 8 | byte(color.alpha);
  return ui::Image::filled(static_cast<int>(size.width), static_cast<int>(size.height), rgba, 1);
}

ui::ViewController* ViewTool::viewController(const ui::View* view) {
  // The view's own next responder is not looked at, so a controller attached directly to the view
  // passed in is missed unless an ancestor leads to it.
  for (const ui::View* v = view ? view->superview() : nullptr; v; v = v->superview())
    if (auto* vc = dynamic_cast<ui::ViewController*>(v->nextResponder())) return vc;
  return nullptr;
}

float ViewTool::heightNSString(const std::string& text, float width, const ui::Font& font) {
  return static_cast<float>(ui::TextMeasurer::boundingSize(text, font, width, 0).height);
}

float ViewTool::widthNSString(const std::string& text, float height, const ui::Font& font) {
  return static_cast<float>(ui::TextMeasurer::boundingSize(text, font, 0, height).width);
}

ui::ViewController* ViewTool::getCurrentViewController() {
  ui::WindowRef window;
  for (auto& w : ui::Application::sharedApplication().windows()) {
    if (!w->isHidden() && w->alpha() > 0 && w->windowLevel() == ui::kWindowLevelNormal) {
      window = w;
      break;
    }
  }
  if (!window) return nullptr;
  // The walk starts at the window itself and goes outwards, so controllers belonging to its
  // subviews are not examined; the root screen is the fallback.
  if (!window->subviews().empty()) {
    for (ui::Responder* r = window.get(); r; r = r->nextResponder())
      if (auto* vc = dynamic_cast<ui::ViewController*>(r)) return vc;
  }
  return window->rootViewController();
}

std::string ViewTool::parentPath(const std::string& text) {
  auto parts = foundation::split(text, "_");
  // Text with no "_" has no parent and comes back whole: "a_b_c" gives "a_b", while "a" stays "a".
  if (parts.size() < 2) return text;
  parts.pop_back();
  return foundation::join(parts, "_");
}

float ViewTool::heightNSString(const std::string&, ui::TextView* textView, float lineSpacing, const ui::Font& font,
                               const ui::Color& textColor, float textViewWidth) {
  if (!textView) return 0;
  ui::AttributedString attributed(textView->text());
  attributed.addFont(font, 0, attributed.length());
  attributed.setLineSpacing(lineSpacing);
  textView->setAttributedText(attributed);
  textView->setScrollEnabled(false);
  textView->setEditable(false);
  // Measured only after the font and spacing are in place, since both affect the height; FLT_MAX
  // leaves the height unbounded.
  double height = textView->sizeThatFits({textViewWidth, FLT_MAX}).height;
  textView->setTextColor(textColor);
  return static_cast<float>(height);
}

void ViewTool::addKeyBoardCloseControl(ui::View* view, std::function<void()> action, const void* target) {
  auto bar = std::make_shared<ui::Toolbar>(ui::Rect(0, 0, ui::Screen::mainBounds().width(), 30));
  bar->setBackgroundColor(ui::Color::clear());
  auto button = std::make_shared<ui::Button>(ui::Rect(2, 5, 50, 25));
  button->setTitle("完成", ui::ControlStateNormal);
  button->setTitleColor(ui::Color::rgb255(0, 121, 255), ui::ControlStateNormal);
  button->addTarget(
      target,
      [action = std::move(action)](ui::Control*, const ui::Event*) {
        if (action) action();
      },
      ui::ControlEventTouchUpInside);
  bar->setItems({ui::BarButtonItem::flexibleSpace(), ui::BarButtonItem::withCustomView(button)});
  // The bar is attached only to a text field or text view; for another view, or null, it is simply
  // dropped on return.
  if (auto* input = dynamic_cast<ui::TextInput*>(view);
      input && (dynamic_cast<ui::TextField*>(view) || dynamic_cast<ui::TextView*>(view)))
    input->setInputAccessoryView(bar);
}

namespace {

// Bands of the top shade; together they read as a gradient without one of the drawing library.
constexpr int kShadeBands = 12;
constexpr double kShadeTopAlpha = 0.45;

}  // namespace

std::shared_ptr<ui::View> ViewTool::topShade(const ui::Rect& frame) {
  auto shade = std::make_shared<ui::View>(frame);
  shade->setBackgroundColor(ui::Color::clear());
  shade->setUserInteractionEnabled(false);
  shade->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  const double band = frame.height() / kShadeBands;
  for (int i = 0; i < kShadeBands; ++i) {
    // Each band a step lighter than the one above, to nothing at the bottom.
    const double alpha = kShadeTopAlpha * (1.0 - static_cast<double>(i) / kShadeBands);
    // Neighbouring strips round the same edge, so they meet without gap or overlap: at height 100
    // the first covers 0 to 8 and the second 8 to 17.
    const double top = std::round(i * band), bottom = std::round((i + 1) * band);
    auto strip = std::make_shared<ui::View>(ui::Rect(0, top, frame.width(), bottom - top));
    strip->setBackgroundColor(ui::Color::black().withAlpha(std::clamp(alpha, 0.0, 1.0)));
    strip->setUserInteractionEnabled(false);
    strip->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    shade->addSubview(strip);
  }
  return shade;
}
