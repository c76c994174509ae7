/*
 * Works out where the status bar, alerts, action sheets and the progress HUD go on a screen, and
 * paints them. For alerts, sheets and the HUD, a layout function turns the model and the screen
 * size into rectangles in screen points, and the matching draw function calls it afresh and paints
 * into them. Nothing is stored between calls, so a caller that passes the same model and screen
 * size gets the rectangles that were drawn. The fonts and insets used to measure a text must stay
 * equal to those used to draw it.
 */
#include "platform/render/Chrome.h"

#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Text.h"
#include "platform/render/TextEditing.h"
#include "platform/render/TextWidth.h"
#include "platform/render/UiStyle.h"
#include "platform/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace render {

namespace {

constexpr Color kDim = Color(0, 0, 0, 0.4);
constexpr Color kPanel = Color::rgb8(248, 248, 248);
constexpr Color kSeparator = Color(0, 0, 0, 0.2);
constexpr Color kDestructiveRed = Color::rgb8(255, 59, 48);
constexpr Color kSheetTitleGrey = Color::rgb8(143, 143, 143);

// Title, message and field share a width of 270 - 2 * 16 = 238 points; alertLayout both wraps the
// texts to it and builds their rectangles from it.
constexpr double kAlertWidth = 270;
constexpr double kAlertPadding = 16;
constexpr double kAlertButtonHeight = 44;
constexpr double kAlertCornerRadius = 13;
constexpr double kAlertFieldHeight = 28;
constexpr double kAlertFieldGap = 12;
constexpr Color kAlertFieldBorder = Color(0, 0, 0, 0.3);
constexpr Color kAlertFieldSelection = Color::rgb8(180, 213, 254);

constexpr double kSheetMargin = 8;
constexpr double kSheetButtonHeight = 57;
constexpr double kSheetCornerRadius = 13;

constexpr double kHudIndicator = 37;
constexpr double kHudPadding = 16;
constexpr double kHudMinSide = 100;
constexpr double kHudMaxTextWidth = 200;
constexpr double kHudStatusFontSize = 15;

// Buttons pass 1 for `lines` and then replace the word wrapping with truncation in the middle.
TextStyle centred(const ui::Font& font, Color color, int lines = 0) {
  TextStyle style;
  style.font = toFont(font);
  style.color = color;
  style.alignment = TextAlignment::Center;
  style.numberOfLines = lines;
  style.lineBreakMode = LineBreakMode::WordWrap;
  return style;
}

// An alert's answer: one line in its box, the end of a long one in sight, where the person types.
TextStyle answerStyle() {
  TextStyle typed = centred(ui::Font::systemFont(13), Color::black(), 1);
  typed.alignment = TextAlignment::Left;
  typed.lineBreakMode = LineBreakMode::TruncateHead;
  return typed;
}
// Used both to draw the answer and to turn a point into a text offset; with different boxes a
// click would land on the wrong character.
ui::Rect answerBox(const AlertLayout& layout) { return layout.field.insetBy(6, 0); }

// The height of a text wrapped to `width` as the canvas sets it, so its box holds every line.
double textHeight(const std::string& text, const ui::Font& font, double width) {
  // An empty text counts as no height rather than one blank line, which lets the layouts drop its
  // gap and padding too.
  return text.empty() ? 0 : textSize(text, toFont(font), width).height;
}

// A bar of `width` × `thickness` centred at (cx, cy), turned by `angle`.
void drawBar(Canvas& canvas, double cx, double cy, double width, double thickness, double angle, Color color) {
  // Moving the origin to the centre before rotating makes the bar turn about its own middle. The
  // scope keeps the transform from reaching what is drawn next, and a radius of half the thickness
  // rounds the ends.
  CanvasScope scope(canvas);
  canvas.translate(cx, cy);
  canvas.rotate(angle);
  canvas.fillRect(ui::Rect(-width / 2, -thickness / 2, width, thickness), color, thickness / 2);
}

}  // namespace

void drawStatusBar(Canvas& canvas, double width, ui::StatusBarStyle style, double wallTime, int networkTypeCode) {
  Color ink = style == ui::StatusBarStyle::LightContent ? Color::white() : Color::black();
  CanvasScope scope(canvas);
  // Keeps text and shapes from spilling below the bar's 20 points.
  canvas.clip(ui::Rect(0, 0, width, kStatusBarHeight));

  // Signal: five dots.
  for (int i = 0; i < 5; ++i) canvas.fillRect(ui::Rect(6 + i * 6.5, 7.25, 5.5, 5.5), ink, 2.75);
  // Any other code, 4 included, gives an empty label. The last dot ends at 6 + 4 * 6.5 + 5.5 =
  // 37.5, so the label's box at 41 starts just clear of it.
  const char* network = networkTypeCode == 1   ? "2G"
                        : networkTypeCode == 2 ? "3G"
                        : networkTypeCode == 3 ? "4G"
                        : networkTypeCode == 5 ? "Wi-Fi"
                                               : "";
  TextStyle small;
  small.font = Font::system(12);
  small.color = ink;
  canvas.drawText(network, ui::Rect(41, 0, 60, kStatusBarHeight), small);

  TextStyle clock = small;
  clock.font = Font::system(12, true);
  clock.alignment = TextAlignment::Center;
  canvas.drawText(foundation::formatDate(wallTime, "HH:mm"), ui::Rect(width / 2 - 40, 0, 80, kStatusBarHeight), clock);

  // Battery: a full cell with its nub, and the percentage before it.
  double bx = width - 6 - 2 - 24;
  // On a screen 320 points wide bx is 288: the cell spans 288 to 312, the nub 312.5 to 314, which
  // leaves a margin of 6, and the percentage's box ends at 284.
  canvas.strokeBorder(ui::Rect(bx, 4.5, 24, 11), 1, ink, 2.5);
  canvas.fillRect(ui::Rect(bx + 2, 6.5, 20, 7), ink, 1);
  canvas.fillRect(ui::Rect(bx + 24.5, 8, 1.5, 4), ink, 0.75);
  TextStyle percent = small;
  percent.alignment = TextAlignment::Right;
  canvas.drawText("100%", ui::Rect(bx - 44, 0, 40, kStatusBarHeight), percent);
}

void drawSpinner(Canvas& canvas, const ui::Rect& rect, Color color) {
  double side = std::min(rect.width(), rect.height());
  // Written as a negated test so that a NaN side is turned away along with zero and negative ones.
  if (!(side > 0)) return;
  double radius = side / 2;
  double thickness = std::max(1.5, side * 0.09);
  double length = radius * 0.5;
  for (int i = 0; i < 12; ++i) {
    // One scope a spoke, so each rotation starts from the upright canvas instead of adding to the
    // one before.
    CanvasScope scope(canvas);
    canvas.translate(rect.midX(), rect.midY());
    // Steps of 30 degrees clockwise. The alpha factor is 1 at i = 0, then 1 - 0.07 * 11 = 0.23 at
    // i = 1, rising to 0.93 at i = 11, just before the top again.
    canvas.rotate(i * std::numbers::pi / 6);
    // The leading spoke (straight up) is solid; those behind it fade.
    Color spoke = color.withAlpha(color.a * (1 - 0.07 * ((12 - i) % 12)));
    // Covers the outer half of the radius only, which leaves the middle of the spinner open.
    canvas.fillRect(ui::Rect(-thickness / 2, -radius, thickness, length), spoke, thickness / 2);
  }
}

// Heights are added up first, then the box is centred and filled from the top down. The order
// matters: the message's height depends on what all the other parts leave over.
AlertLayout alertLayout(const ui::AlertView& alert, ui::Size screen) {
  AlertLayout layout;
  const double textWidth = kAlertWidth - 2 * kAlertPadding;
  ui::Font titleFont = ui::Font::boldSystemFont(17), messageFont = ui::Font::systemFont(13);
  double titleHeight = textHeight(alert.title(), titleFont, textWidth);
  double messageHeight = textHeight(alert.message(), messageFont, textWidth);
  size_t count = alert.buttonTitles().size();
  // Two buttons share one row of 44; any other number takes a row each, so three need 132 and none
  // need 0.
  double buttonsHeight = count == 2 ? kAlertButtonHeight : static_cast<double>(count) * kAlertButtonHeight;
  double gap = titleHeight > 0 && messageHeight > 0 ? 4 : 0;
  const double fieldHeight = alert.textField() ? kAlertFieldGap + kAlertFieldHeight : 0;
  // A message too long for the screen is cut to what fits, as the platform scrolls it.
  double room = screen.height - 40 - (20 + titleHeight + gap + fieldHeight + 20 + buttonsHeight);
  // The box keeps 20 points clear above and below. On a 480-point screen with a title 20 high, a
  // message, no field and two buttons, room is 440 - (20 + 20 + 4 + 20 + 44) = 332. The inner max
  // matters when the other parts alone overfill the screen: std::clamp needs an upper bound no
  // lower than its lower one, and the message then shrinks to 0.
  messageHeight = std::clamp(messageHeight, 0.0, std::max(0.0, room));
  double height = 20 + titleHeight + gap + messageHeight + fieldHeight + 20 + buttonsHeight;

  // Rounded to whole points: a 375-point screen gives 52.5, which becomes 53.
  double x = std::round((screen.width - kAlertWidth) / 2);
  double y = std::round((screen.height - height) / 2);
  layout.box = ui::Rect(x, y, kAlertWidth, height);
  layout.title = ui::Rect(x + kAlertPadding, y + 20, textWidth, titleHeight);
  layout.message = ui::Rect(x + kAlertPadding, y + 20 + titleHeight + gap, textWidth, messageHeight);
  // Without a field the rectangle stays as default-constructed. With an empty message,
  // layout.message has no height and sits right under the title, so its maxY() still gives the
  // right starting point.
  if (fieldHeight > 0)
    layout.field = ui::Rect(x + kAlertPadding, layout.message.maxY() + kAlertFieldGap, textWidth, kAlertFieldHeight);
  double top = y + height - buttonsHeight;
  // Slots follow the button index, not the position on screen, so drawAlert can pair each
  // rectangle with the title of the same index.
  layout.buttons.resize(count);
  // A pair goes left and right in index order, whichever of them is the cancel button.
  if (count == 2) {
    layout.buttons[0] = ui::Rect(x, top, kAlertWidth / 2, kAlertButtonHeight);
    layout.buttons[1] = ui::Rect(x + kAlertWidth / 2, top, kAlertWidth / 2, kAlertButtonHeight);
  } else {
    // Stacked: the other buttons in order, the cancel button at the bottom.
    auto cancel = alert.cancelButtonIndex();
    double rowY = top;
    for (size_t i = 0; i < count; ++i) {
      // The cancel button is passed over without using up a row. With three buttons and cancel at
      // 0, buttons 1 and 2 get top and top + 44, and button 0 gets top + 88 after the loop.
      if (static_cast<int64_t>(i) == cancel) continue;
      layout.buttons[i] = ui::Rect(x, rowY, kAlertWidth, kAlertButtonHeight);
      rowY += kAlertButtonHeight;
    }
    // A negative or too large index matches nothing in the loop, so every button already has its
    // row and there is no slot to fill here.
    if (cancel >= 0 && static_cast<size_t>(cancel) < count)
      layout.buttons[static_cast<size_t>(cancel)] = ui::Rect(x, rowY, kAlertWidth, kAlertButtonHeight);
  }
  return layout;
}

void drawAlert(Canvas& canvas, const ui::AlertView& alert, ui::Size screen) {
  AlertLayout layout = alertLayout(alert, screen);
  // Painted before the clip below, which would otherwise confine the dimming to the alert's box.
  canvas.fillRect(ui::Rect(0, 0, screen.width, screen.height), kDim);
  CanvasScope scope(canvas);
  // The separators run to the edges of the box, and this clip cuts them at the rounded corners.
  canvas.clip(layout.box, kAlertCornerRadius);
  canvas.fillRect(layout.box, kPanel, kAlertCornerRadius);
  // The fonts here and on the next line repeat those alertLayout measures with; change them
  // together or the texts no longer fit their rectangles.
  canvas.drawText(alert.title(), layout.title, centred(ui::Font::boldSystemFont(17), Color::black()));
  canvas.drawText(alert.message(), layout.message, centred(ui::Font::systemFont(13), Color::black()));
  if (const auto& field = alert.textField()) {
    canvas.fillRect(layout.field, Color::white(), 4);
    canvas.strokeBorder(layout.field, 0.5, kAlertFieldBorder, 4);
    TextStyle typed = answerStyle();
    const ui::Rect text = answerBox(layout);
    // A copy that can be changed: during a composition textEditingOf rewrites it with the marked
    // text in place of the selection, so it must run before anything is drawn from it.
    std::string shown = field->displayedText();
    // In the window the answer is edited as any field is: its caret where the person clicked, what
    // was dragged over selected, the input method's composition at the caret.
    if (auto editing = textEditingOf(*field, shown)) {
      // Reached only while the window shows text editing and this field is first responder; the
      // canvas then gets the caret and selection through the style, and the hand-drawn ones below
      // are skipped.
      typed.editing = editing;
      typed.editing->singleLine = true;
      canvas.drawText(shown, text, typed);
    } else {
      // The page's own text, selected as the alert comes, is replaced by the first key.
      if (!shown.empty() && field->selectedRange().length > 0 && field->selectedText() == field->text())
        canvas.fillRect(ui::Rect(text.x(), text.y() + 5, std::min(text.width(), textSize(shown, typed.font, 0).width),
                                 text.height() - 10),
                        kAlertFieldSelection);
      // Drawn after the highlight, so the letters lie on top of it.
      canvas.drawText(shown, text, typed);
      // The caret where the person types, drawn before the text once the text is wider than the box.
      if (field->selectedRange().length == 0 && !field->isSecureTextEntry()) {
        // The caret's offset counts UTF-16 units, while the string holds UTF-8 bytes, so the text
        // before it can't be cut with substr.
        const std::string before = foundation::utf16Substring(field->text(), 0, field->caretOffset());
        // The offset is capped at the box's width: when the text before the caret measures 300 in
        // a box of 226, the caret stands at the right edge.
        const double x = text.x() + std::min(text.width(), before.empty() ? 0 : textSize(before, typed.font, 0).width);
        canvas.fillRect(ui::Rect(x, text.y() + 6, 1, text.height() - 12), kSystemBlue);
      }
    }
  }
  for (size_t i = 0; i < layout.buttons.size(); ++i) {
    const ui::Rect& r = layout.buttons[i];
    canvas.fillRect(ui::Rect(r.x(), r.y(), r.width(), 0.5), kSeparator);
    // Only the right-hand button of a pair starts away from the box's left edge, so stacked
    // buttons get no upright line.
    if (r.x() > layout.box.x()) canvas.fillRect(ui::Rect(r.x(), r.y(), 0.5, r.height()), kSeparator);
    // The bold button is the one Return presses.
    bool bold = static_cast<int64_t>(i) == alert.defaultButtonIndex();
    TextStyle style = centred(bold ? ui::Font::boldSystemFont(17) : ui::Font::systemFont(17), kSystemBlue, 1);
    style.lineBreakMode = LineBreakMode::TruncateMiddle;
    canvas.drawText(alert.buttonTitles()[i], r.insetBy(8, 0), style);
  }
}

// Gives 0 when the alert has no field, which a caller can't tell from a caret at the start.
// `screen` must be the size the alert was drawn with, as the field's place is worked out from it.
size_t alertFieldOffsetAt(const ui::AlertView& alert, ui::Size screen, ui::Point point) {
  const auto& field = alert.textField();
  if (!field) return 0;
  // Laid out as the window draws it while it is edited: scrolled to keep the caret in sight.
  TextStyle typed = answerStyle();
  TextEditing editing;
  editing.selectionStart = field->caretOffset();
  editing.singleLine = true;
  typed.editing = editing;
  // Serves only to lay out the text and look up the offset; nothing is painted on it.
  Canvas probe(1, 1, 1);
  return probe.textOffsetAt(field->displayedText(), answerBox(alertLayout(alert, screen)), typed, point);
}

// Built from the bottom of the screen up: first the cancel button's group, then the main group
// above it, whose height comes from the title and the remaining buttons.
SheetLayout sheetLayout(const ui::ActionSheet& sheet, ui::Size screen) {
  SheetLayout layout;
  const double width = screen.width - 2 * kSheetMargin;
  size_t count = sheet.buttonTitles().size();
  int64_t cancel = sheet.cancelButtonIndex();
  bool hasCancel = cancel >= 0 && static_cast<size_t>(cancel) < count;
  size_t others = count - (hasCancel ? 1 : 0);
  ui::Font titleFont = ui::Font::systemFont(13);
  // The 28 is 14 points above and 14 below the title, and without a title it goes as well. The
  // wrapping width of width - 32 has to match the title's rectangle below.
  double titleHeight = sheet.title().empty() ? 0 : textHeight(sheet.title(), titleFont, width - 32) + 28;
  double groupHeight = titleHeight + static_cast<double>(others) * kSheetButtonHeight;
  double bottom = screen.height - kSheetMargin;
  // On a 568-point screen the cancel group starts at 568 - 8 - 57 = 503 and the main group must
  // end at 495; two other buttons without a title then put its top at 495 - 114 = 381.
  if (hasCancel) {
    layout.cancelGroup = ui::Rect(kSheetMargin, bottom - kSheetButtonHeight, width, kSheetButtonHeight);
    bottom = layout.cancelGroup.y() - kSheetMargin;
  }
  layout.group = ui::Rect(kSheetMargin, bottom - groupHeight, width, groupHeight);
  if (titleHeight > 0) layout.title = ui::Rect(kSheetMargin + 16, layout.group.y() + 14, width - 32, titleHeight - 28);
  layout.buttons.resize(count);
  double y = layout.group.y() + titleHeight;
  for (size_t i = 0; i < count; ++i) {
    // The cancel button takes its own group's rectangle and leaves y alone, so the buttons after
    // it close up with no hole.
    if (hasCancel && static_cast<int64_t>(i) == cancel) {
      layout.buttons[i] = layout.cancelGroup;
      continue;
    }
    layout.buttons[i] = ui::Rect(kSheetMargin, y, width, kSheetButtonHeight);
    y += kSheetButtonHeight;
  }
  return layout;
}

void drawActionSheet(Canvas& canvas, const ui::ActionSheet& sheet, ui::Size screen) {
  SheetLayout layout = sheetLayout(sheet, screen);
  canvas.fillRect(ui::Rect(0, 0, screen.width, screen.height), kDim);
  // A sheet with only a cancel button has a main group of no height, and one without a cancel
  // button has no second group.
  if (!layout.group.isEmpty()) canvas.fillRect(layout.group, kPanel, kSheetCornerRadius);
  if (!layout.cancelGroup.isEmpty()) canvas.fillRect(layout.cancelGroup, Color::white(), kSheetCornerRadius);
  if (!layout.title.isEmpty())
    canvas.drawText(sheet.title(), layout.title, centred(ui::Font::systemFont(13), kSheetTitleGrey));
  for (size_t i = 0; i < layout.buttons.size(); ++i) {
    const ui::Rect& r = layout.buttons[i];
    bool cancel = static_cast<int64_t>(i) == sheet.cancelButtonIndex();
    // A first button at the very top of the group gets no line, as it would run along the group's
    // edge; under a title it does get one. The cancel button lies lower than the group's top too,
    // so it has to be ruled out by name.
    if (!cancel && r.y() > layout.group.y()) canvas.fillRect(ui::Rect(r.x(), r.y(), r.width(), 0.5), kSeparator);
    // Colour and weight are chosen separately: a button that is both cancel and destructive shows
    // bold and red.
    Color color = static_cast<int64_t>(i) == sheet.destructiveButtonIndex() ? kDestructiveRed : kSystemBlue;
    TextStyle style = centred(cancel ? ui::Font::boldSystemFont(20) : ui::Font::systemFont(20), color, 1);
    style.lineBreakMode = LineBreakMode::TruncateMiddle;
    canvas.drawText(sheet.buttonTitles()[i], r.insetBy(12, 0), style);
  }
}

Color hudBackgroundColor(const ui::ProgressHUD& hud) {
  switch (hud.defaultStyle()) {
    case ui::ProgressHUD::StyleLight: return Color::white().withAlpha(0.95);
    case ui::ProgressHUD::StyleDark: return Color::black().withAlpha(0.8);
    // Only styles other than light and dark use the colours set on the HUD itself.
    default: return toColor(hud.backgroundColor());
  }
}

Color hudForegroundColor(const ui::ProgressHUD& hud) {
  switch (hud.defaultStyle()) {
    case ui::ProgressHUD::StyleLight: return Color::black();
    case ui::ProgressHUD::StyleDark: return Color::white();
    default: return toColor(hud.foregroundColor());
  }
}

HUDLayout hudLayout(const ui::ProgressHUD& hud, ui::Size screen) {
  HUDLayout layout;
  // The status is measured as drawHUD sets it (the face, the wrapping), not by the UI model's
  // estimate: a line the face sets a fraction wider than the estimate would wrap inside a box made
  // for one line and lose its last characters. Whole points, so the box is never a hair too narrow.
  ui::Size text;
  if (!hud.status().empty()) {
    text = textSize(hud.status(), toFont(ui::Font::systemFont(kHudStatusFontSize)), kHudMaxTextWidth);
    // A width of 120.3 becomes 121. The cap comes after the rounding, so the box never grows past
    // the width the text was wrapped to.
    text.width = std::min(kHudMaxTextWidth, std::ceil(text.width));
  }
  // A status 40 wide would need 72 and gets the minimum of 100; one 121 wide gets 153.
  double width = std::max(kHudMinSide, text.width + 2 * kHudPadding);
  // Comes to 77 plus the text's height: 18 gives 95, which the next line lifts to 100, while 36
  // gives 113.
  double height = text.height > 0 ? kHudPadding + kHudIndicator + 8 + text.height + kHudPadding : kHudMinSide;
  height = std::max(height, kHudMinSide);
  double x = std::round((screen.width - width) / 2), y = std::round((screen.height - height) / 2);
  layout.box = ui::Rect(x, y, width, height);
  if (text.height > 0) {
    // Centres indicator and status as one block, so height added by the minimum is split evenly.
    // With a text 18 high in a box of 100 the block is 63 high and starts 18.5 down; in a taller
    // box this is just the padding of 16.
    double top = y + (height - (kHudIndicator + 8 + text.height)) / 2;
    layout.indicator = ui::Rect(x + (width - kHudIndicator) / 2, top, kHudIndicator, kHudIndicator);
    layout.status = ui::Rect(x + kHudPadding, top + kHudIndicator + 8, width - 2 * kHudPadding, text.height);
  } else {
    layout.indicator =
        ui::Rect(x + (width - kHudIndicator) / 2, y + (height - kHudIndicator) / 2, kHudIndicator, kHudIndicator);
  }
  return layout;
}

void drawHUD(Canvas& canvas, const ui::ProgressHUD& hud, ui::Size screen) {
  if (!hud.isVisible()) return;
  HUDLayout layout = hudLayout(hud, screen);
  Color ink = hudForegroundColor(hud);
  // Goes down before the box, with the same corner radius, so that only its spread round the edges
  // shows.
  canvas.drawShadow(layout.box, Shadow{Color(0, 0, 0, 0.15), {0, 0}, 6}, 14);
  canvas.fillRect(layout.box, hudBackgroundColor(hud), 14);
  const ui::Rect& mark = layout.indicator;
  double cx = mark.midX(), cy = mark.midY();
  switch (hud.display()) {
    case ui::ProgressHUD::Display::Error:
      drawBar(canvas, cx, cy, 30, 3, std::numbers::pi / 4, ink);
      drawBar(canvas, cx, cy, 30, 3, -std::numbers::pi / 4, ink);
      break;
    case ui::ProgressHUD::Display::Success:
      // A tick: a short stroke down to the right, a long one up to the right.
      drawBar(canvas, cx - 7, cy + 4, 14, 3, std::numbers::pi / 4, ink);
      // The strokes join near (cx - 2, cy + 9): the short one ends there, and the long one starts
      // there and climbs to about (cx + 12, cy - 12). Moving or resizing one means adjusting the
      // other.
      drawBar(canvas, cx + 5, cy - 1, 26, 3, -std::numbers::pi / 3.2, ink);
      break;
    default: drawSpinner(canvas, mark, ink); break;
  }
  if (!layout.status.isEmpty())
    canvas.drawText(hud.status(), layout.status, centred(ui::Font::systemFont(kHudStatusFontSize), ink));
}

}  // namespace render
