/*
 * Builds navigation-bar items around a custom button. The short form only supplies a 25-point
 * square to the long form, which sizes the button, adds whichever images and action were given,
 * and wraps the result as a bar item.
 */
#include "view/common/CustomView.h"

#include "platform/ui/Button.h"

namespace {
constexpr double kBarButtonHeight = 25;
}

std::shared_ptr<ui::BarButtonItem> customBarBtnWithNormalImageName(const std::optional<std::string>& normalImageName,
                                                                   const std::optional<std::string>& highlightImageName,
                                                                   const std::optional<std::string>& title,
                                                                   const void* target, ui::Control::Action action) {
  return customBarBtnWithNormalImageName(normalImageName, highlightImageName, title, kBarButtonHeight, kBarButtonHeight,
                                         target, std::move(action));
}

std::shared_ptr<ui::BarButtonItem> customBarBtnWithNormalImageName(const std::optional<std::string>& normalImageName,
                                                                   const std::optional<std::string>& highlightImageName,
                                                                   const std::optional<std::string>& title,
                                                                   double frameWidth, double frameHeight,
                                                                   const void* target, ui::Control::Action action) {
  auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
  if (title) {
    ui::Font font = ui::Font::named("Arial", 15);
    button->titleLabel().setFont(font);
    // The title takes over the size here: frameWidth and frameHeight go unused. The text is
    // measured in the font just given to the label, so the two must stay the same or the width no
    // longer fits. A title that is present but empty takes this branch too.
    button->setFrame(ui::Rect(0, 0, ui::TextMeasurer::size(*title, font).width, kBarButtonHeight));
    button->setTitle(*title, ui::ControlStateNormal);
  } else {
    button->setFrame(ui::Rect(0, 0, frameWidth, frameHeight));
  }
  // A missing name leaves the background of that state unset.
  if (normalImageName) button->setBackgroundImage(ui::Image::named(*normalImageName), ui::ControlStateNormal);
  if (highlightImageName)
    button->setBackgroundImage(ui::Image::named(*highlightImageName), ui::ControlStateHighlighted);
  // Without an action no target is added, and a tap on the button then runs nothing.
  if (action) button->addTarget(target, std::move(action), ui::ControlEventTouchUpInside);
  return ui::BarButtonItem::withCustomView(button);
}
