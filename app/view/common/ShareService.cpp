/*
 * Builds the parameter object for one share, hands it to the share client, and turns the client's
 * answer into a notification and a message on screen. The four platform methods only pick a
 * platform number and meet in share(), which ends in report() for the usage records. Two things
 * outlive a call: dic_, which an opener must fill before the share it belongs to and which
 * report() empties, and shareChannel_, which report() sets. The client's answer arrives later and
 * works from copied values, so it touches neither.
 */
#include "view/common/ShareService.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/LocationService.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/Pasteboard.h"
#include "service/StatisticsService.h"
#include "view/common/AlertTool.h"
#include "view/common/ScreenServices.h"

#include <cmath>

namespace {

constexpr const char* kContext = "ShareService";

// What the client is handed for a picture: where it lives and how large it is.
Json describeImage(const ui::ImageRef& image) {
  // A missing picture becomes JSON null, not an empty object. A picture loaded from a file is
  // described by its path, and the name stands in only when the path is empty.
  if (!image) return nullptr;
  std::string where = !image->path().empty() ? image->path() : image->name();
  return Json{{"image", where}, {"width", image->size().width}, {"height", image->size().height}};
}

// A link text that is not an address is passed on as no address.
Json linkValue(const std::string& url) {
  // Parsing alone is not enough: a text that parses but has no scheme also gives JSON null, so the
  // client's "url" field is either a string with a scheme or null.
  auto parts = foundation::parseUrl(url);
  if (url.empty() || !parts || parts->scheme.empty()) return nullptr;
  return url;
}

}  // namespace

ShareService& ShareService::sharedInstance() { return ScreenServices::current().share(); }

// Anything but a JSON object is replaced by an empty one, so report() can look up its keys without
// checking the type. A second call before the share replaces the first dictionary whole; nothing
// is merged.
void ShareService::shareAndStatisticsData(const Json& dic) { dic_ = dic.is_object() ? dic : Json::object(); }

std::string ShareService::platformName(int shareType) {
  switch (shareType) {
    case services::ShareClient::SinaWeibo: return "sinaWeibo";
    case services::ShareClient::SMS: return "sms";
    case services::ShareClient::WechatSession: return "weixi";
    case services::ShareClient::WechatTimeline: return "weixiTimeline";
    default: return "";
  }
}

std::string ShareService::noProgramText(int shareType) {
  switch (shareType) {
    case services::ShareClient::SinaWeibo: return "本机没有新浪微博，无法分享到微博";
    case services::ShareClient::SMS: return "本机没有发送短信的程序，无法分享";
    case services::ShareClient::WechatSession: return "本机没有微信，无法分享给微信好友";
    case services::ShareClient::WechatTimeline: return "本机没有微信，无法分享到朋友圈";
    default: return "本机没有可以分享的程序";
  }
}

void ShareService::shareWeibo(const std::string& title, const std::string& content, const std::string& url,
                              const ui::ImageRef& image) {
  share(title, content, url, image, services::ShareClient::SinaWeibo);
}

void ShareService::shareWeixiSession(const std::string& title, const std::string& content, const std::string& url,
                                     const ui::ImageRef& image) {
  share(title, content, url, image, services::ShareClient::WechatSession);
}

void ShareService::shareWeixiTimeline(const std::string& title, const std::string& content, const std::string& url,
                                      const ui::ImageRef& image) {
  share(title, content, url, image, services::ShareClient::WechatTimeline);
}

void ShareService::shareSMS(const std::string& title, const std::string& content, const std::string& url) {
  // Text messages take no picture from the caller, so share() falls back to the default icon and
  // needs it to be found before it starts the client.
  share(title, content, url, nullptr, services::ShareClient::SMS);
}

void ShareService::shareCopy(const std::string&, const std::string&, const std::string& url) {
  ui::Pasteboard::generalPasteboard().setString(url);
  AlertTool::showSuccessHUD("拷贝链接成功");
}

// Runs in three steps: settle on a picture, build the parameters and start the client, then
// report. The client is started only with a picture in hand, either the caller's or the bundled
// icon.
void ShareService::share(const std::string& title, const std::string& content, const std::string& url,
                         const ui::ImageRef& given, int shareType) {
  ui::ImageRef image = given;
  if (!image) {
    // The current bundle may be null. The path is then nullopt and the image stays null, which
    // leads to the logged branch below.
    auto bundle = config_->getCurrentBundle();
    if (auto path = bundle ? bundle->pathForResource("share_icon_120", "png") : std::nullopt)
      image = ui::Image::withContentsOfFile(*path);
  }
  if (image) {
    Json params = Json::object();
    Json picture = describeImage(image);
    Json link = linkValue(url);
    // The switch adds a block for one platform; the general fields after it are set for every
    // number, including one the switch doesn't know.
    switch (shareType) {
      case services::ShareClient::SinaWeibo: {
        // The coordinate is read only in this case, so no other platform's parameters contain the
        // position.
        auto where = location_->getLocationCoordinate2D();
        params["sinaWeibo"] = {{"text", content},
                               {"title", title},
                               {"image", picture},
                               {"url", link},
                               {"latitude", where.latitude},
                               {"longitude", where.longitude},
                               {"objectID", nullptr},
                               {"type", "auto"}};
        break;
      }
      // This block has no link of its own; the address travels only in the general "url" field set
      // below.
      case services::ShareClient::SMS:
        params["sms"] = {{"text", content},        {"title", title},        {"images", picture},
                         {"attachments", nullptr}, {"recipients", nullptr}, {"type", "auto"}};
        break;
      // Chat and moments share the "wechat" key, and forPlatformSubType carries the platform
      // number that tells them apart. The same picture serves as thumbnail and as full image.
      case services::ShareClient::WechatSession:
      case services::ShareClient::WechatTimeline:
        params["wechat"] = {{"text", content},
                            {"title", title},
                            {"url", link},
                            {"thumbImage", picture},
                            {"image", picture},
                            {"musicFileURL", nullptr},
                            {"extInfo", nullptr},
                            {"fileData", nullptr},
                            {"emoticonData", nullptr},
                            {"type", "auto"},
                            {"forPlatformSubType", shareType}};
        break;
      default: break;
    }
    params["text"] = content;
    params["images"] = Json::array({picture});
    params["url"] = link;
    params["title"] = title;
    params["type"] = "auto";

    // Computed here and captured by value, because the answer can come after this call has
    // returned. The callback captures no this and calls only static functions, so it doesn't
    // depend on the service still existing.
    const std::string name = platformName(shareType);
    services::ShareClient::shared().share(
        shareType, std::move(params),
        [name, shareType, poster = foundation::RunLoop::main().poster()](services::ShareClient::State state,
                                                                         const std::string&) {
          // The client may answer from anywhere; the notifications and HUDs belong on
          // the main loop.
          poster.post([name, shareType, state] {
            auto& center = foundation::NotificationCenter::defaultCenter();
            using State = services::ShareClient::State;
            // Success, Fail and NoProgram are the states handled; for another state nothing is
            // posted or shown. In each handled case the notification goes out before the message,
            // so observers are called first.
            if (state == State::Success) {
              center.post(kShareStatusSuccess, name);
              AlertTool::showSuccessHUD("分享成功");
            } else if (state == State::Fail) {
              center.post(kShareStatusError, name);
              AlertTool::showErrorHUD("分享失败");
            } else if (state == State::NoProgram) {
              // Nothing was shared: the person is told why, in so many words, and not left
              // waiting for a program that never comes.
              foundation::log::info("no program of the system takes a share to " + name);
              // Observers get the same error notification as for a failure, with the platform name
              // as its object. Only the text shown to the person tells the two cases apart.
              center.post(kShareStatusError, name);
              AlertTool::showMessage(noProgramText(shareType));
            }
          });
        });
  } else {
    foundation::log::error("no picture and no default share icon; nothing is shared");
  }
  // Called as soon as the client has been started, without waiting for its answer, so the usage
  // record says nothing about whether the share succeeded.
  report(title, content, shareType);
}

void ShareService::report(const std::string& title, const std::string& content, int shareType) {
  auto& stats = *statistics_;
  // The fraction is dropped once and the value reused, so both records of a share carry the same
  // time.
  const int64_t now = static_cast<int64_t>(std::floor(foundation::now()));
  // This first record takes only the shared text; the fields from the opener's dictionary go into
  // the second one.
  stats.actionContentShare(kContext, "分享", now, content);
  // The usage records have their own channel numbers, separate from the client's platform numbers.
  // A Weibo share, for example, is sent as channel 1, and shareChannel() returns that value
  // afterwards.
  switch (shareType) {
    case services::ShareClient::SinaWeibo: shareChannel_ = 1; break;
    case services::ShareClient::WechatSession: shareChannel_ = 2; break;
    case services::ShareClient::SMS:
    case services::ShareClient::WechatTimeline: shareChannel_ = 3; break;
    default: break;
  }
  // A reference to dic_, not a copy: the reset at the end must stay behind actionShare, or the
  // record would be built from an empty object. Flags are read as integers and compared with zero,
  // so an isPush of 1 is reported as true and 0 as false.
  const Json& d = dic_;
  stats.actionShare(kContext, foundation::jsonString(d, "pageName"), now, foundation::jsonString(d, "contentId"), title,
                    foundation::jsonString(d, "catId"), foundation::jsonString(d, "contentType"),
                    foundation::jsonString(d, "switchType"), foundation::jsonInt(d, "isPush") != 0,
                    foundation::jsonInt(d, "viewTime"), foundation::jsonInt(d, "istop") != 0,
                    foundation::jsonString(d, "ppage"), foundation::jsonString(d, "fromlocal"),
                    foundation::jsonInt(d, "isFromInterest") != 0, foundation::jsonInt(d, "isRelation") != 0,
                    static_cast<int32_t>(foundation::jsonInt(d, "source")), shareChannel_);
  // The dictionary belongs to the share its opener started: a later share without one must not
  // be reported as this content.
  dic_ = Json::object();
}
