#pragma once

#include "view/common/BaseViewController.h"

#include "platform/ui/ScrollView.h"

#include <memory>
#include <string>

// The rule text of the chosen submission channel.
class RuleStateController : public BaseViewController {
 public:
  static constexpr const char* kInterfaceFile = "RuleStateController";
  static constexpr const char* kTitle = "规则说明";
  static constexpr double kFontSize = 18;
  static constexpr double kLineSpacing = 10;
  // One line of the 18-point system font; the label adds the line spacing once per such line.
  static constexpr double kLineHeight = 21;

  RuleStateController() : BaseViewController(kInterfaceFile) {}

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  const std::string& ruleString() const { return ruleString_; }
  void setRuleString(std::string rule) { ruleString_ = std::move(rule); }

  // The label's height for a rule text on a screen `screenWidth` wide.
  static double labelHeight(const std::string& rule, double screenWidth);

  std::shared_ptr<ui::ScrollView> bgScrollView;
  std::shared_ptr<ui::Label> titleLabel;

 private:
  std::string ruleString_;
};
