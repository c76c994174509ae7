#pragma once

// What the files of the shell share: the window and the page a person sees, how a number typed in
// a command reads, and the longest a command waits. Internal to the shell.
#include "platform/ui/Geometry.h"

#include <optional>
#include <string>

namespace ui {
class Driver;
class View;
class WebView;
class Window;
}  // namespace ui

namespace shell {

// The longest `wait`, `idle` and `hold` a script may ask for: an hour covers any screen's timer,
// and a mistyped exponent does not hang the shell.
constexpr double kLongestWaitSeconds = 3600;

// The window whose screens a person sees: the key window when it holds screens, else the
// front-most shown window that does. An overlay window made key (the now-playing strip) holds
// none, and the screens below it stay in reach.
ui::Window* screenWindow();

// A button that shows a picture of that name and no text (as the view tree prints it after
// `image=`), front-most first in every shown window; `tap` and `waitfor` find it by that name.
ui::View* findPictureButton(const std::string& typed);
// The web view a person sees: the front-most shown web view of the screens' window (presented
// screens are in the window's tree too).
ui::WebView* webViewOnShow();
// Where an engine's page draws the smallest element in sight that shows the text (its own text, a
// field's value or placeholder, a picture's alternative text), in the window's coordinates; none
// when the page did not answer within `seconds`.
std::optional<ui::Point> pageElementAt(ui::WebView& web, const std::string& text, double seconds);
// A tap on what an engine's page shows, as `tap` finds it there. NotDrawn: the page holds it, but
// its picture on show is not of it yet (a press there would reach nothing): nothing is tapped.
enum class PageTap { NotShown, NotDrawn, Covered, Tapped };
PageTap tapOnPage(ui::Driver& driver, ui::WebView& web, const std::string& text);

// A number written out in full and finite ("2", "0.5", "-100"); none for "abc", "3x", "nan", "inf"
// or an overflow, which a script meant as nothing a shell can wait or move by.
std::optional<double> numberArgument(const std::string& text);

}  // namespace shell
