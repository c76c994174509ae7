/*
 * Runs the start-up screen: it requests the system configuration, then the menus, then an advert,
 * and covers the window until the advert's time is up or the wait for it is given up. Success in
 * each step starts the next. A failure in the first two goes through stepFailed to a delayed retry
 * from the configuration on, while a failed advert request just ends the screen. isRunning_ blocks
 * a second sequence while one is under way, showing_ marks that the advert step has been settled,
 * and dismissed_ is final. Timers and request callbacks hold the view weakly, so none of them
 * keeps it alive.
 */
#include "program/AdvertStartView.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/DataCenter.h"
#include "lib/DataCenter/DeviceResolution.h"
#include "lib/DataCenter/MenuModel.h"
#include "lib/DataCenter/NetStatusMonitor.h"
#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/PushHandleService.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/VersionCheckService.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/netService/NetService.h"
#include "lib/DataCenter/class/netService/RequestContext.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "program/AppDelegate.h"
#include "program/AppServices.h"
#include "program/MainViewController.h"
#include "service/StatisticsService.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "view/common/EditionImages.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

using notifications::kConfigMenuNotification;
using notifications::kShowRssMenuNotification;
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

// The fetch is the application object's: the composition root installs it with the services.
const std::function<void()>& ftpAccountFetcher() { return AppServices::current().ftpAccountFetcher(); }

int64_t deviceSeconds() { return static_cast<int64_t>(foundation::now()); }

// A service address the request layer can reach: http or https, with a host.
bool isServiceAddress(const Json& value) {
  // The type test has to come first, because get_ref throws on a value that is not a string. A
  // relative path such as "/api" fails for want of a scheme and host.
  if (!value.is_string()) return false;
  auto parts = foundation::parseUrl(value.get_ref<const std::string&>());
  return parts && (parts->scheme == "http" || parts->scheme == "https") && !parts->host.empty();
}

// `showtime` in whole seconds; a float far outside any sane showtime is cut before the conversion,
// which would otherwise be undefined.
int64_t showtimeOf(const Json& data) {
  auto it = data.find("showtime");
  if (it != data.end() && it->is_number_float()) {
    double v = it->get<double>();
    // Needed before the clamp: NaN compares false with both bounds, so std::clamp would hand it on
    // to the cast. The 0 returned here becomes the default time in showtimeSeconds. A finite 3.9
    // gives 3, and 1e300 gives 1000000000.
    if (!std::isfinite(v)) return 0;
    return static_cast<int64_t>(std::clamp(v, -1e9, 1e9));
  }
  return foundation::jsonInt(data, "showtime");
}

// `nowTime` in whole seconds; none when it is neither a whole number nor a numeric text. A float
// is read only inside the plausible range, where the conversion is exact enough and defined.
std::optional<int64_t> configuredServerTime(const Json& data) {
  // Only floats are held to the plausible range here. Integers and numeric texts come back as they
  // are, so a caller must still pass the result to NetService::isPlausibleServerTime, as
  // configurationFault does.
  auto it = data.find("nowTime");
  if (it == data.end()) return std::nullopt;
  if (it->is_number_integer()) return it->get<int64_t>();
  if (it->is_number_unsigned()) return std::nullopt;  // beyond int64: absurd
  if (it->is_number_float()) {
    double v = it->get<double>();
    if (!std::isfinite(v) || v < double(NetService::kEarliestServerTime) || v >= double(NetService::kLatestServerTime))
      return std::nullopt;
    return static_cast<int64_t>(v);
  }
  if (it->is_string()) {
    const std::string& text = it->get_ref<const std::string&>();
    // Eighteen digits are at most 999999999999999999, which fits in int64_t, so std::stoll below
    // cannot throw for overflow. The digit test also turns away signs, blanks and decimal points,
    // so "12.5" and "-3" give none.
    if (text.empty() || text.size() > 18 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    return std::stoll(text);
  }
  return std::nullopt;
}

// The flag lives in the user defaults under kCanShowKey. advertLoaded sets it to false while the
// advert screen stays up, and dismiss sets it back to true, so a new way of ending the screen has
// to go through dismiss.
void setCanShowOtherWindow(bool can) {
  auto& defaults = foundation::UserDefaults::standard();
  defaults.setBool(AdvertStartView::kCanShowKey, can);
  defaults.synchronize();
}

// The six service entries a configuration must name, in the order DataCenter takes them.
constexpr const char* kServerKeys[] = {"user", "mob", "fun", "bbs", "pai", "microlive"};

}  // namespace

// Finds the view through the builder registered under the same kInterfaceFile at the end of the
// file, so that registration must have run before this call.
std::shared_ptr<AdvertStartView> AdvertStartView::loadFromNib() {
  return ui::Nib::loadFirst<AdvertStartView>(kInterfaceFile);
}

// The function is kept in AppServices, not in the view. sysconfigLoaded calls it once a
// configuration has been applied and a user is logged in; an empty function is allowed and is
// skipped there.
void AdvertStartView::setFtpAccountFetcher(std::function<void()> fetcher) {
  AppServices::current().setFtpAccountFetcher(std::move(fetcher));
}

int32_t AdvertStartView::spaceid(int32_t appType, unsigned resolution) {
  // Editions 1…7; columns: screen class 1, screen classes 2 to 4.
  static constexpr int32_t kTable[7][2] = {{11, 12}, {11, 12}, {11, 12}, {16, 15}, {11, 12}, {11, 12}, {18, 19}};
  // The clamp keeps the row index inside the table: an appType of 0 reads row 0 and one of 9 reads
  // row 6. For example, appType 4 gives 16 with resolution 1 and 15 with resolution 3. A
  // resolution of 0 counts as class 1.
  int32_t edition = std::clamp<int32_t>(appType, 1, 7);
  return kTable[edition - 1][resolution <= 1 ? 0 : 1];
}

// Classes other than 2 and 3 take the first picture, class 4 included, although spaceid puts class
// 4 in the same column as 2 and 3.
std::string AdvertStartView::startImageName(unsigned resolution) {
  switch (resolution) {
    case 2: return "adver_bg_2";
    case 3: return "adver_bg_3";
    default: return "adver_bg_1";
  }
}

// Doubles the first delay once per earlier failure and stops at the cap, so a large failure count
// neither loops for long nor overflows. The final min trims the last doubling: with a first delay
// of 2 and a cap of 30, failures 0 to 4 would give 2, 4, 8, 16 and 30.
double AdvertStartView::retryDelay(int failures) {
  double delay = kFirstRetryDelay;
  for (int i = 0; i < failures && delay < kMaxRetryDelay; ++i) delay *= 2;
  return std::min(delay, kMaxRetryDelay);
}

int32_t AdvertStartView::showtimeSeconds(int64_t showtime) {
  if (showtime < 1) return kDefaultShowtime;
  // The minimum is taken in 64 bits before narrowing, so a huge showtime ends at kMaxShowtime
  // instead of wrapping to a small or negative number.
  return static_cast<int32_t>(std::min<int64_t>(showtime, kMaxShowtime));
}

// An empty result means the configuration can be applied. sysconfigLoaded relies on that: it then
// reads the six hosts as strings and dereferences the server time without testing again, so a
// check dropped here must be added there.
std::string AdvertStartView::configurationFault(const Json& data) {
  if (!data.is_object()) return "系统配置没有数据";
  auto serversIt = data.find("servers");
  const Json* servers = serversIt != data.end() && serversIt->is_object() ? &*serversIt : nullptr;
  std::string unusable;
  // Goes through all the keys instead of stopping at the first bad one, so the log names them
  // together, for example "user, bbs". With no servers object at all, the six are all listed.
  for (const char* key : kServerKeys) {
    if (servers && servers->contains(key) && isServiceAddress((*servers)[key])) continue;
    unusable += unusable.empty() ? key : std::string(", ") + key;
  }
  if (!unusable.empty()) return "系统配置缺少服务地址 " + unusable;
  auto time = configuredServerTime(data);
  if (!time || !NetService::isPlausibleServerTime(*time)) {
    auto it = data.find("nowTime");
    return "系统配置的服务器时间不可用 " + (it == data.end() ? std::string("(无)") : foundation::toCompactJson(*it));
  }
  return "";
}

std::optional<uint16_t> AdvertStartView::logServerPort(const Json& logServer) {
  // The const operator[] below must not be used with a missing key, hence the contains test first.
  if (!logServer.is_object() || !logServer.contains("server_port")) return std::nullopt;
  const Json& value = logServer["server_port"];
  // Starting at 0 lets a value of a type not handled below, such as null or a boolean, fall out at
  // the range check. The text "8080" and the float 8080.7 both give 8080, while 70000 gives none.
  // The 1e6 bound on floats keeps the cast defined.
  int64_t port = 0;
  if (value.is_number_integer())
    port = value.get<int64_t>();
  else if (value.is_string())
    port = foundation::integerValue(value.get_ref<const std::string&>());
  else if (value.is_number_float() && std::isfinite(value.get<double>()) && std::fabs(value.get<double>()) < 1e6)
    port = static_cast<int64_t>(value.get<double>());
  if (port < 1 || port > 65535) return std::nullopt;
  return static_cast<uint16_t>(port);
}

bool AdvertStartView::hasUsableMenu(const std::vector<std::shared_ptr<MenuModel>>& menus) {
  // The main screen's own rule: an entry is usable when it builds the page it names, whatever else
  // the reply holds.
  return std::any_of(menus.begin(), menus.end(), [](const std::shared_ptr<MenuModel>& menu) {
    // A null entry or one without a type counts as unusable. The name is tested first, so
    // rootScreenFor is asked only about entries that name a screen, and the search ends at the
    // first one that works. An empty list gives false.
    return menu && !MainViewController::rootScreenName(menu->type.value_or("")).empty() &&
           MainViewController::rootScreenFor(menu) != nullptr;
  });
}

// The version is part of the key, so each new version counts as a first start again: "2.1" gives
// "2.1_firstStart".
std::string AdvertStartView::firstStartKey(const std::string& version) { return version + "_firstStart"; }

// Prepares the request object that loadSysconfig uses, so it has to run before show. A missing
// host is logged and passed on as no host name; it does not stop the view from being set up.
void AdvertStartView::awakeFromNib() {
  isRunning_ = false;
  netService_ = std::make_shared<NetService>(RequestContext::inForce());
  std::string host = ConfigService::sharedInstance().value("kConfigHost").value_or("");
  if (host.empty())
    foundation::log::error("AdvertStartView: the edition names no configuration host (kConfigHost)");
  else
    host = DataCenter::withTrailingSlash(host);
  netService_->setHostName(host.empty() ? std::nullopt : std::optional<std::string>(host));
}

void AdvertStartView::show(const Json& launchOptions) {
  // Kept until the screen is dismissed, because handPushStart acts on the notification that
  // launched the application only then.
  launchOptions_ = launchOptions;
  loadImgView->setImage(
      EditionImages::getCurrentBundleFileImage(startImageName(DeviceResolution::currentResolution())));
  ui::Rect screen = ui::Screen::mainBounds();
  setFrame(ui::Rect(0, 0, screen.width(), screen.height()));
  auto* delegate = ui::Application::sharedApplication().delegate();
  if (auto window = delegate ? delegate->window() : nullptr)
    window->addSubview(sharedAs<ui::View>());
  else
    foundation::log::error("AdvertStartView: the application has no window to show the start-up view on");
  // The sequence starts without waiting for a network report. Reports that arrive while it is
  // running are dropped by the isRunning_ test in loadSysconfig.
  loadSysconfig();
  std::weak_ptr<AdvertStartView> weak = sharedAs<AdvertStartView>();
  // Registered with the view as owner and a returned handle as well; dismiss releases both, which
  // ends the reports.
  netObserver_ = foundation::NotificationCenter::defaultCenter().addObserver(
      NetStatusMonitor::kNetStatusChangeNotification,
      [weak](const foundation::Notification& n) {
        if (auto self = weak.lock()) self->netStatusChange(n);
      },
      this);
}

void AdvertStartView::netStatusChange(const foundation::Notification& notification) {
  // The status may come as a number or as numeric text; -1 stands for anything else. A usable
  // network starts the sequence at once instead of waiting for the retry delay to run out.
  int64_t status = notification.object.is_number() ? notification.object.get<int64_t>()
                   : notification.object.is_string()
                       ? foundation::integerValue(notification.object.get_ref<const std::string&>())
                       : -1;
  if (status == net::Reachability::ReachableViaWWAN || status == net::Reachability::ReachableViaWiFi) loadSysconfig();
}

// ---- the sequence ----

void AdvertStartView::loadSysconfig() {
  // Every way a sequence can end has to clear isRunning_, or neither a retry nor a network report
  // could start another one. It is set before the request goes out, so a reply delivered at once
  // still clears it afterwards.
  if (isRunning_ || dismissed_) return;
  isRunning_ = true;
  // A network report can get here while a retry is pending; left alone, that timer would fire
  // later for a failure already being dealt with.
  cancelRetry();
  // Held weakly: the view holds the request (through its transport), and a view that has gone with
  // its screens ends it instead of being kept alive by it past its application object.
  std::weak_ptr<AdvertStartView> weak = sharedAs<AdvertStartView>();
  netService_->requestWithInfo(
      nullptr, kSysconfigAction, "POST",
      [weak](const ResponseModel& response) {
        if (auto self = weak.lock()) self->sysconfigLoaded(response);
      },
      [weak](const std::string& error) {
        auto self = weak.lock();
        if (!self || self->dismissed_) return;
        foundation::log::error("----访问失败：" + error + "----");
        self->stepFailed();
      });
}

void AdvertStartView::sysconfigLoaded(const ResponseModel& response) {
  // A sequence that a network report started after the advert reply may still answer after the
  // dismissal: start-up is over by then, and its steps (the HUD flag above all) must not run again.
  if (dismissed_) return;
  // A reply can arrive and still carry a refusal. A non-zero code is treated like a failed request
  // and leads to a retry.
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
  // A configuration without its service hosts cannot be applied (requests would go to relative
  // or foreign addresses), nor one without a usable server time (every request would be signed
  // with a wrong time). Either counts as a failed step.
  if (std::string fault = configurationFault(data); !fault.empty()) {
    foundation::log::error("----访问失败：" + fault + "----");
    stepFailed();
    return;
  }
  const Json& servers = data["servers"];

  auto& config = ConfigService::sharedInstance();
  auto server = [&](const char* key) { return servers[key].get<std::string>(); };
  // Eight of these arguments are strings, so the compiler would not notice two of them swapped.
  // The hosts must stay in the order of kServerKeys.
  DataCenter dataCenter(AppServices::current(), config.getEncryptKey().value_or(""), config.getGameKey().value_or(""),
                        server("user"), server("mob"), server("fun"), server("bbs"), server("pai"),
                        server("microlive"));

  namespace paths = foundation::paths;
  // The image and video directories sit inside "cache", while "menu" is created beside it,
  // directly under the caches directory.
  const std::string cache = paths::join(paths::caches(), "cache");
  paths::createDirectories(cache);
  paths::createDirectories(paths::join(cache, "imageDirectory"));
  paths::createDirectories(paths::join(cache, "videoDirectory"));
  paths::createDirectories(paths::join(paths::caches(), "menu"));

  loadMenuList();

  // The conditional yields a temporary, either a copy of the entry or a null value, and binding it
  // to a const reference keeps it alive to the end of the method.
  const Json& logServer = data.contains("logServer") ? data["logServer"] : Json();
  const auto port = logServerPort(logServer);
  // An unusable log server is only logged. It does not fail the step, so the menu request started
  // above carries on and start-up is not held back.
  if (!logServer.is_object() || !logServer.contains("server_ip") || !logServer["server_ip"].is_string()) {
    foundation::log::error("AdvertStartView: the system configuration names no log server; usage records stay queued");
  } else if (!port) {
    foundation::log::error("AdvertStartView: the log server's port " +
                           (logServer.contains("server_port") ? foundation::toCompactJson(logServer["server_port"])
                                                              : std::string("(none)")) +
                           " is not a port (1 to 65535); usage records stay queued");
  } else {
    StatisticsService::sharedInstance().connection(logServer["server_ip"].get<std::string>(), *port,
                                                   config.getStatisticsKey().value_or(""));
  }

  foundation::log::info(std::string("----请求响应：") + dataCenter.description() + "-----");

  auto& defaults = foundation::UserDefaults::standard();
  // The device's and the server's time are stored together, so their difference tells how far the
  // clocks are apart: 1000 beside 1030 means the server is 30 seconds ahead.
  defaults.setInteger("localNowTime", deviceSeconds());
  defaults.setInteger("serverNowTime", *configuredServerTime(data));  // plausible, checked above
  defaults.synchronize();

  // The fetcher is tested as well as the login, because calling an empty std::function throws.
  if (UserService::sharedInstance().isLogin() && ftpAccountFetcher()) ftpAccountFetcher()();
}

void AdvertStartView::loadMenuList() {
  std::weak_ptr<AdvertStartView> weak = sharedAs<AdvertStartView>();
  netService_->modelArrayRequestWithInfo(
      nullptr, kMenusAction, "POST", modelClass<MenuModel>(),
      [weak](const ResponseModel& response) {
        auto self = weak.lock();
        if (!self || self->dismissed_) return;
        if (response.code() != 0) {
          foundation::log::error(std::string("----菜单请求失败：") + response.message().value_or("(null)") + "----");
          // A menu failure repeats the whole sequence, since the retry starts at loadSysconfig and
          // not here. The configuration is then fetched and applied again.
          self->stepFailed();
          return;
        }
        auto menus = response.models<MenuModel>();
        // Without an entry the main screen can show, dismissing would leave a blank screen with no
        // side menu and no way on.
        if (!hasUsableMenu(menus)) {
          foundation::log::error("----菜单请求失败：菜单中没有可显示的栏目----");
          self->stepFailed();
          return;
        }
        // The menus are handed over before the advert is requested, so they are in place when
        // kConfigMenuNotification tells the main screen to build itself. The list is moved from,
        // so it must not be read after this.
        if (auto* app = AppDelegate::current()) app->setMenuArr(std::move(menus));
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
  Json params = {
      {"spaceid", spaceid(ConfigService::sharedInstance().getAppType(), DeviceResolution::currentResolution())}};
  std::weak_ptr<AdvertStartView> weak = sharedAs<AdvertStartView>();
  // The configuration and the menu tree are in: the advert may not hold start-up up for longer.
  // (A sequence restarted after an advert reply already has its dismissal scheduled.)
  if (!showing_) {
    cancelAdvertWait();
    // When the wait runs out, advertUnavailable dismisses the view. A reply that comes in later
    // finds dismissed_ set and is ignored.
    advertWaitTimer_ = foundation::RunLoop::main().performAfter(kAdvertWait, [weak] {
      auto self = weak.lock();
      if (self && !self->dismissed_ && !self->showing_) self->advertUnavailable("no reply within the advert wait");
    });
  }
  MobService::sharedInstance().requestWithInfo(
      params, kAdvertAction, "POST",
      [weak](const ResponseModel& response) {
        if (auto self = weak.lock(); self && !self->dismissed_) self->advertLoaded(response);
      },
      [weak](const std::string& error) {
        auto self = weak.lock();
        if (!self || self->dismissed_) return;
        if (self->showing_) {
          self->isRunning_ = false;  // the earlier advert reply's dismissal stands
          return;
        }
        self->advertUnavailable(error);
      });
}

void AdvertStartView::advertUnavailable(const std::string& reason) {
  // Reached from a failed request and from the expired wait. There is no retry: the configuration
  // and menus are already in, which is all the main screen needs.
  foundation::log::error("----广告请求失败：" + reason + "----");
  cancelAdvertWait();
  isRunning_ = false;
  failures_ = 0;
  // Set before the notification goes out, so a step that fails from here on cannot schedule a
  // retry. dismiss comes after the post because it announces the RSS menu, which follows the main
  // screen's own set-up.
  showing_ = true;
  // The main screen builds its shell under the view, which then goes at once.
  foundation::NotificationCenter::defaultCenter().post(kConfigMenuNotification);
  dismiss();
}

void AdvertStartView::cancelAdvertWait() {
  if (advertWaitTimer_) advertWaitTimer_->invalidate();
  advertWaitTimer_.reset();
}

void AdvertStartView::advertLoaded(const ResponseModel& response) {
  cancelAdvertWait();
  isRunning_ = false;
  failures_ = 0;
  showing_ = true;
  auto& center = foundation::NotificationCenter::defaultCenter();
  // A refusal still counts as an answer: the start-up image stays for kErrorShowtime and the main
  // screen is built beneath it. On each path the dismissal is scheduled before the notification is
  // posted, so the end of the screen is fixed before listeners run.
  if (response.code() != 0) {
    scheduleDismissal(kErrorShowtime);
    setCanShowOtherWindow(false);
    center.post(kConfigMenuNotification);
    return;
  }
  const Json& data = response.data();
  // Data that is not an object gives 0, which showtimeSeconds turns into the default time.
  int64_t showtime = data.is_object() ? showtimeOf(data) : 0;
  int32_t t = showtimeSeconds(showtime);

  const Json* advert = nullptr;
  const Json* setting = nullptr;
  // An advert counts only if lists[0] holds a non-empty setting array; further lists and settings
  // are ignored. Both pointers lead into the reply's data and must not be kept beyond this method.
  if (data.is_object() && data.contains("lists") && data["lists"].is_array() && !data["lists"].empty()) {
    const Json& first = data["lists"][0];
    if (first.is_object() && first.contains("setting") && first["setting"].is_array() && !first["setting"].empty()) {
      advert = &first;
      setting = &first["setting"][0];
    }
  }
  if (!advert) {
    scheduleDismissal(t);
    setCanShowOtherWindow(false);
    center.post(kConfigMenuNotification);
    return;
  }

  creatButton();
  // One more than the time to show, because addTimer fires at once and updateDownTime subtracts
  // before it draws. With t at 5 the button reads 5 straight away, 1 after four seconds, and the
  // screen closes at five. The button has to exist first, or that first title would be lost.
  addTimer(t + 1);
  std::string imageurl = setting->is_object() ? foundation::jsonString(*setting, "imageurl") : "";
  // Without an image address the start-up picture stays in view, but the button and the countdown
  // run all the same.
  if (!imageurl.empty()) adverImgView->setImageWithUrl(imageurl, nullptr);
  scheduleDismissal(t);
  setCanShowOtherWindow(false);
  center.post(kConfigMenuNotification);

  const Json adid = advert->contains("id") ? (*advert)["id"] : Json();
  const Json adName = advert->contains("name") ? (*advert)["name"] : Json();
  auto& statistics = StatisticsService::sharedInstance();
  auto& defaults = foundation::UserDefaults::standard();
  const std::string key = firstStartKey(foundation::Bundle::main().shortVersion());
  const std::string statisticsKey = ConfigService::sharedInstance().getStatisticsKey().value_or("");
  // Only a reply with an advert gets this far, so the first start of a version is reported with
  // its first advert, not with its first launch. The key is stored afterwards so that later starts
  // send only the ordinary start record below.
  if (!defaults.boolForKey(key)) {
    statistics.actionFirstStart("AdvertStartView",
                                foundation::Bundle::main().infoString("CFBundleDisplayName").value_or(""), adid,
                                kAdvertPid, deviceSeconds());
    defaults.setBool(key, true);
    defaults.synchronize();
    statistics.clientSession(statisticsKey);
  }
  statistics.actionStart("AdvertStartView", kAdvertPageName, deviceSeconds(), adid, kAdvertPid, adName);
}

void AdvertStartView::stepFailed() {
  // Cleared before the retry is planned, since loadSysconfig would otherwise refuse to run when
  // the timer fires.
  isRunning_ = false;
  scheduleRetry();
}

// ---- the view's own retry ----

void AdvertStartView::scheduleRetry() {
  // Once the advert step is settled the dismissal is already on its way, so a restarted sequence
  // that fails is simply dropped.
  if (dismissed_ || showing_) return;
  cancelRetry();
  // The count is raised after use, so the first failure waits retryDelay(0), the shortest delay.
  // It goes back to 0 when the advert step is settled.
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
  // The timer has just fired, so only the reference is dropped. If there is no network, no new
  // timer is set.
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
  // The left edge is 76 from the right and the width is 70, leaving a margin of 6: on a screen 320
  // wide the button spans 244 to 314.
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
  // A repeating timer left over from an earlier advert reply would count the same downTime_ down a
  // second time each second.
  if (buttonTimer_) buttonTimer_->invalidate();
  downTime_ = seconds;
  std::weak_ptr<AdvertStartView> weak = sharedAs<AdvertStartView>();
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
  // Tested before the button, so the countdown closes the screen even when there is no button to
  // draw on.
  if (downTime_ <= 0) {
    dismiss();
    return;
  }
  if (!button) return;
  button->layer().cornerRadius = 10;
  button->setClipsToBounds(true);
  button->setBackgroundColor(ui::Color::rgb255(68, 2, 15, 1));
  ui::AttributedString title(std::string("跳过 ") + std::to_string(downTime_));
  // The offsets count characters, not bytes: two Chinese characters and a blank make 3, shown in
  // white. The rest is the number in red, so at 12 the length is 5 and the red range covers 2. A
  // changed caption needs changed offsets.
  title.addColor(ui::Color::white(), 0, 3);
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
  // The button, the countdown and the dismissal timer can all end the screen, the last two at
  // nearly the same moment. Only the first call gets past this test, so the launch notification
  // and the version check are handled once.
  if (dismissed_) return;
  dismissed_ = true;
  auto keep = sharedAs<AdvertStartView>();  // the window held the last reference
  if (buttonTimer_) buttonTimer_->invalidate();
  if (dismissTimer_) dismissTimer_->invalidate();
  cancelRetry();
  cancelAdvertWait();

  setCanShowOtherWindow(true);
  // The view leaves the window before kShowRssMenuNotification is posted, so listeners find the
  // main screen uncovered. The launch notification and the version check come last, when the flag
  // already allows other windows.
  removeFromSuperview();
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  netObserver_.reset();
  foundation::NotificationCenter::defaultCenter().post(kShowRssMenuNotification);
  handPushStart();
  startVersionCheck();
}

void AdvertStartView::handPushStart() {
  // Without launch options the badges are left alone. With them the badges are cleared, whether or
  // not a remote notification was behind the launch.
  if (launchOptions_.is_null()) return;
  auto& push = PushHandleService::sharedInstance();
  if (launchOptions_.is_object() && launchOptions_.contains(ui::kLaunchOptionsRemoteNotificationKey)) {
    push.handRemoteNotification(launchOptions_[ui::kLaunchOptionsRemoteNotificationKey]);
    push.clearAllBadge();
  }
  push.clearAllBadge();
}

void AdvertStartView::startVersionCheck() { VersionCheckService::sharedInstance().checkVersion(); }

// Ties the interface name to buildAdvertStartView, so loadFromNib gets a view built in code, with
// both image views already in place for show and advertLoaded.
TVAPP_INTERFACE_REGISTRATIONS(AdvertStartView) {
  ui::Nib::registerBuilder(AdvertStartView::kInterfaceFile, buildAdvertStartView);
}
