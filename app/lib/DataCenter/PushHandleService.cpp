#include "lib/DataCenter/PushHandleService.h"

#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/device/Device.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/services/PushClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "view/common/AdvertStartView.h"
#include "view/common/AlertTool.h"
#include "view/common/AppDelegate.h"
#include "view/common/JumpService.h"
#include "view/common/PzNavigationController.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ViewTool.h"
#include "view/common/WebController.h"
#include "view/content/GraphicLiveController.h"
#include "view/content/NewsContentController.h"
#include "view/content/PhotoViewController.h"
#include "view/media/MediaContentAudioController.h"
#include "view/media/MediaContentVideoController.h"
#include "view/media/MediaTVVideoController.h"
#include "view/news/SpecialCollectController.h"
#include "view/news/SpecialMiniController.h"
#include "view/store/GameRoomController.h"
#include "view/store/StoreCenterController.h"
#include "view/user/LoginController.h"

#include <vector>

PushHandleService& PushHandleService::sharedInstance() {
  static PushHandleService* instance = new PushHandleService();
  return *instance;
}

std::set<std::string> PushHandleService::jPushTags() const {
  std::set<std::string> tags;
  auto& users = UserService::sharedInstance();
  auto user = users.isLogin() ? users.userInfo() : nullptr;
  if (user) {
    tags.insert("userid_" + user->userid.value_or(""));
    tags.insert(std::string("mobile_checked_") + (user->mobile_checked ? "1" : "0"));
    tags.insert("login_1");
  } else {
    tags.insert("login_0");
  }
  std::string deviceTag = "deveiceid_" + device::Device::current().vendorIdentifier();
  if (deviceTag.size() > kMaxDeviceTagLength) deviceTag.resize(kMaxDeviceTagLength);
  tags.insert(deviceTag);
  return tags;
}

void PushHandleService::setJPushTags() {
  services::PushClient::shared().setTags(
      jPushTags(), [](int code, const std::set<std::string>& tags, const std::optional<std::string>& alias) {
        PushHandleService::sharedInstance().tagsAliasCallback(code, tags, alias);
      });
}

void PushHandleService::clearJPushTags() {
  services::PushClient::shared().setTags(
      {}, [](int code, const std::set<std::string>& tags, const std::optional<std::string>& alias) {
        PushHandleService::sharedInstance().tagsAliasCallback(code, tags, alias);
      });
}

void PushHandleService::tagsAliasCallback(int32_t resultCode, const std::set<std::string>& tags,
                                          const std::optional<std::string>& alias) {
  std::string list = "(";
  for (const auto& tag : tags) list += (list.size() > 1 ? ", " : "") + tag;
  list += ")";
  foundation::log::console("极光设置tags响应--rescode: " + std::to_string(resultCode) + ", \ntags: " + list +
                           ", \nalias: " + alias.value_or("(null)") + "\n");
}

void PushHandleService::clearAllBadge() {
  auto& app = ui::Application::sharedApplication();
  app.setApplicationIconBadgeNumber(1);
  app.setApplicationIconBadgeNumber(0);
}

bool PushHandleService::isMainScreenInPlace() {
  auto* app = AppDelegate::current();
  if (!app) return true;
  if (!app->menuController()) return false;
  auto window = app->window();
  if (!window) return false;
  for (const auto& view : window->subviews())
    if (std::dynamic_pointer_cast<AdvertStartView>(view)) return false;
  return true;
}

void PushHandleService::hold(const ui::ViewControllerRef& screen) {
  auto* app = AppDelegate::current();
  auto window = app ? app->window() : nullptr;
  if (window != heldFor_.lock()) held_.clear();
  heldFor_ = window;
  held_.push_back(screen);
  foundation::log::info("push: " + screen->nibName() + " waits for the end of start-up");
  // The end of start-up (the start-up view's dismissal) and the shell's construction are when it
  // may be in place; observed afresh each time, so one observation stands per name.
  auto& center = foundation::NotificationCenter::defaultCenter();
  for (const char* name : {notifications::kConfigMenuNotification, notifications::kShowRssMenuNotification}) {
    center.removeObserver(this, name);
    center.addObserver(
        name,
        [](const foundation::Notification&) {
          // A later turn: the shell and the dismissal have finished by then.
          foundation::RunLoop::main().post([] { PushHandleService::sharedInstance().releaseHeld(); });
        },
        this);
  }
}

void PushHandleService::releaseHeld() {
  if (held_.empty() || !isMainScreenInPlace()) return;
  auto* app = AppDelegate::current();
  auto window = app ? app->window() : nullptr;
  auto screens = std::move(held_);
  held_.clear();
  auto& center = foundation::NotificationCenter::defaultCenter();
  center.removeObserver(this, notifications::kConfigMenuNotification);
  center.removeObserver(this, notifications::kShowRssMenuNotification);
  if (window != heldFor_.lock()) return;  // held for a window that has gone
  for (const auto& screen : screens) showScreen(screen);
}

void PushHandleService::showScreen(const ui::ViewControllerRef& screen) {
  foundation::RunLoop::main().post([screen] {
    if (!isMainScreenInPlace()) {
      sharedInstance().hold(screen);
      return;
    }
    ui::ViewController* top = ViewTool::getCurrentViewController();
    if (!top) {
      foundation::log::error("push: no screen on top to show " + screen->nibName() + " from");
      return;
    }
    if (auto* nav = top->navigationController())
      nav->pushViewController(screen, false);
    else
      top->presentViewController(std::make_shared<PzNavigationController>(screen), false);
  });
}

void PushHandleService::handRemoteNotification(const Json& payload) {
  auto entry = [&](const char* key) -> std::optional<std::string> {
    if (!payload.is_object()) return std::nullopt;
    auto it = payload.find(key);
    if (it == payload.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  const std::optional<std::string> type = entry("type");
  const std::optional<std::string> value = entry("value");
  const std::string valueText = value.value_or("");
  const std::vector<std::string> parts = foundation::split(valueText, ";;");
  const bool twoParts = parts.size() >= 2;
  const bool hasValue = !valueText.empty();
  auto& jump = JumpService::sharedInstance();
  auto& app = ui::Application::sharedApplication();
  const bool signedIn = UserService::sharedInstance().isLogin();
  const std::string kind = type.value_or("");
  ui::ViewControllerRef screen;
  bool unsupported = false;

  if (kind == "storedesc") {
    screen = screenFromInterfaceFile<StoreCenterController>();
  } else if (kind == "clhlocaleactivity") {
    if (signedIn) {
      if (auto room = screenFromInterfaceFile<GameRoomController>()) {
        room->setRoomId(parts[0]);
        screen = room;
      }
    } else {
      screen = screenFromInterfaceFile<LoginController>();
    }
  } else if (kind == "url") {
    std::vector<std::string> pieces = foundation::split(valueText, ";");
    auto web = screenFromInterfaceFile<WebController>();
    if (web) {
      if (pieces.size() < 2) {
        web->setUrl(jump.authUrl(valueText));
        screen = web;
      } else if (pieces[0] == "1" && !signedIn) {
        if (auto login = screenFromInterfaceFile<LoginController>()) {
          std::string last = pieces.back();
          // Signed after the login, with the new session.
          login->setLoginSuccessBlock([web, last] {
            web->setUrl(JumpService::sharedInstance().authUrl(last));
            showScreen(web);
          });
          screen = login;
        }
      } else {
        web->setUrl(jump.authUrl(pieces.back()));
        screen = web;
      }
    }
  } else if (kind == "outurl") {
    if (hasValue) app.openURL(valueText);
  } else if (kind == "app_ios") {
    if (twoParts) {
      std::string scheme = parts[0] + ":";
      if (app.canOpenURL(scheme))
        app.openURL(scheme);
      else
        app.openURL(JumpService::appStoreUrl(parts[1]));
    } else {
      unsupported = true;
    }
  } else if (kind == "live") {
    if (!twoParts) {
      unsupported = true;
    } else if (auto live = screenFromInterfaceFile<MediaTVVideoController>()) {
      live->setCatid(parts[0]);
      live->setContentid(parts[1]);
      live->setIsLiveJump(true);
      screen = live;
    }
  } else if (kind == "phonegap") {
    if (twoParts) {
      if (auto web = screenFromInterfaceFile<WebController>()) {
        web->setUrl(jump.urlEncodeValue(parts[1]));
        screen = web;
      }
    }
  } else if (kind == "vod") {
    if (!twoParts) {
      unsupported = true;
    } else if (auto video = screenFromInterfaceFile<MediaContentVideoController>()) {
      video->setCatid(parts[0]);
      video->setContentid(parts[1]);
      screen = video;
    }
  } else if (kind == "audio") {
    if (!twoParts) {
      unsupported = true;
    } else if (auto audio = screenFromInterfaceFile<MediaContentAudioController>()) {
      audio->setCatid(parts[0]);
      audio->setContentid(parts[1]);
      audio->setIsFromPush(true);
      screen = audio;
    }
  } else if (kind == "cat_big" || kind == "cat_small") {
    if (hasValue) {
      if (kind == "cat_big") {
        if (auto topic = screenFromInterfaceFile<SpecialCollectController>()) {
          topic->setCatId(parts[0]);
          topic->setIsFromPush(true);
          screen = topic;
        }
      } else if (auto topic = screenFromInterfaceFile<SpecialMiniController>()) {
        topic->setCatId(parts[0]);
        topic->setIsFromPush(true);
        screen = topic;
      }
    }
  } else if (kind == "images") {
    if (!twoParts) {
      unsupported = true;
    } else if (auto photo = screenFromInterfaceFile<PhotoViewController>()) {
      photo->setCatid(parts[0]);
      photo->setContentid(parts[1]);
      photo->setIsFromPush(true);
      screen = photo;
    }
  } else if (kind == "new") {
    if (!twoParts) {
      unsupported = true;
    } else if (auto news = screenFromInterfaceFile<NewsContentController>()) {
      news->setCatid(parts[0]);
      news->setContentid(parts[1]);
      news->setIsFromPush(true);
      screen = news;
    }
  } else if (kind == "microlive") {
    if (hasValue) {
      if (auto live = screenFromInterfaceFile<GraphicLiveController>()) {
        live->setCatid(parts[0]);
        live->setIsTopic(false);
        live->setIsFromPush(true);
        live->setIsTop(false);
        live->setIsRelation(false);
        live->setIsGuess(false);
        screen = live;
      }
    }
  } else {
    unsupported = true;
  }

  if (screen)
    showScreen(screen);
  else if (unsupported)
    AlertTool::showMessage(kUnsupportedText);
}
