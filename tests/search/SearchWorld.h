#pragma once

#include "request/RequestSupport.h"
#include "support/StationScreenWorld.h"
#include "support/UiSandbox.h"

#include "lib/DataCenter/class/netService/MobService.h"
#include "view/common/PzNavigationController.h"
#include "view/news/SearchHistoryView.h"
#include "view/news/SearchResultList.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/media/ClockMedia.h"
#include "platform/media/Player.h"
#include "platform/services/AnalyticsMirror.h"
#include "station/Station.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace search_test {

inline constexpr const char* kSearchAction = SearchResultList::kAction;
inline constexpr const char* kHotKeysAction = SearchHistoryView::kHotKeysAction;

// The sample station on a free port, virtual time, a window, an empty search history.
class SearchWorld : public testing_support::StationScreenWorld {
 protected:
  void SetUp() override {
    request_test::setUpRequestState();
    foundation::UserDefaults::standard().removeObjectForKey(SearchHistoryView::kHistoryKey);
    foundation::UserDefaults::standard().removeObjectForKey("NetStatusKey");
    // Opened items play by the clock.
    media::setBackend(media::BackendKind::Clock);
    ASSERT_TRUE(station.start(0));
    station.setNowTime(static_cast<int64_t>(sb.clock.now()));
    MobService::sharedInstance().setHostName(station.hostUrl("mob"));
    sb.setHudAllowed(true);
  }
  void TearDown() override {
    station.stop();
    foundation::UserDefaults::standard().removeObjectForKey(SearchHistoryView::kHistoryKey);
  }

  // Turns the loop until no request is on its way and the answers are shown.
  // What the screen asked, without the common parameters the request layer adds.
  static Json own(const station::Request& request) {
    Json params = request.params;
    for (const char* common : {"client", "t", "v"}) params.erase(common);
    return params;
  }
  // Answers the search action with the given reply instead of the sample search.
  void answerSearchWith(station::Reply reply) {
    station.addAction("mob", kSearchAction, [reply](const station::Request&) { return reply; });
  }
};

}  // namespace search_test
