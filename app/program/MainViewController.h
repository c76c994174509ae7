#pragma once

#include "lib/DataCenter/MenuModel.h"
#include "view/common/BaseViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/SideMenuContainerViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class GameCenterController;

// The window's first root screen. On configMenuNotification it turns the application delegate's
// side-menu list into one root screen per known menu type (each inside its own pan-back navigation
// controller), builds the side menu and the side-menu container, makes the container the window's
// root and keeps the start-up view, which lies on the window at that moment, above it.
class MainViewController : public BaseViewController {
 public:
  using MenuList = std::vector<std::shared_ptr<MenuModel>>;
  using ControllerList = std::vector<ui::ViewControllerRef>;

  // Where the shell's shared state lives: the application delegate's menuArr, read when the shell
  // is built, and its menuController, given the new container. The application delegate installs
  // it at launch; until then the list is empty.
  struct DelegateAccess {
    std::function<MenuList()> menuArr;
    std::function<void(const std::shared_ptr<ui::SideMenuContainerViewController>&)> setMenuController;
  };
  static void setDelegateAccess(DelegateAccess access);

  // One row of the menu-type table: the interface-file name of the root screen of a menu type.
  // Empty for a type the shell does not know.
  static std::string rootScreenName(const std::string& type);
  // The root screen of a known menu type with its inputs; null for unknown types and for a screen
  // that cannot be made (logged).
  static ui::ViewControllerRef rootScreenFor(const std::shared_ptr<MenuModel>& menu);
  // The forum web screen of a "menu4" entry, with a freshly signed address.
  static ui::ViewControllerRef forumScreenFor(const std::shared_ptr<MenuModel>& menu);

  MainViewController() = default;
  ~MainViewController() override;

  void viewDidLoad() override;
  void configMenu();
  void goGameCenter(const foundation::Notification& notification);

  const std::shared_ptr<ControllerList>& controllers() const { return controllers_; }
  const ui::ViewControllerRef& currentController() const { return currentController_; }
  void setCurrentController(ui::ViewControllerRef controller) { currentController_ = std::move(controller); }
  // How many times the shell was built.
  int menuBuilds() const { return menuBuilds_; }
  // The game page, made at the first "shake" jump and kept for the process.
  const std::shared_ptr<GameCenterController>& gameCenter() const { return gameCenter_; }

 private:
  std::shared_ptr<ControllerList> controllers_ = std::make_shared<ControllerList>();
  ui::ViewControllerRef currentController_;
  int menuBuilds_ = 0;
  std::shared_ptr<GameCenterController> gameCenter_;
};
