#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>

// View helpers shared by screens: text measurement, finding screens, parent paths and a keyboard
// bar with a "完成" button.
class ViewTool {
 public:
  static ui::ImageRef imageFromColor(const ui::Color& color, ui::Size size);
  // The shade players lay under the white controls at the top of a video or a bright picture (the
  // back arrow, the title, share): dark at the top, fading out downwards, so the controls read on
  // any picture. It takes no touches.
  static std::shared_ptr<ui::View> topShade(const ui::Rect& frame);
  // The first screen found walking up from the view's superview, by next responders.
  static ui::ViewController* viewController(const ui::View* view);
  static float heightNSString(const std::string& text, float width, const ui::Font& font);
  static float widthNSString(const std::string& text, float height, const ui::Font& font);
  // The screen in front: the front-most shown window of normal level, walked up from, else its
  // root screen.
  static ui::ViewController* getCurrentViewController();
  static std::string parentPath(const std::string& text);
  // Gives the text view its own text in the font with the line spacing, turns scrolling and
  // editing off and answers the height it needs for the width; the text colour is set last.
  static float heightNSString(const std::string& text, ui::TextView* textView, float lineSpacing, const ui::Font& font,
                              const ui::Color& textColor, float textViewWidth);
  // A 30 pt keyboard bar with "完成" at the right end for a text field or text view.
  static void addKeyBoardCloseControl(ui::View* view, std::function<void()> action, const void* target = nullptr);
};
