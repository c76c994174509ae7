#pragma once

#include "platform/render/Canvas.h"
#include "platform/render/Color.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"

#include <vector>

// What the platform draws itself, outside the application's view trees: the status bar, alerts,
// action sheets, the progress HUD, and the spinner shared by the HUD and activity indicators. The
// layouts are given out so tests and tools can find what was drawn where.
namespace render {

inline constexpr double kStatusBarHeight = 20;
// The tint of system buttons and alert buttons.
inline constexpr Color kSystemBlue = Color::rgb8(0, 122, 255);

// The status bar across the top of a screen `width` points wide: signal and network type on the
// left, the time of `wallTime` (seconds since 1970, local time) in the middle, the battery on the
// right; dark content in the default style, white in the light-content style.
void drawStatusBar(Canvas& canvas, double width, ui::StatusBarStyle style, double wallTime, int networkTypeCode);

// Twelve spokes fading round the centre of `rect` (an activity indicator, the HUD's spinner).
void drawSpinner(Canvas& canvas, const ui::Rect& rect, Color color);

// An alert in the middle of a screen: a box 270 pt wide with the bold title, the message and the
// buttons (two side by side, otherwise stacked with the cancel button last). Rectangles in screen
// points; buttons in button-index order.
struct AlertLayout {
  ui::Rect box;
  ui::Rect title;
  ui::Rect message;
  // The field of an alert that asks for text (empty without one).
  ui::Rect field;
  std::vector<ui::Rect> buttons;
};
AlertLayout alertLayout(const ui::AlertView& alert, ui::Size screen);
// The dimmed screen and the alert.
void drawAlert(Canvas& canvas, const ui::AlertView& alert, ui::Size screen);
// The caret's place (UTF-16 units) in the answer of an alert that asks for text, for a point of
// the screen, as the alert draws its field.
size_t alertFieldOffsetAt(const ui::AlertView& alert, ui::Size screen, ui::Point point);

// An action sheet at the bottom of a screen: the title and the buttons in a rounded group, the
// cancel button in a group of its own below. Buttons in button-index order.
struct SheetLayout {
  ui::Rect group;
  ui::Rect cancelGroup;  // empty without a cancel button
  ui::Rect title;        // empty without a title
  std::vector<ui::Rect> buttons;
};
SheetLayout sheetLayout(const ui::ActionSheet& sheet, ui::Size screen);
void drawActionSheet(Canvas& canvas, const ui::ActionSheet& sheet, ui::Size screen);

// The HUD in the middle of a screen: a rounded box with the spinner (or a cross for an error, a tick
// for a success) and the status line under it.
struct HUDLayout {
  ui::Rect box;
  ui::Rect indicator;
  ui::Rect status;  // empty without a status
};
HUDLayout hudLayout(const ui::ProgressHUD& hud, ui::Size screen);
// The HUD's colours by its style: light (white box, black marks), dark (the reverse), or custom
// (the HUD's own colours).
Color hudBackgroundColor(const ui::ProgressHUD& hud);
Color hudForegroundColor(const ui::ProgressHUD& hud);
// Nothing when the HUD is hidden.
void drawHUD(Canvas& canvas, const ui::ProgressHUD& hud, ui::Size screen);

}  // namespace render
