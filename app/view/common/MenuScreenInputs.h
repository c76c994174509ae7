#pragma once

#include <functional>
#include <memory>
#include <string>

class MenuModel;

// What the side-menu shell hands the screens it opens by interface-file name without knowing their
// classes: the root screens of the menu types (their menu entry and options) and the login screen
// (its completion). Each screen takes the inputs it has and ignores the others.
class MenuScreenInputs {
 public:
  virtual ~MenuScreenInputs() = default;
  virtual void setMenu(const std::shared_ptr<MenuModel>&) {}
  virtual void setIsRecommend(bool) {}
  // The search page's type (the entry's type_value).
  virtual void setType(const std::string&) {}
  // The web screen's title, navigation look and address.
  virtual void setTitStr(const std::string&) {}
  virtual void setIsNav(bool) {}
  virtual void setUrl(const std::string&) {}
  // The login screen's completion, run after a successful login.
  virtual void setLoginSuccessBlock(std::function<void()>) {}
};
