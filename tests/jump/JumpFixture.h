#pragma once

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/MenuModel.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/TrustedHosts.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/AnalyticsMirror.h"
#include "platform/services/PushClient.h"
#include "platform/ui/NavigationController.h"
#include "support/StandInController.h"
#include "support/UiSandbox.h"
#include "view/common/BaseViewController.h"
#include "view/common/PzNavigationController.h"
#include "view/common/WebController.h"
#include "view/content/GraphicLiveController.h"
#include "view/content/NewsContentController.h"
#include "view/content/PhotoViewController.h"
#include "view/media/MediaContentAudioController.h"
#include "view/media/MediaContentVideoController.h"
#include "view/media/MediaTVVideoController.h"
#include "view/news/SpecialCaterotyListController.h"
#include "view/news/SpecialCollectController.h"
#include "view/news/SpecialMiniController.h"
#include "view/store/GameRoomController.h"
#include "view/store/StoreCenterController.h"
#include "view/store/StoreDetailController.h"
#include "view/user/LoginController.h"
#include "view/user/UserEditMobileController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace jump_test {

inline Json editionInfo() {
  return Json{{"kAppType", "BriSsa"},
              {"kWebkey", "webkey"},
              {"kUserAgent", "tolve_brissa"},
              {"kUrlJumpMatchString", "tolveapp://"},
              {"kUrlParamAES128Key", "aesbrissKey16"},
              {"kTrustedWebHosts", {"m.station.cn"}}};
}

// A clean UI world, signed out, a known edition, no service hosts, nothing reported or pushed yet.
// The window shows a pan-back navigation controller with one plain screen.
class JumpFixture : public ::testing::Test {
 protected:
  testing_support::UiSandbox sandbox;
  std::shared_ptr<BaseViewController> rootScreen;
  std::shared_ptr<PzNavigationController> nav;

  void SetUp() override {
    savedConfig_ = ConfigService::sharedInstance();
    ConfigService::sharedInstance() = ConfigService(editionInfo());
    // A service address of the configuration at the plain web port: the edition's hosts are
    // trusted there.
    TrustedHosts::sharedInstance().addServiceHost("http://api.station.cn/mob/");
    UserService::sharedInstance().removeUserInfo();
    foundation::UserDefaults::standard().removeObjectForKey("localNowTime");
    foundation::UserDefaults::standard().removeObjectForKey("serverNowTime");
    rootScreen = std::make_shared<BaseViewController>();
    nav = std::make_shared<PzNavigationController>(rootScreen);
    sandbox.window->setRootViewController(nav);
    sandbox.advance(1);
  }
  void TearDown() override {
    ConfigService::sharedInstance() = savedConfig_;
    UserService::sharedInstance().removeUserInfo();
  }

  static void signIn(bool mobileChecked = true) {
    UserService::sharedInstance().saveUserInfo(
        {{"userid", "10086"}, {"auth", "tok"}, {"mobile_checked", mobileChecked ? 1 : 0}});
    ASSERT_NE(UserService::sharedInstance().userInfo(), nullptr);
  }
  // The screen of a class on show: the top of the front-most navigation stack, or the front-most
  // presented screen.
  template <class T>
  T* shownScreen() const {
    ui::ViewController* front = sandbox.window->rootViewController();
    while (front && front->presentedViewController()) front = front->presentedViewController();
    if (auto* stack = dynamic_cast<ui::NavigationController*>(front)) front = stack->topViewController();
    return dynamic_cast<T*>(front);
  }
  // Plays the server's acceptance on the login screen on show; the test has stored the session as
  // a successful login does before its reply arrives.
  bool acceptLogin() {
    auto* login = shownScreen<LoginController>();
    if (!login) return false;
    ResponseModel accepted;
    accepted.setMessage("登录成功");
    login->handleLoginReply(accepted);
    return true;
  }
  // The same for the verification on the mobile-number screen on show.
  bool acceptMobileVerification() {
    auto* mobile = shownScreen<UserEditMobileController>();
    if (!mobile) return false;
    ResponseModel accepted;
    accepted.setMessage("认证成功");
    mobile->handleCertifyReply(accepted);
    return true;
  }
  static std::shared_ptr<ContentModel> item(const Json& fields) { return BaseModel::make<ContentModel>(fields); }
  static std::shared_ptr<MenuModel> menu(const Json& fields) { return BaseModel::make<MenuModel>(fields); }

  // The screen on top of the window's navigation stack, when it is one of the stand-in screens.
  StandInController* top() const { return dynamic_cast<StandInController*>(nav->topViewController()); }
  std::string topName() const { return nameOf(nav->topViewController()); }
  // What the screen on top was handed.
  Json topInputs() const { return inputsOf(nav->topViewController()); }

  // The name and inputs of a stand-in screen; the web container and the login screen report
  // their own inputs.
  static std::string nameOf(ui::ViewController* screen) {
    if (dynamic_cast<WebController*>(screen)) return WebController::kInterfaceFile;
    if (dynamic_cast<MediaTVVideoController*>(screen)) return MediaTVVideoController::kInterfaceFile;
    if (dynamic_cast<MediaContentVideoController*>(screen)) return MediaContentVideoController::kInterfaceFile;
    if (dynamic_cast<GraphicLiveController*>(screen)) return GraphicLiveController::kInterfaceFile;
    if (dynamic_cast<LoginController*>(screen)) return LoginController::kInterfaceFile;
    if (dynamic_cast<PhotoViewController*>(screen)) return PhotoViewController::kInterfaceFile;
    if (dynamic_cast<NewsContentController*>(screen)) return NewsContentController::kInterfaceFile;
    if (dynamic_cast<UserEditMobileController*>(screen)) return UserEditMobileController::kInterfaceFile;
    if (dynamic_cast<StoreCenterController*>(screen)) return StoreCenterController::kInterfaceFile;
    if (dynamic_cast<StoreDetailController*>(screen)) return StoreDetailController::kInterfaceFile;
    if (dynamic_cast<MediaContentAudioController*>(screen)) return MediaContentAudioController::kInterfaceFile;
    if (dynamic_cast<SpecialMiniController*>(screen)) return SpecialMiniController::kInterfaceFile;
    if (dynamic_cast<SpecialCollectController*>(screen)) return SpecialCollectController::kInterfaceFile;
    if (dynamic_cast<SpecialCaterotyListController*>(screen)) return SpecialCaterotyListController::kInterfaceFile;
    if (dynamic_cast<GameRoomController*>(screen)) return GameRoomController::kInterfaceFile;
    auto* standIn = dynamic_cast<StandInController*>(screen);
    return standIn ? standIn->nibName() : std::string();
  }
  static Json inputsOf(ui::ViewController* screen) {
    if (auto* web = dynamic_cast<WebController*>(screen)) {
      Json inputs = Json::object();
      if (!web->url().empty()) inputs["url"] = web->url();
      if (!web->titStr().empty()) inputs["titStr"] = web->titStr();
      if (web->contentModel()) inputs["contentModel"] = StandInController::describe(web->contentModel());
      return inputs;
    }
    // The game room reports its room.
    if (auto* room = dynamic_cast<GameRoomController*>(screen)) return Json{{"roomId", room->roomId()}};
    // The live TV page reports the ids it was opened with.
    if (auto* live = dynamic_cast<MediaTVVideoController*>(screen)) {
      Json inputs = Json::object();
      if (!live->catid().empty()) inputs["catid"] = live->catid();
      if (!live->contentid().empty()) inputs["contentid"] = live->contentid();
      if (live->isLiveJump()) inputs["isLiveJump"] = true;
      return inputs;
    }
    // The article page reports its ids, the list record it came from and the flags that are set.
    if (auto* article = dynamic_cast<NewsContentController*>(screen)) {
      Json inputs = {{"catid", article->catid()}, {"contentid", article->contentid()}};
      if (article->isTopic()) inputs["isTopic"] = true;
      if (article->isFromPush()) inputs["isFromPush"] = true;
      if (article->isTop()) inputs["isTop"] = true;
      if (article->isRelation()) inputs["isRelation"] = true;
      if (article->isGuess()) inputs["isGuess"] = true;
      if (article->contentModel()) inputs["contentModel"] = StandInController::describe(article->contentModel());
      return inputs;
    }
    // The on-demand video page reports its ids, resume time and flags.
    if (auto* video = dynamic_cast<MediaContentVideoController*>(screen))
      return Json{{"catid", video->catid()},           {"contentid", video->contentid()},
                  {"nowTime", video->nowTime()},       {"isTop", video->isTop()},
                  {"isFromPush", video->isFromPush()}, {"isGuess", video->isGuess()},
                  {"isRelation", video->isRelation()}};
    // The live report page reports its report id, every flag and the item it was opened with.
    if (auto* report = dynamic_cast<GraphicLiveController*>(screen)) {
      Json inputs = {{"catid", report->catid()},           {"isTopic", report->isTopic()},
                     {"isFromPush", report->isFromPush()}, {"isTop", report->isTop()},
                     {"isRelation", report->isRelation()}, {"isGuess", report->isGuess()}};
      if (report->contentModel()) inputs["contentModel"] = StandInController::describe(report->contentModel());
      return inputs;
    }
    // The picture-set viewer reports its ids and the flags that were set.
    if (auto* photo = dynamic_cast<PhotoViewController*>(screen)) {
      Json inputs = {{"catid", photo->catid()}, {"contentid", photo->contentid()}};
      if (photo->isFromPush()) inputs["isFromPush"] = true;
      if (photo->isRelation()) inputs["isRelation"] = true;
      if (photo->isGuess()) inputs["isGuess"] = true;
      return inputs;
    }
    if (auto* login = dynamic_cast<LoginController*>(screen)) {
      Json inputs = Json::object();
      if (login->loginSuccessBlock()) inputs["loginSuccessBlock"] = true;
      return inputs;
    }
    // The audio page reports its ids, the flags that were set and the list record.
    if (auto* audio = dynamic_cast<MediaContentAudioController*>(screen)) {
      Json inputs = {{"catid", audio->catid()}, {"contentid", audio->contentid()}};
      if (audio->isTop()) inputs["isTop"] = true;
      if (audio->isFromPush()) inputs["isFromPush"] = true;
      if (audio->isRelation()) inputs["isRelation"] = true;
      if (audio->isGuess()) inputs["isGuess"] = true;
      if (audio->contentModel()) inputs["contentModel"] = StandInController::describe(audio->contentModel());
      return inputs;
    }
    if (dynamic_cast<StoreCenterController*>(screen)) return Json::object();
    if (auto* detail = dynamic_cast<StoreDetailController*>(screen)) return Json{{"faId", detail->faId()}};
    // The topic pages report their category and the flags that were set.
    if (auto* topic = dynamic_cast<SpecialTopicController*>(screen)) {
      Json inputs = {{"catId", topic->catId()}};
      if (topic->isFromPush()) inputs["isFromPush"] = true;
      if (auto* mini = dynamic_cast<SpecialMiniController*>(screen); mini && mini->isOriginal()) {
        inputs["isOriginal"] = true;
        inputs["titles"] = mini->titles();
      }
      return inputs;
    }
    if (auto* list = dynamic_cast<SpecialCaterotyListController*>(screen))
      return Json{{"catId", list->catId()}, {"titStr", list->titStr()}};
    auto* standIn = dynamic_cast<StandInController*>(screen);
    return standIn ? standIn->inputs() : Json();
  }

 private:
  ConfigService savedConfig_{Json::object()};
};

}  // namespace jump_test
