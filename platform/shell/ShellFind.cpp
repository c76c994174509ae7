// Finding what a person means by a text, a tag or a picture's name, and touching it there: `tap` and
// `hold`. A view's own text goes first, then a link of the page on show, then a text it contains,
// then a button by its picture, then what an engine's page draws.
#include "platform/shell/Shell.h"

#include "platform/shell/ShellParts.h"

#include "platform/foundation/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cctype>

namespace shell {

ui::Window* screenWindow() {
  auto& app = ui::Application::sharedApplication();
  if (ui::Window* key = app.keyWindow(); key && !key->isHidden() && key->rootViewController()) return key;
  for (const auto& window : app.windows())
    if (window->rootViewController()) return window.get();
  return app.keyWindow();
}

namespace {

// A picture's name without a scale suffix or extension ("menu_toggle@2x.png" is "menu_toggle"), so
// that the name as loaded, as the view tree prints it after `image=`, and as typed all meet.
std::string bareName(std::string name) {
  if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  if (auto at = name.rfind('@'); at != std::string::npos && at > 0) name.erase(at);
  return name;
}

// The name a picture was loaded by, bare.
std::string pictureName(const ui::ImageRef& image) { return image ? bareName(image->name()) : ""; }

// A button that shows a picture of that name and no text (the side-menu toggle, the web page's
// menu), front-most first as a finger would meet it; hidden and transparent views are skipped.
ui::View* findPictureButtonIn(ui::View& view, const std::string& name) {
  if (view.isHidden() || view.alpha() <= 0.01) return nullptr;
  const auto& subs = view.subviews();
  for (auto it = subs.rbegin(); it != subs.rend(); ++it)
    if (auto* found = findPictureButtonIn(**it, name)) return found;
  if (auto* button = dynamic_cast<ui::Button*>(&view); button && button->displayedText().empty())
    if (pictureName(button->currentImage()) == name || pictureName(button->currentBackgroundImage()) == name)
      return button;
  return nullptr;
}

// Scrolls every scroll view around the view so that the view is in sight, as a person scrolls to
// what they want to tap.
void scrollIntoSight(ui::View& view) {
  for (ui::View* up = view.superview(); up; up = up->superview()) {
    auto* scroll = dynamic_cast<ui::ScrollView*>(up);
    if (!scroll || !scroll->isScrollEnabled()) continue;
    const ui::Rect inside = view.convertRectToView(view.bounds(), scroll);
    const ui::Rect seen = scroll->bounds();
    if (inside.y() >= seen.y() && inside.maxY() <= seen.maxY()) continue;
    const double most = std::max(0.0, scroll->contentSize().height - seen.height());
    const double y = std::clamp(inside.y() - (seen.height() - inside.height()) / 2, 0.0, most);
    scroll->setContentOffset({scroll->contentOffset().x, y});
  }
}

}  // namespace

// findPictureButtonIn over every shown window, front-most first.
ui::View* findPictureButton(const std::string& typed) {
  const std::string name = bareName(typed);
  for (const auto& window : ui::Application::sharedApplication().windows()) {
    window->layoutIfNeeded();
    if (auto* found = findPictureButtonIn(*window, name)) return found;
  }
  return nullptr;
}

void Shell::tap(const std::string& argument) {
  if (argument.empty()) {
    out_ << "tap: say what to tap: a text shown on screen, or #TAG\n";
    return;
  }
  ui::Driver driver;
  // An alert takes the tap first: its buttons are what the finger can reach.
  if (driver.alert() && driver.tapAlertButton(argument)) return;
  if (driver.tapSheetButton(argument)) return;
  if (argument[0] == '#' && argument.size() > 1 && std::isdigit(static_cast<unsigned char>(argument[1]))) {
    if (!driver.tapTag(foundation::integerValue(argument.substr(1))))
      out_ << "tap: no view with tag " << argument.substr(1) << " can be tapped\n";
    return;
  }
  // A control that takes the touch goes before a title or a label of the same words.
  ui::View* view = driver.findControl(argument);
  if (!view) view = driver.find(argument);
  if (!view && argument[0] == '#') view = driver.findPath(argument);
  if (!view && tapLinkOnShow(argument)) return;
  if (!view) view = driver.findContaining(argument);
  if (!view) view = findPictureButton(argument);
  // An element of an engine's page, where the engine drew it.
  if (!view)
    if (ui::WebView* web = webViewOnShow()) {
      const PageTap tapped = tapOnPage(driver, *web, argument);
      if (tapped == PageTap::Covered) out_ << "tap: \"" << argument << "\" on the page is covered by another view\n";
      if (tapped == PageTap::NotDrawn)
        out_ << "tap: \"" << argument << "\" is on the page, but the page is not drawn yet: nothing was tapped\n";
      if (tapped != PageTap::NotShown) return;
    }
  if (!view) {
    out_ << "tap: nothing on screen shows \"" << argument << "\"\n";
    return;
  }
  scrollIntoSight(*view);
  if (ui::Window* window = view->window()) window->layoutIfNeeded();
  if (!driver.tap(view)) out_ << "tap: \"" << argument << "\" is covered by another view\n";
}

// A link of the page on show, by its text.
bool Shell::tapLinkOnShow(const std::string& text) {
  ui::WebView* web = webViewOnShow();
  if (!web) return false;
  for (const auto& link : web->page().links)
    if (!link.text.empty() && link.text.find(text) != std::string::npos) {
      web->clickLink(html::resolveAddress(web->pageAddress(), link.href));
      return true;
    }
  return false;
}

// "hold TEXT SECONDS": the finger rests on the view for that long and lifts inside it.
void Shell::hold(const std::string& argument) {
  const size_t cut = argument.find_last_of(' ');
  const double seconds =
      cut == std::string::npos ? -1 : numberArgument(foundation::trim(argument.substr(cut + 1))).value_or(-1);
  const std::string target = cut == std::string::npos ? std::string() : argument.substr(0, cut);
  if (target.empty() || seconds <= 0 || seconds > kLongestWaitSeconds) {
    out_ << "hold: usage: hold TEXT SECONDS\n";
    return;
  }
  ui::Driver driver;
  ui::View* view = driver.find(target);
  if (!view) view = driver.findContaining(target);
  if (!view) {
    out_ << "hold: nothing on screen shows \"" << target << "\"\n";
    return;
  }
  if (!driver.longPress(view, seconds)) out_ << "hold: \"" << target << "\" is covered by another view\n";
}

}  // namespace shell
