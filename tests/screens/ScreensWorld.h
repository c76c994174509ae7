#pragma once

#include "county/CountyWorld.h"

#include "lib/DataCenter/class/userService/UserService.h"
#include "view/services/ScreenPageViewController.h"

#include "platform/device/Device.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace screens_test {

inline constexpr const char* kCategoryAction = "mob.php?m=mobile&c=index&a=category";
inline constexpr const char* kListsAction = "mob.php?m=mobile&c=index&a=lists";

// The station's world of the county pages, nobody signed in; the screen may be narrowed.
class ScreensWorld : public county_test::CountyWorld {
 protected:
  void SetUp() override {
    CountyWorld::SetUp();
    UserService::sharedInstance().removeUserInfo();
  }
  void TearDown() override {
    CountyWorld::TearDown();
    UserService::sharedInstance().removeUserInfo();
  }
  void setScreenWidth(double width, double height = 568) {
    device::Device::current().setScreenForTesting({width, height, 2});
    window->setFrame(ui::Screen::mainBounds());
  }
  static void signIn() {
    UserService::sharedInstance().saveUserInfo({{"userid", "10086"}, {"auth", "tok"}, {"mobile_checked", 1}});
    UserService::sharedInstance().userInfo();  // read back: the session is on from now
  }
  std::string topName() const {
    auto* top = nav ? nav->topViewController() : nullptr;
    return top ? top->className() : std::string();
  }
  // The topic pager of the edition's menu, shown at the root of a navigation controller.
  std::shared_ptr<ScreenPageViewController> showTopicPager() {
    auto pager = std::make_shared<ScreenPageViewController>();
    pager->setMenu(editionEntry("menu8"));
    showInNavigation(pager);
    return pager;
  }
};

}  // namespace screens_test
