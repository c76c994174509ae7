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
#include "view/common/LinkGate.h"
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

std::string JumpService::appStoreUrl(const std::string& appId) { return "http://itunes.apple.com/us/app/id" + appId; }

// --- The link table ------------------------------------------------------------------------------
//
// A content item of type 1 (by its switch type) and a push (by its type) name the same links; one
// row per link says what it opens on either road, and where the roads differ, the row says how.

namespace {

// The two roads to a linked screen: a tapped content item (direct) and a push (pushDirect).
enum Road : unsigned { kTap = 1, kPush = 2 };

// What a push whose value falls short of the parts its link reads gets: the unsupported message,
// or nothing.
enum class Shortfall { kMessage, kNothing };

struct LinkRow;

// What a row opens its screen from.
struct LinkRequest {
  Road road;
  const LinkRow& row;
  // The whole value and the value split at ";;" (one empty part for an empty value).
  const std::string& value;
  const std::vector<std::string>& parts;
  // The flags the screen takes: the tapped item's; a push's say only that it came from a push.
  const ContentModel& item;
  // The tapped item itself, for the pages that keep their list record; none for a push.
  std::shared_ptr<ContentModel> record;
  // The screen the item was tapped on; none for a push.
  ui::ViewController* host;
  // Places a screen the road's way: pushed on the tapped screen's host; shown as push screens are.
  std::function<void(const ui::ViewControllerRef&)> place;
  // Places the login screen the road's way; a successful login runs `then` (when there is one).
  std::function<void(std::function<void()> then)> loginFirst;

  bool on(unsigned roads) const { return (roads & road) != 0; }
};

// The screen to place, or none (nothing to open, or the row has placed or opened it itself).
using Opener = ui::ViewControllerRef (*)(const LinkRequest&);

struct LinkRow {
  const char* type;      // the content item's switch type
  const char* pushType;  // the push's type; none: no push opens it
  size_t parts;          // the parts of the value it reads; with fewer nothing opens
  Shortfall pushShortfall = Shortfall::kMessage;
  bool pushNeedsValue = false;               // a push with an empty value opens nothing
  unsigned toldFromPush = 0;                 // roads on which the screen is told whether it came from a push
  unsigned signs = kTap | kPush;             // roads on which a web address is signed for the session
  unsigned goesOnAfterLogin = kTap | kPush;  // roads on which a login needed first goes on to the screen
  // The web address in a "url" value: split at this, a first part other than "0" or "1" leaves
  // the whole value the address (else the last part).
  const char* tapUrlSeparator = ";;";
  const char* pushUrlSeparator = ";";
  unsigned otherFlagKeepsWhole = kTap;
  Opener open = nullptr;
  Opener openPush = nullptr;  // a push's screen where it is another one
};

std::string text(const std::optional<std::string>& value) { return value.value_or(""); }

// The content id of an item: its contentid, else its id.
std::string contentIdOf(const ContentModel& item) {
  return item.contentid && !item.contentid->empty() ? *item.contentid : text(item.id);
}

JumpService& jumps() { return JumpService::sharedInstance(); }

ui::ViewControllerRef openVideo(const LinkRequest& r) {
  auto video = screenFromInterfaceFile<MediaContentVideoController>();
  if (!video) return nullptr;
  video->setCatid(r.parts[0]);
  video->setContentid(r.parts[1]);
  video->setIsTop(r.item.isTop);
  video->setNowTime(r.item.nowtime);
  return video;
}

ui::ViewControllerRef openStoreItem(const LinkRequest& r) {
  auto detail = screenFromInterfaceFile<StoreDetailController>();
  if (!detail) return nullptr;
  detail->setFaId(r.parts[0]);
  return detail;
}

ui::ViewControllerRef openStore(const LinkRequest&) { return screenFromInterfaceFile<StoreCenterController>(); }

ui::ViewControllerRef openLiveTv(const LinkRequest& r) {
  auto live = screenFromInterfaceFile<MediaTVVideoController>();
  if (!live) return nullptr;
  live->setCatid(r.parts[0]);
  live->setContentid(r.parts[1]);
  live->setIsLiveJump(true);
  return live;
}

template <class Topic>
ui::ViewControllerRef openTopic(const LinkRequest& r) {
  auto topic = screenFromInterfaceFile<Topic>();
  if (!topic) return nullptr;
  topic->setCatId(r.parts[0]);
  if (r.on(r.row.toldFromPush)) topic->setIsFromPush(r.item.isFromPush);
  return topic;
}

ui::ViewControllerRef openTopicList(const LinkRequest& r) {
  auto list = screenFromInterfaceFile<SpecialCaterotyListController>();
  if (!list) return nullptr;
  list->setCatId(r.parts[0]);
  list->setTitStr(text(r.item.title));
  return list;
}

ui::ViewControllerRef openWebItem(const LinkRequest& r) {
  const auto pieces = foundation::split(r.value, r.road == kTap ? r.row.tapUrlSeparator : r.row.pushUrlSeparator);
  const std::string flag = pieces.size() < 2 ? std::string() : pieces[0];
  const std::string address =
      pieces.size() < 2 || (flag != "0" && flag != "1" && r.on(r.row.otherFlagKeepsWhole)) ? r.value : pieces.back();
  // A link from outside opens only a web page: not a local file, not a script.
  if (!LinkGate::allowsWebPage(address)) return nullptr;
  auto web = screenFromInterfaceFile<WebController>();
  if (!web) return nullptr;
  web->setTitStr(text(r.item.title));
  if (r.record) web->setContentModel(r.record);
  if (flag == "1" && !UserService::sharedInstance().isLogin()) {
    // The address is signed after the login, with the new session.
    r.loginFirst([web, address, place = r.place] {
      web->setUrl(jumps().authUrl(address));
      place(web);
    });
    return nullptr;
  }
  web->setUrl(jumps().authUrl(address));
  return web;
}

ui::ViewControllerRef openReport(const LinkRequest& r) {
  auto live = screenFromInterfaceFile<GraphicLiveController>();
  if (!live) return nullptr;
  live->setCatid(r.parts[0]);
  live->setIsTopic(r.item.isTopic);
  live->setIsFromPush(r.item.isFromPush);
  live->setIsTop(r.item.isTop);
  live->setIsRelation(r.item.isRelation);
  live->setIsGuess(r.item.isGuess);
  if (r.record) live->setContentModel(r.record);
  return live;
}

ui::ViewControllerRef openOutside(const LinkRequest& r) {
  if (LinkGate::allowsWebPage(r.value)) ui::Application::sharedApplication().openURL(r.value);
  return nullptr;
}

ui::ViewControllerRef openWebApp(const LinkRequest& r) {
  if (!LinkGate::allowsWebPage(r.parts[1])) return nullptr;
  auto web = screenFromInterfaceFile<WebController>();
  if (!web) return nullptr;
  web->setUrl(r.on(r.row.signs) ? jumps().authUrl(r.parts[1]) : jumps().urlEncodeValue(r.parts[1]));
  web->setTitStr(text(r.item.title));
  return web;
}

ui::ViewControllerRef openApplication(const LinkRequest& r) {
  auto& app = ui::Application::sharedApplication();
  std::string scheme = r.parts[0] + ":";
  if (app.canOpenURL(scheme))
    app.openURL(scheme);
  else
    app.openURL(JumpService::appStoreUrl(r.parts[1]));
  return nullptr;
}

ui::ViewControllerRef openPictures(const LinkRequest& r) {
  auto photo = screenFromInterfaceFile<PhotoViewController>();
  if (!photo) return nullptr;
  photo->setCatid(r.parts[0]);
  photo->setContentid(r.parts[1]);
  if (r.on(r.row.toldFromPush)) photo->setIsFromPush(r.item.isFromPush);
  return photo;
}

ui::ViewControllerRef openArticle(const LinkRequest& r) {
  auto news = screenFromInterfaceFile<NewsContentController>();
  if (!news) return nullptr;
  news->setCatid(r.parts[0]);
  news->setContentid(r.parts[1]);
  news->setIsTopic(r.item.isTopic);
  news->setIsFromPush(r.item.isFromPush);
  news->setIsTop(r.item.isTop);
  if (r.record) news->setContentModel(r.record);
  return news;
}

ui::ViewControllerRef openGameRoom(const LinkRequest& r) {
  std::string roomId = r.parts[0];
  auto room = [roomId]() -> ui::ViewControllerRef {
    auto room = screenFromInterfaceFile<GameRoomController>();
    if (room) room->setRoomId(roomId);
    return room;
  };
  if (UserService::sharedInstance().isLogin()) return room();
  if (r.on(r.row.goesOnAfterLogin))
    r.loginFirst([room, place = r.place] {
      if (auto screen = room()) place(screen);
    });
  else
    r.loginFirst(nullptr);
  return nullptr;
}

ui::ViewControllerRef openAudio(const LinkRequest& r) {
  auto audio = screenFromInterfaceFile<MediaContentAudioController>();
  if (!audio) return nullptr;
  audio->setCatid(r.parts[0]);
  audio->setContentid(r.parts[1]);
  audio->setIsTop(r.item.isTop);
  if (r.on(r.row.toldFromPush)) audio->setIsFromPush(r.item.isFromPush);
  return audio;
}

// The game page lives on the main screen, which takes the preset from the notification; the tapped
// screen's navigation goes back to its first screen first.
ui::ViewControllerRef openGameCentre(const LinkRequest& r) {
  if (auto* nav = dynamic_cast<ui::NavigationController*>(r.host))
    nav->popToRootViewController(true);
  else if (r.host)
    r.host->dismissViewController(false);
  std::string value = r.value;
  foundation::RunLoop::main().performAfter(0.1, [value] {
    foundation::NotificationCenter::defaultCenter().post(notifications::kGameCenterNotification, value);
  });
  return nullptr;
}

// The links, as both roads name them.
const LinkRow kLinks[] = {
    {.type = "vod", .pushType = "vod", .parts = 2, .open = openVideo},
    // A push opens the store's front page rather than the item.
    {.type = "storedesc", .pushType = "storedesc", .parts = 1, .open = openStoreItem, .openPush = openStore},
    {.type = "live", .pushType = "live", .parts = 2, .open = openLiveTv},
    {.type = "cat_big",
     .pushType = "cat_big",
     .parts = 1,
     .pushShortfall = Shortfall::kNothing,
     .pushNeedsValue = true,
     .toldFromPush = kPush,
     .open = openTopic<SpecialCollectController>},
    {.type = "cat_small",
     .pushType = "cat_small",
     .parts = 1,
     .pushShortfall = Shortfall::kNothing,
     .pushNeedsValue = true,
     .toldFromPush = kPush,
     .open = openTopic<SpecialMiniController>},
    {.type = "cat_list", .pushType = nullptr, .parts = 1, .open = openTopicList},
    {.type = "url", .pushType = "url", .parts = 1, .open = openWebItem},
    {.type = "microlive",
     .pushType = "microlive",
     .parts = 1,
     .pushShortfall = Shortfall::kNothing,
     .pushNeedsValue = true,
     .open = openReport},
    {.type = "outurl",
     .pushType = "outurl",
     .parts = 1,
     .pushShortfall = Shortfall::kNothing,
     .pushNeedsValue = true,
     .open = openOutside},
    // A push's web application opens unsigned.
    {.type = "phonegap",
     .pushType = "phonegap",
     .parts = 2,
     .pushShortfall = Shortfall::kNothing,
     .signs = kTap,
     .open = openWebApp},
    {.type = "app", .pushType = "app_ios", .parts = 2, .open = openApplication},
    {.type = "images", .pushType = "images", .parts = 2, .toldFromPush = kPush, .open = openPictures},
    {.type = "new", .pushType = "new", .parts = 2, .open = openArticle},
    // A push's room asks a signed-out user to sign in, and goes no further.
    {.type = "clhlocaleactivity",
     .pushType = "clhlocaleactivity",
     .parts = 1,
     .goesOnAfterLogin = kTap,
     .open = openGameRoom},
    {.type = "audio", .pushType = "audio", .parts = 2, .toldFromPush = kPush, .open = openAudio},
    {.type = "shake", .pushType = nullptr, .parts = 1, .open = openGameCentre},
};

const LinkRow* linkRow(Road road, const std::string& type) {
  for (const LinkRow& row : kLinks) {
    const char* name = road == kTap ? row.type : row.pushType;
    if (name && type == name) return &row;
  }
  return nullptr;
}

constexpr const char* kContext = "JumpService";

int64_t nowSeconds() { return static_cast<int64_t>(foundation::now()); }

// The screen of a content item of type 2 (article), 3 (pictures) or 4 (audio), opened with the
// item's own ids and flags; any other switch type of a type 1 item opens its video page.
ui::ViewControllerRef itemScreen(const std::shared_ptr<ContentModel>& item) {
  const ContentModel& it = *item;
  switch (it.contenttype) {
    case 2: {
      auto news = screenFromInterfaceFile<NewsContentController>();
      if (!news) return nullptr;
      news->setCatid(text(it.catid));
      news->setContentid(contentIdOf(it));
      news->setIsTopic(it.isTopic);
      news->setIsFromPush(it.isFromPush);
      news->setIsTop(it.isTop);
      news->setIsRelation(it.isRelation);
      news->setIsGuess(it.isGuess);
      news->setContentModel(item);
      return news;
    }
    case 3: {
      auto photo = screenFromInterfaceFile<PhotoViewController>();
      if (!photo) return nullptr;
      photo->setCatid(text(it.catid));
      photo->setIsFromPush(it.isFromPush);
      photo->setIsGuess(it.isGuess);
      photo->setIsRelation(it.isRelation);
      photo->setContentid(contentIdOf(it));
      return photo;
    }
    case 4: {
      auto audio = screenFromInterfaceFile<MediaContentAudioController>();
      if (!audio) return nullptr;
      audio->setCatid(text(it.catid));
      audio->setIsTop(it.isTop);
      audio->setIsRelation(it.isRelation);
      audio->setIsGuess(it.isGuess);
      audio->setContentid(contentIdOf(it));
      audio->setContentModel(item);
      return audio;
    }
    default: {
      auto video = screenFromInterfaceFile<MediaContentVideoController>();
      if (!video) return nullptr;
      video->setCatid(text(it.catid));
      video->setContentid(contentIdOf(it));
      video->setIsTop(it.isTop);
      video->setNowTime(it.nowtime);
      video->setIsFromPush(it.isFromPush);
      video->setIsGuess(it.isGuess);
      video->setIsRelation(it.isRelation);
      return video;
    }
  }
}

}  // namespace

JumpService::JumpService() : delegateRef_(this, [](ui::AlertViewDelegate*) {}) {}

JumpService::~JumpService() {
  // The held push screens' observations end with it.
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<ui::AlertViewDelegate> JumpService::delegateRef() { return delegateRef_; }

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
  if (item->contenttype < 1 || item->contenttype > 4) {
    AlertTool::showMessage(kUnsupportedText);
    return;
  }
  // Content type 1: by switch type, any other type than the links' the item's video page.
  const LinkRow* row = item->contenttype == 1 ? linkRow(kTap, text(item->switch_type)) : nullptr;
  if (!row) {
    if (auto screen = itemScreen(item)) pushViewController(host, screen);
    return;
  }
  const std::string value = text(item->switch_value_iphone);
  const std::vector<std::string> parts = foundation::split(value, ";;");
  if (parts.size() < row->parts) return;
  // What runs later reaches the dispatcher of the application object then in force, never this one
  // by address: the screens that hold it may outlive it.
  auto place = [host](const ui::ViewControllerRef& screen) { sharedInstance().pushViewController(host, screen); };
  auto login = [host](std::function<void()> then) {
    // What runs after the login holds the host it opens on.
    auto hostRef = screenRef(host);
    if (!hostRef) return;
    sharedInstance().loginFirst(host, [hostRef, then] {
      if (then) then();
    });
  };
  if (auto screen = row->open({kTap, *row, value, parts, *item, item, host, place, login})) place(screen);
}

void JumpService::subMenuDirect(const std::shared_ptr<MenuModel>& entry, ui::ViewController* host) {
  if (!entry) return;
  StatisticsService::sharedInstance().actionNavClick(kContext, text(entry->name), nowSeconds(),
                                                     entry->name ? Json(*entry->name) : Json());
  runMenuGates(entry, host, [entry](ui::ViewController* at) { sharedInstance().jumpSubMenu(entry, at); });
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
  auto openChecked = [entry, weakHost, open] {
    auto hostRef = weakHost.lock();
    if (!hostRef) return;
    auto user = UserService::sharedInstance().userInfo();
    if (entry->needauth && !(user && user->mobile_checked))
      sharedInstance().openMobileCheck(hostRef.get(), [weakHost, open] {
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
    if (!LinkGate::allowsWebPage(typeValue)) return;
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
    CallPhoneHelper::askToCall(kHotlineAlertTitle, kHotlineNumber)->setTag(kHotlineAlertTag);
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

void JumpService::screensClosed() {
  held_.clear();
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void JumpService::showPushedScreen(const ui::ViewControllerRef& screen) {
  // At the next turn, kept by the application until then, so that it goes with the other screens
  // if they close first.
  ui::Application::sharedApplication().performScreenChangeAfter(0, [screen] {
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
  const LinkRow* row = linkRow(kPush, jump.type);
  if (row && row->pushNeedsValue && jump.value.empty()) return;
  if (!row || jump.parts.size() < row->parts) {
    if (!row || row->pushShortfall == Shortfall::kMessage) AlertTool::showMessage(PushHandleService::kUnsupportedText);
    return;
  }
  // A push's screen knows only that it came from a push.
  ContentModel pushed;
  pushed.isFromPush = true;
  auto login = [](std::function<void()> then) {
    auto screen = screenFromInterfaceFile<LoginController>();
    if (!screen) return;
    if (then) screen->setLoginSuccessBlock(std::move(then));
    showPushedScreen(screen);
  };
  Opener open = row->openPush ? row->openPush : row->open;
  if (auto screen = open({kPush, *row, jump.value, jump.parts, pushed, nullptr, nullptr, &showPushedScreen, login}))
    showPushedScreen(screen);
}
