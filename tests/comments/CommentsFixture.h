/*
 * Runs comment and gallery tests against a sample station on the local machine. SetUp resets the
 * request state, starts the station and points the three shared services at it; TearDown stops it
 * and signs out. A test then opens a screen, lets it settle and reads the requests the station
 * recorded. The services outlive each test, so a session or host name set here stays until
 * something replaces it.
 */
#pragma once

#include "request/RequestSupport.h"
#include "support/StationScreenWorld.h"
#include "support/UiSandbox.h"

#include "lib/DataCenter/class/netService/LiveImageService.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/services/AnalyticsMirror.h"
#include "platform/ui/Screen.h"
#include "station/Station.h"
#include "view/common/PzNavigationController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace comments_test {

// Tests use these strings both to pick recorded requests out and to name the action whose answer
// they replace.
inline constexpr const char* kPageAction = "mob.php?m=mobile&c=norvicomment&a=init2&_version=v2";
inline constexpr const char* kPostAction = "mob.php?m=mobile&c=norvicomment&a=post&_version=v2";
inline constexpr const char* kShowAction = "mob.php?m=mobile&c=index&a=show&_version=v2";
inline constexpr const char* kAddFavouriteAction = "mob.php?m=mobile&c=member&a=addfavorite&_version=v2";
// The sample picture set of 12 pictures and its thread of 40 comments.
inline constexpr const char* kSetCatid = "12";
inline constexpr const char* kSetId = "3402";
// Joins the category and set ids above, so the three constants must change together.
inline constexpr const char* kSetThread = "content_12-3402-1";

// The sample station on a free port, virtual time and a window.
class CommentsWorld : public testing_support::StationScreenWorld {
 protected:
  void SetUp() override {
    request_test::setUpRequestState();
    foundation::UserDefaults::standard().setBool("isInstall", true);
    // Port 0 lets the system choose a free port, so the addresses below can be asked for only
    // after the start.
    ASSERT_TRUE(station.start(0));
    // Puts the station on the sandbox's virtual time instead of the wall clock.
    station.setNowTime(static_cast<int64_t>(sb.clock.now()));
    MobService::sharedInstance().setHostName(station.hostUrl("mob"));
    LiveImageService::sharedInstance().setHostName(station.hostUrl("microlive"));
    UserService::sharedInstance().setHostName(station.hostUrl("user") + "v2/api/");
    sb.setHudAllowed(true);
  }
  void TearDown() override {
    station.stop();
    UserService::sharedInstance().removeUserInfo();
  }

  // The user service is not in this list, which is why signInAsSample waits for its own answer.
  std::vector<const NetService*> settledServices() const override {
    return {&MobService::sharedInstance(), &LiveImageService::sharedInstance()};
  }
  // The parameters a screen sent, without the signed common ones the request layer adds.
  static Json sentParams(const station::Request& r) {
    // Works on a copy, leaving the recorded request whole.
    Json p = r.params;
    for (const char* common : {"client", "t", "v"}) p.erase(common);
    return p;
  }
  void signInAsSample() {
    // Success and failure both set the flag, so a refused login ends the wait too; isLogin then
    // tells them apart.
    bool done = false;
    UserService::sharedInstance().login(
        "jiangxiaoyu", "yu123456", "", [&](const ResponseModel&) { done = true; },
        [&](const std::string&) { done = true; });
    ASSERT_TRUE(sb.loop.runUntil([&] { return done; }, 10));
    ASSERT_TRUE(UserService::sharedInstance().isLogin());
  }
};

}  // namespace comments_test
