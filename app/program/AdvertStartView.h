#pragma once

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MenuModel;
class NetService;
class ResponseModel;

// The full-screen start-up view that covers the main screen at launch. While it is up it fetches
// the system configuration from the regional configuration host and applies it (DataCenter), loads
// the side-menu tree, asks for the start-up advert and shows it with a skip button and a countdown.
// Its dismissal, performed once, lets progress indicators show again, tells the news lists to check
// their subscriptions, routes a push that launched the application and starts the version check.
//
// A failed step leaves the view up with its start-up image. The next change of the network state
// to mobile data or Wi-Fi starts the sequence again from the configuration; besides, while the
// network is up, the view tries again by itself after a growing pause, so a start-up whose
// servers come back without any change of the network never stays stuck. A configuration that
// names no usable service host or server time, and a menu tree without an entry the main screen
// can show, are failed steps too: going on would leave an empty main screen or wrong clocks.
//
// Once the configuration and the menu tree are in, the advert is optional: when its request
// fails, or has not answered within kAdvertWait, the view goes as if no advert were due.
class AdvertStartView : public ui::View {
 public:
  static constexpr const char* kInterfaceFile = "AdvertStartView";
  static constexpr const char* kSysconfigAction = "api.php?os=iPhone";
  static constexpr const char* kMenusAction = "menus.php";
  static constexpr const char* kAdvertAction = "mob.php?m=mobile&c=showposter&a=newst";
  // The page id under which the advert's starts are reported.
  static constexpr const char* kAdvertPid = "mob.php?m=mobile&c=showposter&a=newst&_version=v2";
  static constexpr const char* kCanShowKey = "isCanShowOtherWindow";
  // An advert reply with a non-zero code goes after this many seconds; a showtime below 1 reads as
  // the default.
  static constexpr int32_t kErrorShowtime = 3;
  static constexpr int32_t kDefaultShowtime = 5;
  // The longest advert: a showtime beyond it (a server's mistake) would keep the user out of the
  // application, and the countdown's arithmetic must stay far from the integer's end.
  static constexpr int32_t kMaxShowtime = 30;
  // How long the start-up view waits for the advert reply once everything else is in; the
  // transport's own time-out would keep the user on the start-up image for a minute.
  static constexpr double kAdvertWait = 4;
  // Pauses between the view's own retries: doubling from the first, never longer than the last, so
  // that a station that comes back is found within a minute without hammering one that does not.
  static constexpr double kFirstRetryDelay = 2;
  static constexpr double kMaxRetryDelay = 60;

  // The start-up view of the interface file (awakened).
  static std::shared_ptr<AdvertStartView> loadFromNib();

  void awakeFromNib() override;
  // The entry point: start-up image, onto the application window, the configuration request, and
  // network changes observed. `launchOptions` is null on the welcome path.
  void show(const Json& launchOptions);
  void netStatusChange(const foundation::Notification& notification);
  void loadSysconfig();
  void loadMenuList();
  void getAdvert();
  void creatButton();
  void addTimer(int32_t seconds);
  void updateDownTime();
  // Removes the view and finishes start-up; later calls do nothing.
  void dismiss();
  void handPushStart();

  // The advert slot of an edition (1…7) on a screen class (1…4).
  static int32_t spaceid(int32_t appType, unsigned resolution);
  // The start-up image's name for a screen class.
  static std::string startImageName(unsigned resolution);
  // The pause before the view's own retry after `failures` failed sequences in a row (from 0).
  static double retryDelay(int failures);
  // Seconds an advert stays for the reply's `showtime`: the default below 1, at most kMaxShowtime.
  static int32_t showtimeSeconds(int64_t showtime);
  // What makes a system configuration's `data` unusable, for the log line; empty when it can be
  // applied (six http(s) service addresses with a host, and a plausible `nowTime`).
  static std::string configurationFault(const Json& data);
  // The log server's port from `logServer.server_port`; none outside 1 to 65535.
  static std::optional<uint16_t> logServerPort(const Json& logServer);
  // Whether the main screen can show at least one entry of the menu tree.
  static bool hasUsableMenu(const std::vector<std::shared_ptr<MenuModel>>& menus);
  // The user-defaults key of the first start of an application version.
  static std::string firstStartKey(const std::string& version);

  // Called once a configuration has been applied while a user is signed in: the upload service
  // fetches its FTP account there. Nothing is called until a service installs itself.
  static void setFtpAccountFetcher(std::function<void()> fetcher);

  // State, for the shell and tests.
  bool isRunning() const { return isRunning_; }
  bool isDismissed() const { return dismissed_; }
  // Failed sequences in a row since the last success.
  int failedSequences() const { return failures_; }
  int32_t downTime() const { return downTime_; }
  const Json& launchOptions() const { return launchOptions_; }
  NetService* netService() const { return netService_.get(); }
  bool isRetryScheduled() const { return retryTimer_ && retryTimer_->isValid(); }
  bool isWaitingForAdvert() const { return advertWaitTimer_ && advertWaitTimer_->isValid(); }

  std::shared_ptr<ui::ImageView> loadImgView;
  std::shared_ptr<ui::ImageView> adverImgView;
  std::shared_ptr<ui::Button> button;

 private:
  void sysconfigLoaded(const ResponseModel& response);
  void advertLoaded(const ResponseModel& response);
  // The advert failed or took too long: start-up ends as if no advert were due.
  void advertUnavailable(const std::string& reason);
  void cancelAdvertWait();
  // A step of the sequence failed: the view waits for the network, or for its own retry.
  void stepFailed();
  void scheduleDismissal(int32_t seconds);
  void scheduleRetry();
  void cancelRetry();
  void retryFired();
  void startVersionCheck();

  std::shared_ptr<NetService> netService_;
  bool isRunning_ = false;
  bool dismissed_ = false;
  bool showing_ = false;
  Json launchOptions_;
  foundation::TimerRef buttonTimer_;
  foundation::TimerRef dismissTimer_;
  foundation::TimerRef retryTimer_;
  foundation::TimerRef advertWaitTimer_;
  int failures_ = 0;
  int32_t downTime_ = 0;
  foundation::ObserverToken netObserver_;
};
