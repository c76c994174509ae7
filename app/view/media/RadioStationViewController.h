#pragma once

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/models/media/LiveModel.h"
#include "view/common/BaseViewController.h"
#include "view/common/SlideViewDelegate.h"

#include "platform/foundation/Json.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class NavigationController;
}

// The radio tab of the live section: a banner of up to five items over the broadcaster's radio
// stations. A row opens the station's live page, its replay button the station's schedule, a
// banner item whatever the dispatcher opens for it; all of them on the pager's navigation
// controller.
class RadioStationViewController : public BaseViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public SlideViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "RadioStationViewController";
  static constexpr const char* kRadioAction = "program/radio";
  static constexpr const char* kSlidesAction = "mob.php?m=mobile&c=index&a=lists";
  static constexpr const char* kSlidesFields =
      "isTopic,catid,typeid,title,inputtime,updatetime,description,thumb,id,keyword,contenttype,full_path,"
      "switch_type,seriestotal,switch_value_iphone,copyfrom";
  static constexpr int kSlidesPageSize = 5;
  static constexpr double kRowHeight = 90;
  // The banner's height is the screen width over this.
  static constexpr double kBannerAspect = 2.06;

  RadioStationViewController();
  ~RadioStationViewController() override;

  const Json& dictInfo() const { return dictInfo_; }
  // The sub-menu entry of the tab: `name` title, `type_value` category of the banner.
  void setDictInfo(const Json& value);
  ui::NavigationController* nav() const { return nav_.lock().get(); }
  // The navigation controller of the pager that holds the tab; the list pushes its pages on it.
  void setNav(ui::NavigationController* value);
  ui::TableView* tableVIew() const { return tableVIew_.lock().get(); }
  void setTableVIew(const std::shared_ptr<ui::TableView>& table) { tableVIew_ = table; }
  const std::vector<std::shared_ptr<LiveModel>>& lists() const { return lists_; }
  const std::vector<std::shared_ptr<ContentModel>>& slides() const { return slides_; }

  void viewDidLoad() override;
  void loadSlides();
  void loadLists();
  // The retry of the failure state asks for the stations again.
  void loadData() override { loadLists(); }
  // The replay button of a row: the row's index is the button's tag.
  void replay(ui::Button* sender);
  // Whether some day of the station's schedule has a programme.
  static bool getXiaShiWith(const LiveModel& station);

  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  double tableViewHeightForHeaderInSection(ui::TableView&, int64_t) override;
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, int64_t) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  void slideViewTapSelectIndex(SlideView&, int64_t index) override;

 private:
  void refresh();
  // A station list that could not be had: the failure state with its retry over an empty list.
  void showListFailure(const std::string& sentence);

  Json dictInfo_ = Json::object();
  std::weak_ptr<ui::NavigationController> nav_;
  std::weak_ptr<ui::TableView> tableVIew_;
  std::vector<std::shared_ptr<LiveModel>> lists_;
  std::vector<std::shared_ptr<ContentModel>> slides_;
  // The banner of the header, made again only when the banner items change.
  std::shared_ptr<ui::View> header_;
};
