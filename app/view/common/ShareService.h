#pragma once

#include "lib/DataCenter/NotificationNames.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/LazyService.h"
#include "platform/ui/Image.h"

#include <cstdint>
#include <string>
#include <utility>

class ConfigService;
class LocationService;
class StatisticsService;

// The application's sharing service: prepares the sharing client's parameters for Sina Weibo, SMS
// and WeChat (chat and moments), starts the share, announces its result to every screen
// (`shareStatusSuccess` / `shareStatusError`, object the platform name) and reports the share to
// usage analytics when it starts.
class ShareService {
 public:
  static constexpr const char* kShareStatusSuccess = notifications::kShareStatusSuccess;
  static constexpr const char* kShareStatusError = notifications::kShareStatusError;
  static constexpr const char* kShareStatusCancel = notifications::kShareStatusCancel;

  static ShareService& sharedInstance();

  // The report dictionary of the next share (pageName, contentId, catId, …). It is used by the next
  // share only: a later share whose opener hands none over is reported without content fields, so
  // it never carries another page's content.
  void shareAndStatisticsData(const Json& dic);

  void shareWeibo(const std::string& title, const std::string& content, const std::string& url,
                  const ui::ImageRef& image);
  void shareWeixiSession(const std::string& title, const std::string& content, const std::string& url,
                         const ui::ImageRef& image);
  void shareWeixiTimeline(const std::string& title, const std::string& content, const std::string& url,
                          const ui::ImageRef& image);
  void shareSMS(const std::string& title, const std::string& content, const std::string& url);
  // Puts the link alone on the general pasteboard; not reported.
  void shareCopy(const std::string& title, const std::string& content, const std::string& url);
  void share(const std::string& title, const std::string& content, const std::string& url, const ui::ImageRef& image,
             int shareType);

  // The name the result notifications carry for a platform number; "" for an unknown one.
  static std::string platformName(int shareType);
  // What the person is told where the system has no program for the platform (a desktop has no
  // text messages and no WeChat or Weibo client), as a telephone number is said there; the share is
  // then announced as failed.
  static std::string noProgramText(int shareType);
  int32_t shareChannel() const { return shareChannel_; }
  const Json& statisticsData() const { return dic_; }

 private:
  friend class ScreenServices;
  // The configuration's edition holds the default share picture, a Weibo share carries the last
  // fix, and every share is a usage record.
  ShareService(foundation::LazyService<ConfigService> config, foundation::LazyService<LocationService> location,
               foundation::LazyService<StatisticsService> statistics)
      : config_(std::move(config)), location_(std::move(location)), statistics_(std::move(statistics)) {}
  void report(const std::string& title, const std::string& content, int shareType);

  foundation::LazyService<ConfigService> config_;
  foundation::LazyService<LocationService> location_;
  foundation::LazyService<StatisticsService> statistics_;
  Json dic_ = Json::object();
  int32_t shareChannel_ = 0;
};
