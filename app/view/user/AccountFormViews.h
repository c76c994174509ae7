#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

// The pieces the interface files of the account screens are made of: white rows of 44 points with
// a grey caption and a text field, hairlines between them, and the wide action button.
namespace accountform {

inline constexpr double kRowHeight = 44;
inline constexpr double kFormTop = 20;  // the screen starts below the navigation bar
inline const ui::Color kActionColor = ui::Color::rgb255(63, 92, 169);

// A row at `y` holding a caption and a text field (the field is handed back through `field`).
std::shared_ptr<ui::View> row(double y, double width, const std::string& caption, const std::string& placeholder,
                              std::shared_ptr<ui::TextField>& field, bool secure = false);
// A hairline at `y` from `left` to the right edge.
std::shared_ptr<ui::Label> line(double y, double left, double width);
// The wide action button.
std::shared_ptr<ui::Button> actionButton(const ui::Rect& frame, const std::string& title);
// A link-style button of plain text.
std::shared_ptr<ui::Button> linkButton(const ui::Rect& frame, const std::string& title);
// The SMS code button at the right end of a row, ready ("获取验证码").
std::shared_ptr<ui::Button> codeButton(double rowWidth);
// The screen's root: white, as large as the screen.
std::shared_ptr<ui::View> root();
// Lets a tap on a text field reach the field: the screen's tap-to-close-keyboard recogniser (on
// `view`) ignores touches that come down on a text input, as the phone's own fields take them.
void keepFieldTaps(ui::View& view);

}  // namespace accountform
