/*
 * Covers the app's start with an image while three requests run in turn: the system configuration,
 * the menu list and the advert, each started by the handler of the one before. isRunning_ stays
 * true across the whole chain and keeps a second one from starting; a step that fails clears it
 * and sets a retry, which begins again at the configuration. An advert reply, even one with an
 * error code, ends the retries and sets the dismissal. The skip button, the countdown and the
 * dismissal timer all end in dismiss(), after which dismissed_ makes late replies do nothing.
 */
#include "view/common/AdvertStartView.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/DataCenter.h"
#include "lib/DataCenter/DeviceResolution.h"
#include "lib/DataCenter/MenuModel.h"
#include "lib/DataCenter/NetStatusMonitor.h"
#include "lib/DataCenter/PushHandleService.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/VersionCheckService.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/netService/NetService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "service/StatisticsService.h"
#include "view/common/AppDelegate.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <climits>

namespace {

// Posted once, by dismiss(); configMenuNotification goes out earlier, on each advert reply that is
// handled.
constexpr const char* kShowRssMenuNotification = "showRssMenuNotification";
constexpr const char* kConfigMenuNotification = "configMenuNotification";
constexpr const char* kAdvertPageName = "广告页";

// The interface file: the start-up image under the advert image, both over the whole screen.
ui::Nib::Objects buildAdvertStartView(ui::Responder*) {
  ui::Rect screen = ui::Screen::mainBounds();
  auto view = std::make_shared<AdvertStartView>();
  view->setFrame(screen);
  view->setBackgroundColor(ui::Color::white());
  view->loadImgView = std::make_shared<ui::ImageView>(screen);
  view->loadImgView->setContentMode(ui::ContentMode::ScaleAspectFill);
  view->adverImgView = std::make_shared<ui::ImageView>(screen);
  view->adverImgView->setContentMode(ui::ContentMode::ScaleAspectFill);
  view->addSubview(view->loadImgView);
  view->addSubview(view->adverImgView);
  return {view};
}

const ui::Nib::Registrar kRegistrar(AdvertStartView::kInterfaceFile, buildAdvertStartView);

// A function-local static exists from its first use, whatever the order of static initialisation.
// It is empty until setFtpAccountFetcher() runs, so it has to be tested before it is called.
std::function<void()>& ftpAccountFetcher() {
  static std::function<void()> fetcher;
  return fetcher;
}

int64_t deviceSeconds() { return static_cast<int64_t>(foundation::now()); }

// Limits before narrowing, since a bare cast could turn a large number negative: 3000000000
// becomes 2147483647.
int32_t clampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// False from an advert reply until dismiss() sets it back to true. The flag lives in the user
// defaults, so code that does not know this view can read it.
void setCanShowOtherWindow(bool can) {
  auto& defaults = foundation::UserDefaults::standard();
  defaults.setBool(AdvertStartView::kCanShowKey, can);
  defaults.synchronize();
}

std::string bundleVersion() {
  return foundation::Bundle::main().infoString("CFBundleShortVersionString").value_or("");
}

// The six service entries a configuration must name, in the order DataCenter takes them.
constexpr const char* kServerKeys[] = {"user", "mob", "fun", "bbs", "pai", "microlive"};

}  // namespace

std::shared_ptr<AdvertStartView> AdvertStartView::loadFromNib() {
  return ui::Nib::loadFirst<AdvertStartView>(kInterfaceFile);
}

void AdvertStartView::setFtpAccountFetcher(std::function<void()> fetcher) { ftpAccountFetcher() = std::move(fetcher); }

int32_t AdvertStartView::spaceid(int32_t appType, unsigned resolution) {
  // Editions 1…7; columns: screen class 1, screen classes 2 to 4.
  static constexpr int32_t kTable[7][2] = {{11, 12}, {11, 12}, {11, 12}, {16, 15}, {11, 12}, {11, 12}, {18, 19}};
  // Editions outside the table use its nearest row: 0 reads row 1 and 9 reads row 7. Edition 4
  // gives 16 on screen class 1 and 15 on class 3.
  int32_t edition = std::clamp<int32_t>(appType, 1, 7);
  return kTable[edition - 1][resolution <= 1 ? 0 : 1];
}

std::string AdvertStartView::startImageName(unsigned resolution) {
  switch (resolution) {
    case 2: return "adver_bg_2";
    case 3: return "adver_bg_3";
    default: return "adver_bg_1";
  }
}

double AdvertStartView::retryDelay(int failures) {
  double delay = kFirstRetryDelay;
  // Doubles once per earlier failure and stops at the limit, so a long run of failures neither
  // loops on nor grows the number further. No failures gives kFirstRetryDelay, two give four times
  // that, unless the limit is lower.
  for (int i = 0; i < failures && delay < kMaxRetryDelay; ++i) delay *= 2;
  return std::min(delay, kMaxRetryDelay);
}

// The version is part of the key, so an update counts as a first start again: version 1.2 gives
// "1.2_firstStart".
std::string AdvertStartView::firstStartKey(const std::string& version) { return version + "_firstStart"; }

// Has to run before show(), whose first request goes through the netService_ made here.
void AdvertStartView::awakeFromNib() {
  isRunning_ = false;
  netService_ = std::make_shared<NetService>();
  std::string host = ConfigService::sharedInstance().value("kConfigHost").value_or("");
  if (host.empty()) foundation::log::error("AdvertStartView: the edition names no configuration host (kConfigHost)");
  else host = DataCenter::withTrailingSlash(host);
  // An empty setting is passed on as no host at all, not as an empty host name.
  netService_->setHostName(host.empty() ? std::nullopt : std::optional<std::string>(host));
}

void AdvertStartView::show(const Json& launchOptions) {
  launchOptions_ = launchOptions;
  loadImgView->setImage(
      ConfigService::sharedInstance().getCurrentBundleFileImage(startImageName(DeviceResolution::currentResolution())));
  ui::Rect screen = ui::Screen::mainBounds();
  setFrame(ui::Rect(0, 0, screen.width(), screen.height()));
  auto* delegate = ui::Application::sharedApplication().delegate();
  if (auto window = delegate ? delegate->window() : nullptr)
    window->addSubview(sharedAs<ui::View>());
  else
    foundation::log::error("AdvertStartView: the application has no window to show the start-up view on");
  // Starting before the observer is added loses nothing: a network report that arrives while this
  // chain runs would be turned away by isRunning_ anyway.
  loadSysconfig();
  std::weak_ptr<AdvertStartView> weak = sharedAs<AdvertStartView>();
  // The weak capture keeps the notification centre from holding the view alive. Passing this as
  // the owner lets dismiss() remove the observer by the same pointer.
  netObserver_ = foundation::NotificationCenter::defaultCenter().addObserver(
      NetStatusMonitor::kNetStatusChangeNotification,
      [weak](const foundation::Notification& n) {
        if (auto self = weak.lock()) self->netStatusChange(n);
      },
      this);
}

void AdvertStartView::netStatusChange(const foundation::Notification& notification) {
  // The status may come as a number or as text; anything else becomes -1 rather than being read as
  // a type it does not have.
  int64_t status = notification.object.is_number() ? notification.object.get<int64_t>()
                   : notification.object.is_string()
                       ? foundation::integerValue(notification.object.get_ref<const std::string&>())
                       : -1;
  if (status == net::Reachability::ReachableViaWWAN || status == net::Reachability::ReachableViaWiFi) loadSysconfig();
}

// ---- the sequence ----

void AdvertStartView::loadSysconfig() {
  // From here until advertLoaded() or stepFailed() the flag stays set. A new early return in a
  // handler must reach one of them, or no later retry or network report could start the chain
  // again.
  if (isRunning_ || dismissed_) return;
  isRunning_ = true;
  // A network report can get here while a retry is still pending; left alone, that timer could
  // start the chain a second time.
  cancelRetry();
  // The reply keeps the view alive until it has been handled.
  auto self = sharedAs<AdvertStartView>();
  netService_->requestWithInfo(
      nullptr, kSysconfigAction, "POST", [self](const ResponseModel& response) { self->sysconfigLoaded(response); },
      [self](const std::string& error) {
        if (self->dismissed_) return;
        foundation::log::error("----访问失败：" + error + "----");
        self->stepFailed();
      });
}

void AdvertStartView::sysconfigLoaded(const ResponseModel& response) {
  // A sequence that a network report started after the advert reply may still answer after the
  // dismissal: start-up is over by then, and its steps (the HUD flag above all) must not run again.
  if (dismissed_) return;
  // An answer with an error code is treated like a failed transport: the whole chain is tried
  // again later.
  if (response.code() != 0) {
    foundation::log::error(std::string("----访问失败：") + response.message().value_or("(null)") + "----");
    stepFailed();
    return;
  }
  const Json& data = response.data();
  if (!data.is_object()) {
    foundation::log::info("----系统配置没有数据----");
    stepFailed();
    return;
  }
  // A configuration without one of its service hosts cannot be applied: requests to that host
  // would go to a relative address. It counts as a failed step.
  const Json* servers = data.contains("servers") && data["servers"].is_object() ? &data["servers"] : nullptr;
  std::string missing;
  // Collects all the missing names before failing, so one log line shows the full gap, such as
  // "fun, pai". An absent servers object reports all six.
  for (const char* key : kServerKeys)
    if (!servers || !servers->contains(key) || !(*servers)[key].is_string() || (*servers)[key].get<std::string>().empty())
      missing += missing.empty() ? key : std::string(", ") + key;
  if (!missing.empty()) {
    foundation::log::error("----访问失败：系统配置缺少服务地址 " + missing + "----");
    stepFailed();
    return;
  }

  auto& config = ConfigService::sharedInstance();
  // Dereferences servers without a test, so it may be used only below the check above, which has
  // returned if the object or one of its entries was absent.
  auto server = [&](const char* key) { return (*servers)[key].get<std::string>(); };
  DataCenter dataCenter(config.getEncryptKey().value_or(""), config.getGameKey().value_or(""), server("user"),
                        server("mob"), server("fun"), server("bbs"), server("pai"), server("microlive"));

  namespace paths = foundation::paths;
  const std::string cache = paths::join(paths::caches(), "cache");
  paths::createDirectories(cache);
  paths::createDirectories(paths::join(cache, "imageDirectory"));
  paths::createDirectories(paths::join(cache, "videoDirectory"));
  paths::createDirectories(paths::join(paths::caches(), "menu"));

  // Starts the next step of the chain. What follows here is not waited for and cannot fail the
  // step: without a log server, start-up still goes on.
  loadMenuList();

  // The conditional makes a temporary, and binding it to a const reference keeps it alive to the
  // end of the function.
  const Json& logServer = data.contains("logServer") ? data["logServer"] : Json();
  if (logServer.is_object() && logServer.contains("server_ip") && logServer["server_ip"].is_string()) {
    StatisticsService::sharedInstance().connection(logServer["server_ip"].get<std::string>(),
                                                   clampToInt32(foundation::jsonInt(logServer, "server_port")),
                                                   config.getStatisticsKey().value_or(""));
  } else {
    foundation::log::error("AdvertStartView: the system configuration names no log server; usage records stay queued");
  }

  foundation::log::info(std::string("----请求响应：") + dataCenter.description() + "-----");

  auto& defaults = foundation::UserDefaults::standard();
  // Both times are stored while handling the same reply, so the pair describes one moment and
  // their difference shows how far the device clock is from the server's. Storing them at
  // different moments would add the time between to that difference.
  defaults.setInteger("localNowTime", deviceSeconds());
  defaults.setInteger("serverNowTime", foundation::jsonInt(data, "nowTime"));
  defaults.synchronize();

  // Needs both a signed-in user and a fetcher that has been set; calling an empty std::function
  // would throw.
  if (UserService::sharedInstance().isLogin() && ftpAccountFetcher()) ftpAccountFetcher()();
}

void AdvertStartView::loadMenuList() {
  std::weak_ptr<AdvertStartView> weak = sharedAs<AdvertStartView>();
  netService_->modelArrayRequestWithInfo(
      nullptr, kMenusAction, "POST", modelClass<MenuModel>(),
      [weak](const ResponseModel& response) {
        auto self = weak.lock();
        // The view may be gone or dismissed by the time the menus arrive; then they are dropped
        // and no advert is asked for.
        if (!self || self->dismissed_) return;
        if (response.code() != 0) {
          foundation::log::error(std::string("----菜单请求失败：") + response.message().value_or("(null)") + "----");
          self->stepFailed();
          return;
        }
        // The menus are handed over before the advert is requested, so they are in place when
        // advertLoaded() posts configMenuNotification. Without an application delegate they are
        // dropped, but the chain goes on.
        if (auto* app = AppDelegate::current()) app->setMenuArr(response.models<MenuModel>());
        self->getAdvert();
      },
      [weak](const std::string& error) {
        auto self = weak.lock();
        if (!self || self->dismissed_) return;
        foundation::log::error("----菜单请求失败：" + error + "----");
        self->stepFailed();
      });
}

void AdvertStartView::getAdvert() {
  // The advert slot depends on both the edition and the screen class; see spaceid().
  Json params = {{"spaceid", spaceid(ConfigService::sharedInstance().getAppType(), DeviceResolution::currentResolution())}};
  std::weak_ptr<AdvertStartView> weak = sharedAs<AdvertStartView>();
  MobService::sharedInstance().requestWithInfo(
      params, kAdvertAction, "POST",
      [weak](const ResponseModel& response) {
        if (auto self = weak.lock(); self && !self->dismissed_) self->advertLoaded(response);
      },
      [weak](const std::string& error) {
        auto self = weak.lock();
        if (!self || self->dismissed_) return;
        foundation::log::error("----广告请求失败：" + error + "----");
        self->stepFailed();
      });
}

// Ends the chain in one of three ways: an error code, a reply without a usable advert, or an
// advert with button and countdown. All three schedule the dismissal, clear the can-show flag and
// post configMenuNotification, so a new branch has to do the same.
void AdvertStartView::advertLoaded(const ResponseModel& response) {
  isRunning_ = false;
  failures_ = 0;
  // From now on scheduleRetry() refuses, because a dismissal is about to be set. A later chain
  // started by a network report may still fail, but it sets no retry.
  showing_ = true;
  auto& center = foundation::NotificationCenter::defaultCenter();
  if (response.code() != 0) {
    // An error code is not retried here, unlike a failed request: the start image stays for
    // kErrorShowtime and start-up then goes on without an advert.
    scheduleDismissal(kErrorShowtime);
    setCanShowOtherWindow(false);
    center.post(kConfigMenuNotification);
    return;
  }
  const Json& data = response.data();
  int64_t showtime = data.is_object() ? foundation::jsonInt(data, "showtime") : 0;
  // Zero, negative and absent times all take the default; a showtime of 5 is used as 5.
  int32_t t = showtime < 1 ? kDefaultShowtime : clampToInt32(showtime);

  const Json* advert = nullptr;
  const Json* setting = nullptr;
  // Only the first advert and its first setting are used. Both pointers refer into the response,
  // so they hold no longer than this call.
  if (data.is_object() && data.contains("lists") && data["lists"].is_array() && !data["lists"].empty()) {
    const Json& first = data["lists"][0];
    if (first.is_object() && first.contains("setting") && first["setting"].is_array() && !first["setting"].empty()) {
      advert = &first;
      setting = &first["setting"][0];
    }
  }
  if (!advert) {
    scheduleDismissal(t);
    // Cleared before the post, so that a listener reading the flag finds it already false.
    setCanShowOtherWindow(false);
    center.post(kConfigMenuNotification);
    return;
  }

  // The button comes first because addTimer() fires at once and writes the title onto it; the
  // other way round, a new button would stay blank for the first second.
  creatButton();
  // One more than the time shown, since the immediate first tick takes one off. With t = 5 the
  // button starts at 5 and reaches 0 after five seconds, together with the dismissal timer.
  addTimer(t + 1);
  std::string imageurl = setting->is_object() ? foundation::jsonString(*setting, "imageurl") : "";
  // Without an address no advert image is loaded, and the countdown and the usage records go on
  // all the same.
  if (!imageurl.empty()) adverImgView->setImageWithUrl(imageurl, nullptr);
  scheduleDismissal(t);
  setCanShowOtherWindow(false);
  center.post(kConfigMenuNotification);

  // An absent id or name is passed on as a null value.
  const Json adid = advert->contains("id") ? (*advert)["id"] : Json();
  const Json adName = advert->contains("name") ? (*advert)["name"] : Json();
  auto& statistics = StatisticsService::sharedInstance();
  auto& defaults = foundation::UserDefaults::standard();
  const std::string key = firstStartKey(bundleVersion());
  const std::string statisticsKey = ConfigService::sharedInstance().getStatisticsKey().value_or("");
  // Sent once per app version. The mark is written right after the report, so a second advert
  // reply in the same run does not repeat it.
  if (!defaults.boolForKey(key)) {
    statistics.actionFirstStart(
        "AdvertStartView", foundation::Bundle::main().infoString("CFBundleDisplayName").value_or(""), adid,
        kAdvertPid, deviceSeconds());
    defaults.setBool(key, true);
    defaults.synchronize();
    statistics.clientSession(statisticsKey);
  }
  // Unlike the first-start record, this goes out for each reply that carries a usable advert; the
  // two early returns above send neither.
  statistics.actionStart("AdvertStartView", kAdvertPageName, deviceSeconds(), adid, kAdvertPid, adName);
}

void AdvertStartView::stepFailed() {
  // Must be cleared, or loadSysconfig() would return at once when the retry fires.
  isRunning_ = false;
  scheduleRetry();
}

// ---- the view's own retry ----

void AdvertStartView::scheduleRetry() {
  if (dismissed_ || showing_) return;
  cancelRetry();
  // The count is raised after use, so the first failure waits kFirstRetryDelay and the next one
  // longer. advertLoaded() sets it back to 0.
  double delay = retryDelay(failures_++);
  std::weak_ptr<AdvertStartView> weak = sharedAs<AdvertStartView>();
  retryTimer_ = foundation::RunLoop::main().performAfter(delay, [weak] {
    if (auto self = weak.lock()) self->retryFired();
  });
}

void AdvertStartView::cancelRetry() {
  if (retryTimer_) retryTimer_->invalidate();
  retryTimer_.reset();
}

void AdvertStartView::retryFired() {
  // This timer has already fired, so its handle is dropped before loadSysconfig() calls
  // cancelRetry().
  retryTimer_.reset();
  int status = net::Reachability::shared().status();
  // Without a network the next report of mobile data or Wi-Fi starts the sequence.
  if (status == net::Reachability::ReachableViaWWAN || status == net::Reachability::ReachableViaWiFi) loadSysconfig();
}

// ---- skip button and countdown ----

void AdvertStartView::creatButton() {
  // A second advert reply (a network report restarted the sequence) replaces the button.
  if (button) button->removeFromSuperview();
  ui::Rect screen = ui::Screen::mainBounds();
  // The 76 is the width of 70 plus a margin of 6: on a 375-wide screen the button runs from 299 to
  // 369.
  button = std::make_shared<ui::Button>(ui::Rect(screen.width() - 76, 20, 70, 28));
  button->layer().cornerRadius = 10;
  button->setClipsToBounds(true);
  button->setBackgroundColor(ui::Color::rgb255(68, 2, 15, 1));
  button->titleLabel().setFont(ui::Font::systemFont(13));
  button->addTarget(this, &AdvertStartView::dismiss, ui::ControlEventTouchUpInside);
  addSubview(button);
  bringSubviewToFront(button.get());
}

void AdvertStartView::addTimer(int32_t seconds) {
  // A second advert reply would otherwise leave two repeating timers taking seconds off the same
  // count.
  if (buttonTimer_) buttonTimer_->invalidate();
  downTime_ = seconds;
  std::weak_ptr<AdvertStartView> weak = sharedAs<AdvertStartView>();
  // The common modes keep the countdown going while the run loop is tracking touches, which a
  // timer in the default mode alone would not do.
  buttonTimer_ = foundation::RunLoop::main().scheduleTimer(
      1.0, true,
      [weak](foundation::Timer&) {
        if (auto self = weak.lock()) self->updateDownTime();
      },
      foundation::RunLoopMode::Common);
  buttonTimer_->fire();
}

void AdvertStartView::updateDownTime() {
  --downTime_;
  // Tested before the title is written, so the button shows 1 last and 0 is not displayed.
  if (downTime_ <= 0) {
    dismiss();
    return;
  }
  if (!button) return;
  button->layer().cornerRadius = 10;
  button->setClipsToBounds(true);
  button->setBackgroundColor(ui::Color::rgb255(68, 2, 15, 1));
  ui::AttributedString title(std::string("跳过 ") + std::to_string(downTime_));
  title.addColor(ui::Color::white(), 0, 3);
  // The first three characters, the two of the word and the space, are white and the number is
  // red: with 12 left, the red part starts at 3 and is 2 long.
  title.addColor(ui::Color::rgb255(255, 0, 0), 3, title.length() - 3);
  button->setAttributedTitle(title, ui::ControlStateNormal);
}

// ---- dismissal ----

void AdvertStartView::scheduleDismissal(int32_t seconds) {
  std::weak_ptr<AdvertStartView> weak = sharedAs<AdvertStartView>();
  dismissTimer_ = foundation::RunLoop::main().performAfter(seconds, [weak] {
    if (auto self = weak.lock()) self->dismiss();
  });
}

void AdvertStartView::dismiss() {
  // The button, the countdown and the dismissal timer can each arrive here, the last two at nearly
  // the same moment. Only the first call does the work, so the notification, the push handling and
  // the version check run once.
  if (dismissed_) return;
  dismissed_ = true;
  auto keep = sharedAs<AdvertStartView>();  // the window held the last reference
  if (buttonTimer_) buttonTimer_->invalidate();
  if (dismissTimer_) dismissTimer_->invalidate();
  cancelRetry();

  // Set before the notification below, so that listeners which check the flag may already open
  // their windows.
  setCanShowOtherWindow(true);
  removeFromSuperview();
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  netObserver_.reset();
  foundation::NotificationCenter::defaultCenter().post(kShowRssMenuNotification);
  handPushStart();
  startVersionCheck();
}

void AdvertStartView::handPushStart() {
  // A start without launch options returns here and leaves the badge as it is; other starts clear
  // it.
  if (launchOptions_.is_null()) return;
  auto& push = PushHandleService::sharedInstance();
  if (launchOptions_.is_object() && launchOptions_.contains(ui::kLaunchOptionsRemoteNotificationKey)) {
    push.handRemoteNotification(launchOptions_[ui::kLaunchOptionsRemoteNotificationKey]);
    push.clearAllBadge();
  }
  push.clearAllBadge();
}

// Called last in dismiss(), when the view is off the window and the can-show flag is true again.
void AdvertStartView::startVersionCheck() { VersionCheckService::sharedInstance().checkVersion(); }
