/*
 * Makes the ready-styled views that account screens put together into forms, with sizes and
 * colours fixed in one place. The makers keep no state: each call returns new views, and the
 * caller places them by the coordinates it passes in. One function instead changes an existing
 * view, so that its tap recognisers leave touches on text inputs alone.
 */
#include "view/user/AccountFormViews.h"

#include "view/user/SmsCodeCountdown.h"

#include "platform/ui/Event.h"
#include "platform/ui/Font.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Screen.h"

namespace accountform {

namespace {
constexpr double kCaptionWidth = 72;
const ui::Color kCaptionColor = ui::Color::rgb255(68, 68, 68);
const ui::Color kLineColor = ui::Color::rgb255(221, 221, 221);
}  // namespace

// On a row 375 wide the caption takes 20 to 92 and the field 92 to 355, which leaves a margin of
// 20 on both sides. `field` is overwritten with the new field, which is also a subview of the
// returned row.
std::shared_ptr<ui::View> row(double y, double width, const std::string& caption, const std::string& placeholder,
                              std::shared_ptr<ui::TextField>& field, bool secure) {
  auto view = std::make_shared<ui::View>(ui::Rect(0, y, width, kRowHeight));
  view->setBackgroundColor(ui::Color::white());
  auto label = std::make_shared<ui::Label>(ui::Rect(20, 0, kCaptionWidth, kRowHeight));
  label->setText(caption);
  label->setFont(ui::Font::systemFont(15));
  label->setTextColor(kCaptionColor);
  view->addSubview(label);
  field = std::make_shared<ui::TextField>(ui::Rect(20 + kCaptionWidth, 0, width - 40 - kCaptionWidth, kRowHeight));
  field->setPlaceholder(placeholder);
  field->setFont(ui::Font::systemFont(15));
  field->setSecureTextEntry(secure);
  view->addSubview(field);
  return view;
}

std::shared_ptr<ui::Label> line(double y, double left, double width) {
  auto label = std::make_shared<ui::Label>(ui::Rect(left, y, width - left, 0.5));
  label->setBackgroundColor(kLineColor);
  return label;
}

std::shared_ptr<ui::Button> actionButton(const ui::Rect& frame, const std::string& title) {
  auto button = std::make_shared<ui::Button>(frame);
  button->setTitle(title, ui::ControlStateNormal);
  button->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
  button->setBackgroundColor(kActionColor);
  button->titleLabel().setFont(ui::Font::systemFont(17));
  return button;
}

std::shared_ptr<ui::Button> linkButton(const ui::Rect& frame, const std::string& title) {
  auto button = std::make_shared<ui::Button>(frame);
  button->setTitle(title, ui::ControlStateNormal);
  button->setTitleColor(ui::Color::rgb255(113, 113, 113), ui::ControlStateNormal);
  button->titleLabel().setFont(ui::Font::systemFont(14));
  return button;
}

// Ends 20 short of the row's right edge and sits in its middle, as 7 + 30 + 7 makes 44. Title,
// colour and tag are the countdown's ready values.
std::shared_ptr<ui::Button> codeButton(double rowWidth) {
  auto button = std::make_shared<ui::Button>(ui::Rect(rowWidth - 20 - 96, 7, 96, 30));
  button->setTitle(std::string(SmsCodeCountdown::kReadyTitle), ui::ControlStateNormal);
  button->setTitleColor(SmsCodeCountdown::readyColor(), ui::ControlStateNormal);
  button->titleLabel().setFont(ui::Font::systemFont(14));
  button->layer().borderWidth = 1;
  button->layer().borderColor = ui::Color::rgb255(221, 221, 221);
  button->setTag(SmsCodeCountdown::kReadyTag);
  return button;
}

namespace {
class FieldTapsDelegate : public ui::GestureRecognizerDelegate {
 public:
  bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) override {
    auto view = touch.view.lock();
    return !dynamic_cast<ui::TextInput*>(view.get());
  }
};
}  // namespace

void keepFieldTaps(ui::View& view) {
  // Stateless, so one serves every screen; recognisers hold their delegate weakly.
  static const auto delegate = std::make_shared<FieldTapsDelegate>();
  // Reaches only recognisers already on the view, so it has to be called after they are added; a
  // delegate set on a tap recogniser before is replaced.
  for (const auto& recognizer : view.gestureRecognizers())
    if (dynamic_cast<ui::TapGestureRecognizer*>(recognizer.get())) recognizer->setDelegate(delegate);
}

std::shared_ptr<ui::View> root() {
  auto view = std::make_shared<ui::View>(ui::Screen::mainBounds());
  view->setBackgroundColor(ui::Color::rgb255(244, 244, 244));
  return view;
}

}  // namespace accountform
