#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

// The main screen in its least form, until the side-menu shell is built: the launch installs it as
// the window's root, and on configMenuNotification it lists the side-menu entries of the
// application delegate's menuArr (one label per entry) under the start-up view, which stays on top.
class MainViewController : public ui::ViewController {
 public:
  static constexpr const char* kConfigMenuNotification = "configMenuNotification";

  MainViewController() = default;
  ~MainViewController() override;

  void viewDidLoad() override;
  // Rebuilds the entry list from menuArr.
  void configMenu();

  // How many times the menu was built, for the shell and tests.
  int menuBuilds() const { return menuBuilds_; }
  const std::vector<std::shared_ptr<ui::Label>>& entryLabels() const { return entryLabels_; }

 private:
  foundation::ObserverToken observer_;
  std::vector<std::shared_ptr<ui::Label>> entryLabels_;
  int menuBuilds_ = 0;
};
