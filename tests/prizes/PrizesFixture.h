#pragma once

#include "points/PointsFixture.h"

#include "view/common/NoticeView.h"
#include "view/store/PrizeCenerController.h"
#include "view/store/PrizeListController.h"
#include "view/store/PrizeWarningView.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ProgressHUD.h"

#include <memory>
#include <string>

namespace prizes_test {

// The points world with a fresh installation's prize notice state and helpers to open the prize
// centre and look at its lists.
class PrizesWorld : public points_test::PointsWorld {
 protected:
  void SetUp() override {
    PointsWorld::SetUp();
    foundation::UserDefaults::standard().removeObjectForKey(PrizeWarningView::kReadKey);
  }
  void TearDown() override {
    foundation::UserDefaults::standard().removeObjectForKey(PrizeWarningView::kReadKey);
    PointsWorld::TearDown();
  }

  std::shared_ptr<PrizeCenerController> openCentre(size_t recordRequestsBefore = 0) {
    auto centre = std::make_shared<PrizeCenerController>();
    showInNavigation(centre);
    waitFor(PrizeListController::kExchangeRecordAction, recordRequestsBefore + 1);
    return centre;
  }
  static std::shared_ptr<PrizeListController> listOf(PrizeCenerController& centre, uint64_t index) {
    return std::dynamic_pointer_cast<PrizeListController>(centre.viewControllerAtIndex(index));
  }
  // The notice page on the window, if one is up (the last one shown).
  std::shared_ptr<PrizeWarningView> warningView() const {
    std::shared_ptr<PrizeWarningView> found;
    for (const auto& v : sb.window->subviews())
      if (auto w = std::dynamic_pointer_cast<PrizeWarningView>(v)) found = w;
    return found;
  }
  size_t warningViewCount() const {
    size_t count = 0;
    for (const auto& v : sb.window->subviews())
      if (std::dynamic_pointer_cast<PrizeWarningView>(v)) ++count;
    return count;
  }
  static bool bannerShowing(const PrizeListController& list) {
    return list.noticeView() && list.noticeView()->superview() != nullptr;
  }
  // A request's own parameters, without those every signed request carries.
  static Json withoutCommonParameters(Json params) {
    for (const char* key : {"t", "v", "client", "auth"}) params.erase(key);
    return params;
  }
  std::string hudError() const {
    const auto& hud = ui::ProgressHUD::shared();
    return hud.display() == ui::ProgressHUD::Display::Error ? hud.status() : std::string();
  }
  // Serves `count` generated exchange records or won items for every page of an action.
  void servePages(const std::string& action, int count) {
    station.addAction("fun", action, [count](const station::Request& r) {
      const int64_t page = foundation::jsonInt(r.params, "page");
      Json rows = Json::array();
      for (int i = 0; i < count; ++i)
        rows.push_back({{"fre_id", std::to_string(page * 100 + i)},
                        {"frig_id", std::to_string(page * 100 + i)},
                        {"fa_id", "301"},
                        {"fa_title", "第" + std::to_string(page) + "页奖品"},
                        {"fre_return_code", "4" + std::to_string(10000 + page * 100 + i)},
                        {"fre_ifget", "0"},
                        {"frig_end_info", "2027-03-31"},
                        {"fa_way", "定点兑换"}});
      return station::Reply::ok({{"lists", rows}});
    });
  }
};

}  // namespace prizes_test
