#pragma once

#include "platform/ui/Application.h"

#include <memory>
#include <vector>

class MenuModel;

// The side-menu list the application keeps (the application delegate's), for the screens that read
// or replace it (the county pages) without knowing the delegate's class.
class SideMenuList {
 public:
  virtual ~SideMenuList() = default;
  virtual const std::vector<std::shared_ptr<MenuModel>>& menuArr() const = 0;
  virtual void setMenuArr(std::vector<std::shared_ptr<MenuModel>> menus) = 0;

  // The application's delegate when it keeps the list; null otherwise.
  static SideMenuList* current() {
    return dynamic_cast<SideMenuList*>(ui::Application::sharedApplication().delegate());
  }
};
