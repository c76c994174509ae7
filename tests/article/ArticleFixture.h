#pragma once

#include "request/RequestSupport.h"
#include "support/TempDir.h"
#include "support/UiSandbox.h"

#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/foundation/Paths.h"
#include "platform/html/PageFetch.h"
#include "platform/services/AnalyticsMirror.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"
#include "station/Station.h"
#include "view/common/PzNavigationController.h"
#include "view/content/NewsContentController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace article_test {

inline constexpr const char* kShowAction = "mob.php?m=mobile&c=index&a=show&_version=v2";
inline constexpr const char* kRelationAction = "mob.php?m=mobile&c=index&a=relation&_version=v2";
inline constexpr const char* kVoteShow = "mob.php?m=mobile&c=vote&a=show&_version=v2";
inline constexpr const char* kVoteResult = "mob.php?m=mobile&c=vote&a=result&_version=v2";
inline constexpr const char* kVotePost = "mob.php?m=mobile&c=vote&a=post&_version=v2";
// The sample article with audio, two styled pictures, a poll, an advert and comments.
inline constexpr const char* kCatid = "12";
inline constexpr const char* kFullId = "3400";
// The sample article with a video, unstyled pictures and a two-choice poll.
inline constexpr const char* kVideoId = "3401";

// The sample station (its data copied into a folder of the test's own, so a test may add
// articles) on a free port, virtual time, a 320-point screen and a window.
class ArticleWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    request_test::setUpRequestState();
    foundation::UserDefaults::standard().setBool("isInstall", true);
    device::Device::current().setScreenForTesting({320, 568, 2});
    std::filesystem::copy(TVSTATION_DATA_DIR, data.path(), std::filesystem::copy_options::recursive);
    station::Station::Options options;
    options.dataDir = data.path();
    station_ = std::make_unique<station::Station>(options);
    ASSERT_TRUE(station_->start(0));
    station_->setNowTime(static_cast<int64_t>(sb.clock.now()));
    MobService::sharedInstance().setHostName(station_->hostUrl("mob"));
    UserService::sharedInstance().setHostName(station_->hostUrl("user") + "v2/api/");
    sb.setHudAllowed(true);
    // The page side of the program: the article's page is read and laid out as it is there.
    ui::WebView::setPageFetch(html::pageFetch());
    std::filesystem::remove_all(NetService::getFilePath(""));
  }
  void TearDown() override {
    station_->stop();
    UserService::sharedInstance().removeUserInfo();
    foundation::UserDefaults::standard().removeObjectForKey("NetStatusKey");
    foundation::UserDefaults::standard().removeObjectForKey("isNotCanWWANLoadImage");
  }

  station::Station& station() { return *station_; }
  void settle() {
    ASSERT_TRUE(sb.loop.runUntil([&] { return MobService::sharedInstance().requestsInFlight() == 0; }, 10));
    sb.loop.drain();
    sb.window->layoutIfNeeded();
  }
  std::vector<station::Request> requests(const std::string& action) const {
    std::vector<station::Request> out;
    for (auto& r : station_->requestLog())
      if (r.action == action) out.push_back(r);
    return out;
  }
  std::vector<station::Request> pictureRequests() const {
    std::vector<station::Request> out;
    for (auto& r : station_->requestLog())
      if (r.action.rfind("pictures/", 0) == 0) out.push_back(r);
    return out;
  }
  static Json sentParams(const station::Request& r) {
    Json p = r.params;
    for (const char* common : {"client", "t", "v"}) p.erase(common);
    return p;
  }
  // An article page for the ids, shown in a navigation controller over a root screen.
  std::shared_ptr<NewsContentController> openArticle(const std::string& catid, const std::string& id) {
    auto page = std::make_shared<NewsContentController>();
    page->setCatid(catid);
    page->setContentid(id);
    if (!nav) {
      nav = std::make_shared<PzNavigationController>(std::make_shared<ui::ViewController>());
      sb.window->setRootViewController(nav);
    }
    nav->pushViewController(page, false);
    sb.loop.drain();
    settle();
    return page;
  }
  // Adds an article body to the station's sample data.
  void addArticle(const std::string& key, const Json& extra) {
    std::string text;
    foundation::paths::readFile(data.file("articles.json"), text);
    Json all = foundation::parseJson(text).value_or(Json::object());
    all[key] = extra;
    foundation::paths::writeFileAtomically(data.file("articles.json"), all.dump());
  }
  void signInAsSample() {
    bool done = false;
    UserService::sharedInstance().login(
        "jiangxiaoyu", "yu123456", "", [&](const ResponseModel&) { done = true; },
        [&](const std::string&) { done = true; });
    ASSERT_TRUE(sb.loop.runUntil([&] { return done; }, 10));
    ASSERT_TRUE(UserService::sharedInstance().isLogin());
  }

  testing_support::UiSandbox sb;
  testing_support::TempDir data;
  std::unique_ptr<station::Station> station_;
  std::shared_ptr<PzNavigationController> nav;
};

}  // namespace article_test
