/*
 * Gives the news tests a running station and points the mob service at it, so what a screen
 * requests is answered locally. A derived fixture runs this SetUp before its own steps, because it
 * resets the shared services and store that those steps fill. The action strings serve both to
 * register replies and to look up requests sent.
 */
#pragma once

#include "request/RequestSupport.h"
#include "support/StationScreenWorld.h"
#include "support/UiSandbox.h"

#include "lib/DataCenter/MenuRssStore.h"
#include "lib/DataCenter/MenuService.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/services/AnalyticsMirror.h"
#include "platform/store/ObjectStore.h"
#include "station/Station.h"
#include "view/common/PzNavigationController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace news_test {

inline constexpr const char* kListsAction = "mob.php?m=mobile&c=index&a=lists&_version=v2";
inline constexpr const char* kCategoryAction = "mob.php?m=mobile&c=index&a=category";
inline constexpr const char* kInterestAction = "mob.php?m=mobile&c=index&a=interest";

// The sample station on a free port, virtual time, a window, an empty subscription store of its
// own and no catalogue.
class NewsWorld : public testing_support::StationScreenWorld {
 protected:
  void SetUp() override {
    request_test::setUpRequestState();
    // Must precede opening the store, or rows saved by an earlier test would still be there.
    foundation::paths::removePath(foundation::paths::join(foundation::paths::applicationSupport(), kStoreFile));
    ASSERT_TRUE(store::ObjectStore::setupDefaultStore(kStoreFile, {MenuRssStore::entity()}));
    MenuService::sharedInstance().setRss(nullptr);
    ASSERT_TRUE(station.start(0));
    station.setNowTime(static_cast<int64_t>(sb.clock.now()));
    // Only after start, since port 0 leaves the choice of port to that call.
    MobService::sharedInstance().setHostName(station.hostUrl("mob"));
    sb.setHudAllowed(true);
  }
  void TearDown() override { station.stop(); }

  static constexpr const char* kStoreFile = "news-test.sqlite";
};

}  // namespace news_test
