#pragma once

#include "request/RequestSupport.h"

#include "lib/DataCenter/DataEncrypt.h"
#include "lib/DataCenter/class/netService/ShotService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextInput.h"
#include "station/Station.h"
#include "support/UiSandbox.h"
#include "view/common/AlertModalView.h"
#include "view/common/BaseViewController.h"
#include "view/common/PzNavigationController.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace login_test {

// The station's sample users.
inline const std::string kName = "jiangxiaoyu";
inline const std::string kPassword = "yu123456";
inline const std::string kMobile = "13800138000";
inline const std::string kUnverifiedName = "wangxiaoer";
inline const std::string kUnverifiedPassword = "wang123456";
// The code the station "sends" by text message.
inline const std::string kSmsCode = "123456";

// The account screens against a station on a free port, in virtual time, shown on a pan-back
// navigation stack over a plain screen.
class AccountScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    request_test::setUpRequestState();
    foundation::UserDefaults::standard().setBool("isInstall", true);
    ASSERT_TRUE(station.start(0));
    UserService::sharedInstance().setHostName(station.hostUrl("user") + "v2/api/");
    ShotService::sharedInstance().setHostName(station.hostUrl("pai"));
    ui.setHudAllowed(true);
    root = std::make_shared<BaseViewController>();
    nav = std::make_shared<PzNavigationController>(root);
    ui.window->setRootViewController(nav);
    ui.advance(1);
  }
  void TearDown() override {
    settle();
    station.stop();
    UserService::sharedInstance().removeUserInfo();
  }

  template <class T>
  std::shared_ptr<T> push() {
    auto screen = std::make_shared<T>();
    nav->pushViewController(screen, false);
    ui.advance(1);
    return screen;
  }

  // Lets every request answer and its completion run.
  void settle() {
    ui.loop.runUntil([] { return net::HttpClient::shared().pendingRequests() == 0; }, 10);
    ui.loop.drain();
  }

  // Types into a field as the user does (nothing else touches the text).
  void typeInto(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
    field->setText("");
    if (!text.empty()) {
      ASSERT_TRUE(ui.driver.typeInto(field.get(), text));
    }
  }

  // Requests of an action the station saw (the action without its query).
  std::vector<station::Request> sent(const std::string& action) const {
    std::vector<station::Request> out;
    for (const auto& r : station.requestLog())
      if ((r.host == "user" || r.host == "pai") && r.action.substr(0, r.action.find('?')) == action) out.push_back(r);
    return out;
  }
  size_t userRequests() const {
    size_t n = 0;
    for (const auto& r : station.requestLog()) n += r.host == "user";
    return n;
  }

  // What the HUD last showed, and the visible alerts' messages.
  static std::string hudStatus() { return ui::ProgressHUD::shared().status(); }
  static ui::ProgressHUD::Display hudDisplay() { return ui::ProgressHUD::shared().display(); }
  // Whether the HUD showed a success with this text (a screen that closes takes the HUD down with it).
  static bool hudShowedSuccess(const std::string& text) {
    for (const auto& r : ui::ProgressHUD::shared().history())
      if (r.display == ui::ProgressHUD::Display::Success && r.status == text) return true;
    return false;
  }
  static std::vector<std::string> alertMessages() {
    std::vector<std::string> out;
    for (const auto& a : ui::AlertView::visibleAlerts()) out.push_back(a->message());
    return out;
  }

  // Signs in through the account action, as an earlier login would have.
  void signInAs(const std::string& name, const std::string& password) {
    auto a = std::make_shared<request_test::Answers>();
    UserService::sharedInstance().login(name, password, "", request_test::recordResponse(a, ui.loop),
                                        request_test::recordError(a, ui.loop));
    request_test::waitFor(ui.loop, a);
    ASSERT_EQ(a->response.code(), 0) << a->response.message().value_or("");
  }

  testing_support::UiSandbox ui;
  station::Station station;
  std::shared_ptr<BaseViewController> root;
  std::shared_ptr<PzNavigationController> nav;
};

}  // namespace login_test
