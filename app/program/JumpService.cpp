#include "program/JumpService.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/MenuModel.h"
#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/PushHandleService.h"
#include "lib/DataCenter/class/netService/NetService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "program/AdvertStartView.h"
#include "program/AppDelegate.h"
#include "service/StatisticsService.h"
#include "view/common/AlertTool.h"
#include "view/common/CallPhoneHelper.h"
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
#include "view/news/SpecialCaterotyListController.h"
#include "view/news/SpecialCollectController.h"
#include "view/news/SpecialMiniController.h"
#include "view/services/PubServiceCollectController.h"
#include "view/services/PubServiceMiniController.h"
#include "view/store/GameRoomController.h"
#include "view/store/StoreCenterController.h"
#include "view/store/StoreDetailController.h"
#include "view/user/LoginController.h"
#include "view/user/UserEditMobileController.h"

#include <algorithm>

JumpService& JumpService::sharedInstance() {
  static JumpService* instance = new JumpService();
  return *instance;
}

std::string JumpService::appStoreUrl(const std::string& appId) { return "http://itunes.apple.com/us/app/id" + appId; }

// --- Dispatch ------------------------------------------------------------------------------------

namespace {

constexpr const char* kContext = "JumpService";

int64_t nowSeconds() { return static_cast<int64_t>(foundation::now()); }

std::string text(const std::optional<std::string>& value) { return value.value_or(""); }

// The content id of an item: its contentid, else its id.
std::string contentIdOf(const ContentModel& item) {
  return item.contentid && !item.contentid->empty() ? *item.contentid : text(item.id);
}

}  // namespace

std::shared_ptr<ui::AlertViewDelegate> JumpService::delegateRef() {
  // The dispatcher lives as long as the process; alerts hold their delegate weakly.
  static std::shared_ptr<ui::AlertViewDelegate> ref(this, [](ui::AlertViewDelegate*) {});
  return ref;
}

void JumpService::loginFirst(ui::ViewController* host, std::function<void()> then) {
  auto login = screenFromInterfaceFile<LoginController>();
  if (!login) return;
  login->setLoginSuccessBlock(std::move(then));
  pushViewController(host, login);
}

void JumpService::openMobileCheck(ui::ViewController* host, std::function<void()> then) {
  auto mobile = screenFromInterfaceFile<UserEditMobileController>();
  if (!mobile) return;
  mobile->setEditSuccessBlock(std::move(then));
  pushViewController(host, mobile);
}

void JumpService::direct(const std::shared_ptr<ContentModel>& item, ui::ViewController* host) {
  if (!item) return;
  StatisticsService::sharedInstance().actionNavClick(kContext, text(item->full_path), nowSeconds(),
                                                     item->full_path ? Json(*item->full_path) : Json());
  const ContentModel& it = *item;
  ui::ViewControllerRef screen;

  switch (it.contenttype) {
    case 1: break;
    case 2: {
      auto news = screenFromInterfaceFile<NewsContentController>();
      if (!news) return;
      news->setCatid(text(it.catid));
      news->setContentid(contentIdOf(it));
      news->setIsTopic(it.isTopic);
      news->setIsFromPush(it.isFromPush);
      news->setIsTop(it.isTop);
      news->setIsRelation(it.isRelation);
      news->setIsGuess(it.isGuess);
      news->setContentModel(item);
      pushViewController(host, news);
      return;
    }
    case 3: {
      auto photo = screenFromInterfaceFile<PhotoViewController>();
      if (!photo) return;
      photo->setCatid(text(it.catid));
      photo->setIsFromPush(it.isFromPush);
      photo->setIsGuess(it.isGuess);
      photo->setIsRelation(it.isRelation);
      photo->setContentid(contentIdOf(it));
      pushViewController(host, photo);
      return;
    }
    case 4: {
      auto audio = screenFromInterfaceFile<MediaContentAudioController>();
      if (!audio) return;
      audio->setCatid(text(it.catid));
      audio->setIsTop(it.isTop);
      audio->setIsRelation(it.isRelation);
      audio->setIsGuess(it.isGuess);
      audio->setContentid(contentIdOf(it));
      audio->setContentModel(item);
      pushViewController(host, audio);
      return;
    }
    default: AlertTool::showMessage(kUnsupportedText); return;
  }

  // Content type 1: by switch type. An empty or missing value is one empty part.
  const std::string type = text(it.switch_type);
  const std::string value = text(it.switch_value_iphone);
  const std::vector<std::string> parts = foundation::split(value, ";;");
  auto needs = [&](size_t count) { return parts.size() >= count; };
  auto& app = ui::Application::sharedApplication();

  if (type == "vod") {
    if (!needs(2)) return;
    auto video = screenFromInterfaceFile<MediaContentVideoController>();
    if (!video) return;
    video->setCatid(parts[0]);
    video->setContentid(parts[1]);
    video->setIsTop(it.isTop);
    video->setNowTime(it.nowtime);
    screen = video;
  } else if (type == "storedesc") {
    auto detail = screenFromInterfaceFile<StoreDetailController>();
    if (!detail) return;
    detail->setFaId(parts[0]);
    screen = detail;
  } else if (type == "live") {
    if (!needs(2)) return;
    auto live = screenFromInterfaceFile<MediaTVVideoController>();
    if (!live) return;
    live->setCatid(parts[0]);
    live->setContentid(parts[1]);
    live->setIsLiveJump(true);
    screen = live;
  } else if (type == "cat_big") {
    auto topic = screenFromInterfaceFile<SpecialCollectController>();
    if (!topic) return;
    topic->setCatId(parts[0]);
    screen = topic;
  } else if (type == "cat_small") {
    auto topic = screenFromInterfaceFile<SpecialMiniController>();
    if (!topic) return;
    topic->setCatId(parts[0]);
    screen = topic;
  } else if (type == "cat_list") {
    auto list = screenFromInterfaceFile<SpecialCaterotyListController>();
    if (!list) return;
    list->setCatId(parts[0]);
    list->setTitStr(text(it.title));
    screen = list;
  } else if (type == "url") {
    openWebItem(item, parts, host);
    return;
  } else if (type == "microlive") {
    auto live = screenFromInterfaceFile<GraphicLiveController>();
    if (!live) return;
    live->setCatid(parts[0]);
    live->setIsTopic(it.isTopic);
    live->setIsFromPush(it.isFromPush);
    live->setIsTop(it.isTop);
    live->setIsRelation(it.isRelation);
    live->setIsGuess(it.isGuess);
    live->setContentModel(item);
    screen = live;
  } else if (type == "outurl") {
    app.openURL(value);
    return;
  } else if (type == "phonegap") {
    if (!needs(2)) return;
    auto web = screenFromInterfaceFile<WebController>();
    if (!web) return;
    web->setUrl(authUrl(parts[1]));
    web->setTitStr(text(it.title));
    screen = web;
  } else if (type == "app") {
    if (!needs(2)) return;
    std::string scheme = parts[0] + ":";
    if (app.canOpenURL(scheme))
      app.openURL(scheme);
    else
      app.openURL(appStoreUrl(parts[1]));
    return;
  } else if (type == "images") {
    if (!needs(2)) return;
    auto photo = screenFromInterfaceFile<PhotoViewController>();
    if (!photo) return;
    photo->setCatid(parts[0]);
    photo->setContentid(parts[1]);
    screen = photo;
  } else if (type == "new") {
    if (!needs(2)) return;
    auto news = screenFromInterfaceFile<NewsContentController>();
    if (!news) return;
    news->setCatid(parts[0]);
    news->setContentid(parts[1]);
    news->setIsTopic(it.isTopic);
    news->setIsFromPush(it.isFromPush);
    news->setIsTop(it.isTop);
    news->setContentModel(item);
    screen = news;
  } else if (type == "clhlocaleactivity") {
    std::string roomId = parts[0];
    auto openRoom = [this, roomId](ui::ViewController* on) {
      auto room = screenFromInterfaceFile<GameRoomController>();
      if (!room) return;
      room->setRoomId(roomId);
      pushViewController(on, room);
    };
    if (UserService::sharedInstance().isLogin()) {
      openRoom(host);
    } else if (auto hostRef = screenRef(host)) {
      loginFirst(host, [hostRef, openRoom] { openRoom(hostRef.get()); });
    }
    return;
  } else if (type == "audio") {
    if (!needs(2)) return;
    auto audio = screenFromInterfaceFile<MediaContentAudioController>();
    if (!audio) return;
    audio->setCatid(parts[0]);
    audio->setContentid(parts[1]);
    audio->setIsTop(it.isTop);
    screen = audio;
  } else if (type == "shake") {
    if (auto* nav = dynamic_cast<ui::NavigationController*>(host))
      nav->popToRootViewController(true);
    else if (host)
      host->dismissViewController(false);
    // The game page lives on the main screen, which takes the preset from the notification.
    foundation::RunLoop::main().performAfter(0.1, [value] {
      foundation::NotificationCenter::defaultCenter().post(notifications::kGameCenterNotification, value);
    });
    return;
  } else {
    auto video = screenFromInterfaceFile<MediaContentVideoController>();
    if (!video) return;
    video->setCatid(text(it.catid));
    video->setContentid(contentIdOf(it));
    video->setIsTop(it.isTop);
    video->setNowTime(it.nowtime);
    video->setIsFromPush(it.isFromPush);
    video->setIsGuess(it.isGuess);
    video->setIsRelation(it.isRelation);
    screen = video;
  }
  pushViewController(host, screen);
}

void JumpService::openWebItem(const std::shared_ptr<ContentModel>& item, const std::vector<std::string>& parts,
                              ui::ViewController* host) {
  auto web = screenFromInterfaceFile<WebController>();
  if (!web) return;
  web->setTitStr(text(item->title));
  web->setContentModel(item);
  const std::string whole = text(item->switch_value_iphone);
  if (parts.size() < 2) {
    web->setUrl(authUrl(whole));
  } else if (parts[0] == "1") {
    if (!UserService::sharedInstance().isLogin()) {
      auto hostRef = screenRef(host);
      if (!hostRef) return;
      // The address is signed after the login, with the new session.
      std::string last = parts.back();
      loginFirst(host, [this, hostRef, web, last] {
        web->setUrl(authUrl(last));
        pushViewController(hostRef.get(), web);
      });
      return;
    }
    web->setUrl(authUrl(parts.back()));
  } else if (parts[0] == "0") {
    web->setUrl(authUrl(parts.back()));
  } else {
    web->setUrl(authUrl(whole));
  }
  pushViewController(host, web);
}

void JumpService::subMenuDirect(const std::shared_ptr<MenuModel>& entry, ui::ViewController* host) {
  if (!entry) return;
  StatisticsService::sharedInstance().actionNavClick(kContext, text(entry->name), nowSeconds(),
                                                     entry->name ? Json(*entry->name) : Json());
  runMenuGates(entry, host, [this, entry](ui::ViewController* at) { jumpSubMenu(entry, at); });
}

void JumpService::runMenuGates(const std::shared_ptr<MenuModel>& entry, ui::ViewController* host,
                               std::function<void(ui::ViewController* host)> open) {
  if (!entry || !open) return;
  if (!entry->needlogin) {
    open(host);
    return;
  }
  // The gates' screens hold what runs after them; they hold the host weakly, since the host's own
  // navigation holds them: a strong hold would keep both alive for good. A host gone by then has
  // nothing left to open on.
  std::weak_ptr<ui::ViewController> weakHost = screenRef(host);
  if (weakHost.expired()) return;
  // For a signed-in user: the verified mobile number first when the entry needs one.
  auto openChecked = [this, entry, weakHost, open] {
    auto hostRef = weakHost.lock();
    if (!hostRef) return;
    auto user = UserService::sharedInstance().userInfo();
    if (entry->needauth && !(user && user->mobile_checked))
      openMobileCheck(hostRef.get(), [weakHost, open] {
        if (auto at = weakHost.lock()) open(at.get());
      });
    else
      open(hostRef.get());
  };
  if (!UserService::sharedInstance().isLogin())
    loginFirst(host, openChecked);
  else
    openChecked();
}

void JumpService::jumpSubMenu(const std::shared_ptr<MenuModel>& entry, ui::ViewController* host) {
  if (!entry) return;
  const std::string type = text(entry->type);
  const std::string typeValue = text(entry->type_value);
  if (type == "menu4") {
    auto web = screenFromInterfaceFile<WebController>();
    if (!web) return;
    web->setUrl(typeValue);
    pushViewController(host, web);
  } else if (type == "menu33") {
    std::vector<std::string> pieces = foundation::split(typeValue, ";");
    downloadUrl_ = pieces.front();
    if (!ui::Application::sharedApplication().openURL(pieces.back())) {
      auto alert = ui::AlertView::make(kInstallAlertTitle, "", delegateRef(), "取消", {"前往安装"});
      alert->setTag(kInstallAlertTag);
      alert->show();
    }
  } else if (type == "menu100") {
    ui::AlertView::make(text(entry->name), foundation::split(typeValue, ";").front(), nullptr, "取消", {"确定"})
        ->show();
  } else if (type == "menu24") {
    auto alert = ui::AlertView::make(kHotlineAlertTitle, "", delegateRef(), "取消", {"确定"});
    alert->setTag(kHotlineAlertTag);
    alert->show();
  } else if (type == "menu23") {
    auto mini = screenFromInterfaceFile<PubServiceMiniController>();
    if (!mini) return;
    mini->setCatId(typeValue);
    mini->setMenuId(text(entry->menu_id));
    pushViewController(host, mini);
  } else if (type == "pubcollect") {
    auto collect = screenFromInterfaceFile<PubServiceCollectController>();
    if (!collect) return;
    collect->setCatId(typeValue);
    collect->setMenuId(text(entry->menu_id));
    pushViewController(host, collect);
  } else {
    AlertTool::showMessage(kUnsupportedText);
  }
}

void JumpService::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int64_t buttonIndex) {
  if (buttonIndex != 1) return;
  if (alert.tag() == kInstallAlertTag && downloadUrl_) {
    std::string address = *downloadUrl_;
    downloadUrl_.reset();
    ui::Application::sharedApplication().openURL(address);
  } else if (alert.tag() == kHotlineAlertTag) {
    CallPhoneHelper::callPhone(kHotlineNumber);
  }
}

// --- Pushes --------------------------------------------------------------------------------------

bool JumpService::isMainScreenInPlace() {
  auto* app = AppDelegate::current();
  if (!app) return true;
  if (!app->menuController()) return false;
  auto window = app->window();
  if (!window) return false;
  for (const auto& view : window->subviews())
    if (std::dynamic_pointer_cast<AdvertStartView>(view)) return false;
  return true;
}

void JumpService::hold(const ui::ViewControllerRef& screen) {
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
          foundation::RunLoop::main().post([] { JumpService::sharedInstance().releaseHeld(); });
        },
        this);
  }
}

void JumpService::releaseHeld() {
  if (held_.empty() || !isMainScreenInPlace()) return;
  auto* app = AppDelegate::current();
  auto window = app ? app->window() : nullptr;
  auto screens = std::move(held_);
  held_.clear();
  auto& center = foundation::NotificationCenter::defaultCenter();
  center.removeObserver(this, notifications::kConfigMenuNotification);
  center.removeObserver(this, notifications::kShowRssMenuNotification);
  if (window != heldFor_.lock()) return;  // held for a window that has gone
  for (const auto& screen : screens) showPushedScreen(screen);
}

void JumpService::showPushedScreen(const ui::ViewControllerRef& screen) {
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

void JumpService::pushDirect(const PushJump& jump) {
  if (jump.unsupported) {
    AlertTool::showMessage(PushHandleService::kUnsupportedText);
    return;
  }
  const std::string& kind = jump.type;
  const std::string& valueText = jump.value;
  const std::vector<std::string>& parts = jump.parts;
  auto& app = ui::Application::sharedApplication();
  const bool signedIn = UserService::sharedInstance().isLogin();
  ui::ViewControllerRef screen;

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
        web->setUrl(authUrl(valueText));
        screen = web;
      } else if (pieces[0] == "1" && !signedIn) {
        if (auto login = screenFromInterfaceFile<LoginController>()) {
          std::string last = pieces.back();
          // Signed after the login, with the new session.
          login->setLoginSuccessBlock([web, last] {
            web->setUrl(JumpService::sharedInstance().authUrl(last));
            showPushedScreen(web);
          });
          screen = login;
        }
      } else {
        web->setUrl(authUrl(pieces.back()));
        screen = web;
      }
    }
  } else if (kind == "outurl") {
    app.openURL(valueText);
  } else if (kind == "app_ios") {
    std::string scheme = parts[0] + ":";
    if (app.canOpenURL(scheme))
      app.openURL(scheme);
    else
      app.openURL(appStoreUrl(parts[1]));
  } else if (kind == "live") {
    if (auto live = screenFromInterfaceFile<MediaTVVideoController>()) {
      live->setCatid(parts[0]);
      live->setContentid(parts[1]);
      live->setIsLiveJump(true);
      screen = live;
    }
  } else if (kind == "phonegap") {
    if (auto web = screenFromInterfaceFile<WebController>()) {
      web->setUrl(urlEncodeValue(parts[1]));
      screen = web;
    }
  } else if (kind == "vod") {
    if (auto video = screenFromInterfaceFile<MediaContentVideoController>()) {
      video->setCatid(parts[0]);
      video->setContentid(parts[1]);
      screen = video;
    }
  } else if (kind == "audio") {
    if (auto audio = screenFromInterfaceFile<MediaContentAudioController>()) {
      audio->setCatid(parts[0]);
      audio->setContentid(parts[1]);
      audio->setIsFromPush(true);
      screen = audio;
    }
  } else if (kind == "cat_big") {
    if (auto topic = screenFromInterfaceFile<SpecialCollectController>()) {
      topic->setCatId(parts[0]);
      topic->setIsFromPush(true);
      screen = topic;
    }
  } else if (kind == "cat_small") {
    if (auto topic = screenFromInterfaceFile<SpecialMiniController>()) {
      topic->setCatId(parts[0]);
      topic->setIsFromPush(true);
      screen = topic;
    }
  } else if (kind == "images") {
    if (auto photo = screenFromInterfaceFile<PhotoViewController>()) {
      photo->setCatid(parts[0]);
      photo->setContentid(parts[1]);
      photo->setIsFromPush(true);
      screen = photo;
    }
  } else if (kind == "new") {
    if (auto news = screenFromInterfaceFile<NewsContentController>()) {
      news->setCatid(parts[0]);
      news->setContentid(parts[1]);
      news->setIsFromPush(true);
      screen = news;
    }
  } else if (kind == "microlive") {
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
  if (screen) showPushedScreen(screen);
}
