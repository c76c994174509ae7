#pragma once

#include "platform/foundation/Json.h"
#include "view/common/StandInController.h"

#include <memory>
#include <string>

namespace ui {
class NavigationController;
}

// The radio station list of a live-section tab.
class RadioStationViewController : public StandInController {
 public:
  RadioStationViewController();
  ~RadioStationViewController() override;

  const Json& dictInfo() const { return dictInfo_; }
  // The sub-menu entry of the tab: `name` title, `type_value` category.
  void setDictInfo(const Json& value);
  ui::NavigationController* nav() const { return nav_.lock().get(); }
  // The navigation controller of the pager that holds the tab; the list pushes its pages on it.
  void setNav(ui::NavigationController* value);

 private:
  Json dictInfo_ = Json::object();
  std::weak_ptr<ui::NavigationController> nav_;
};
