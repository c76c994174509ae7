/*
 * Shows one rule text in a scrolling page. The string has to be set before the view loads, because
 * viewDidLoad measures and styles it once and a later setRuleString changes nothing on screen.
 */
#include "view/upload/RuleStateController.h"

#include "view/common/ScreenRegistration.h"

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace {

const ui::Color kRuleBackground = ui::Color::rgb255(248, 248, 248);

ui::Nib::Objects buildRuleState(ui::Responder*) {
  auto root = std::make_shared<ui::View>(ui::Screen::mainBounds());
  root->setBackgroundColor(kRuleBackground);
  return {root};
}

}  // namespace

// Measures the text without extra spacing, then adds 10 points for each 21-point line: a measured
// height of 63 is three lines and gives 63 + 63 / 21 * 10 = 93. The width less 30 must match the
// label's width in viewDidLoad, or the lines would wrap differently.
double RuleStateController::labelHeight(const std::string& rule, double screenWidth) {
  const double h =
      std::ceil(ui::TextMeasurer::boundingSize(rule, ui::Font::systemFont(kFontSize), screenWidth - 30, 10000).height);
  return h + h / kLineHeight * kLineSpacing;
}

void RuleStateController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(kRuleBackground);
  setTitle(kTitle);
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width();
  bgScrollView = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, w, screen.height() - 64));
  bgScrollView->setBackgroundColor(kRuleBackground);
  view()->addSubview(bgScrollView);
  const double height = labelHeight(ruleString_, w);
  titleLabel = std::make_shared<ui::Label>(ui::Rect(15, 20, w - 30, height));
  ui::AttributedString text(ruleString_);
  text.addFont(ui::Font::systemFont(kFontSize), 0, text.length());
  text.addColor(ui::Color::rgb255(68, 68, 68), 0, text.length());
  text.setLineSpacing(kLineSpacing);
  titleLabel->setFont(ui::Font::systemFont(kFontSize));
  titleLabel->setTextColor(ui::Color::rgb255(68, 68, 68));
  titleLabel->setAttributedText(text);
  titleLabel->setNumberOfLines(0);
  titleLabel->setLineBreakMode(ui::LineBreakMode::WordWrap);
  bgScrollView->addSubview(titleLabel);
  // The extra 20 is the label's top offset, so a 93-point label needs 113 points of content to
  // scroll to its last line.
  bgScrollView->setContentSize(ui::Size{w, height + 20});
}

void RuleStateController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  setNagWhite();
}

TVAPP_INTERFACE_REGISTRATIONS(RuleStateController) {
  ui::Nib::registerBuilder(RuleStateController::kInterfaceFile, buildRuleState);
  registerScreen<RuleStateController>();
}
