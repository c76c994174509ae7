#pragma once

#include "view/common/BaseViewController.h"

#include "platform/foundation/Json.h"

#include <memory>
#include <string>

class ContentModel;
class MenuModel;

// A stand-in screen for tests: a titled page that lists, in a label, the inputs its opener gave
// it, and keeps them as a record tests read. A subclass records every setter call under the
// setter's property name.
class StandInController : public BaseViewController {
 public:
  static constexpr int64_t kInputsLabelTag = 1901;

  // A root page of the side menu carries, unless it was opened from a county page, the menu button
  // and the pan that toggle the side menu; other pages keep the back button.
  enum class Chrome { Plain, SideMenuRoot };

  StandInController(std::string nibName, std::string title, Chrome chrome = Chrome::Plain);

  void viewDidLoad() override;
  // The page's title from now on, also when given before the view has loaded.
  void setTitle(const std::string& title) override;

  // The inputs given so far, by property name (texts, flags, numbers; a content item by its ids,
  // a menu entry by its name).
  const Json& inputs() const { return inputs_; }
  // The label's text: one "name: value" line per input, in name order.
  std::string inputsText() const;
  // How an input object is recorded: a content item by its ids, a menu entry by its name.
  static Json describe(const std::shared_ptr<ContentModel>& item);
  static Json describe(const std::shared_ptr<MenuModel>& menu);

 protected:
  void recordInput(const std::string& name, Json value);

 private:
  void refreshInputsLabel();

  std::string pageTitle_;
  Chrome chrome_;
  Json inputs_ = Json::object();
  std::shared_ptr<ui::Label> inputsLabel_;
};
