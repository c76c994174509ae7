#pragma once

#include "view/common/BaseViewController.h"
#include "view/common/NewsListControllerDelegate.h"
#include "view/common/PagedList.h"
#include "view/common/SlideViewDelegate.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ContentModel;
class ResponseModel;
class RssNoticeModalView;

// The items of one news channel: an optional banner of slides over a paged list with
// pull-to-refresh and load-more; or, as the guess-you-like list, the items the server chose for
// this device with a button that asks for another selection. Taps go to the delegate, or without
// one to the content jump dispatcher.
class NewsListController : public BaseViewController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public SlideViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "NewsListController";
  static constexpr const char* kListsAction = "mob.php?m=mobile&c=index&a=lists&_version=v2";
  static constexpr const char* kInterestAction = "mob.php?m=mobile&c=index&a=interest";
  static constexpr const char* kKeys =
      "isTopic,catid,typeid,title,inputtime,updatetime,description,thumb,id,keyword,contenttype,full_path,"
      "seriestotal,switch_type,switch_value_iphone,copyfrom,audiourl,pictureurls,videourl,voteid";
  static constexpr const char* kAdvertIdentifier = "guangGaoViewCellIdentifier";
  static constexpr int64_t kAdvertImageTag = 111111111;
  static constexpr double kAdvertHeight = 115;
  static constexpr double kBannerRatio = 2.06;
  // The room kept between the guess list's last row and its floating button.
  static constexpr double kGuessButtonGap = 10;
  static constexpr int kPageSize = 15;
  static constexpr int kBannerSize = 5;
  static constexpr int kTopCount = 5;
  static constexpr const char* kRssLocalLastUpdateKey = "rssLocalLastUpdateKey";
  static constexpr const char* kRssServerLastUpdateKey = "rssServerLastUpdateKey";

  NewsListController();
  ~NewsListController() override;

  // Inputs, set before the view loads.
  const std::string& catid() const { return catid_; }
  void setCatid(const std::string& v) { catid_ = v; }
  const std::string& catname() const { return catname_; }
  void setCatname(const std::string& v) { catname_ = v; }
  const std::string& slideid() const { return slideid_; }
  void setSlideid(const std::string& v) { slideid_ = v; }
  bool isGuess() const { return isGuess_; }
  void setIsGuess(bool v) { isGuess_ = v; }
  bool isHeadlines() const { return isHeadlines_; }
  void setIsHeadlines(bool v) { isHeadlines_ = v; }
  std::shared_ptr<NewsListControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<NewsListControllerDelegate>& d) { delegate_ = d; }

  // State.
  const std::vector<std::shared_ptr<ContentModel>>& datas() const { return datas_; }
  const std::vector<std::shared_ptr<ContentModel>>& slides() const { return slides_; }
  int currentPage() const { return static_cast<int>(paged_.loadedPage()); }
  const Json& param() const { return param_; }
  RssNoticeModalView* rssNoticeModalView() const { return rssNoticeModalView_.get(); }

  // Views of the interface file (held weakly: the view tree owns them).
  ui::TableView* tableView() const { return tableView_.lock().get(); }
  void setTableView(const std::shared_ptr<ui::TableView>& v) { tableView_ = v; }
  ui::Button* refreshGuessBtn() const { return refreshGuessBtn_.lock().get(); }
  void setRefreshGuessBtn(const std::shared_ptr<ui::Button>& v) { refreshGuessBtn_ = v; }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void loadData() override;
  void loadMore();
  void refreshGuessData(ui::Control* sender);
  void loadRefreshGuessData();
  void scrollToTop();
  void loadRssUpdateTime();
  void setupRefresh();

  // The row height of an item at a screen width: adverts 115, picture sets (W − 30) ÷ 3 × 0.75 + 50,
  // any other 89.
  static double rowHeight(const ContentModel& item, double screenWidth);
  static bool isAdvert(const ContentModel& item);

  // Table
  int64_t numberOfSectionsInTableView(ui::TableView&) override;
  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForHeaderInSection(ui::TableView&, int64_t section) override;
  double tableViewHeightForFooterInSection(ui::TableView&, int64_t section) override;
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, int64_t section) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  // Banner
  void slideViewTapSelectIndex(SlideView&, int64_t index) override;

 private:
  using Paged = PagedList<std::shared_ptr<ContentModel>>;
  Paged::Setup pagingSetup();
  void requestGuess(Json params);
  void open(const std::shared_ptr<ContentModel>& item);
  void reloadTable();

  std::string catid_, catname_, slideid_;
  bool isGuess_ = false, isHeadlines_ = false;
  std::weak_ptr<NewsListControllerDelegate> delegate_;
  std::vector<std::shared_ptr<ContentModel>> datas_, slides_;
  std::string action_;
  Json param_ = Json::object();
  std::string keys_;
  Paged paged_{*this, datas_, pagingSetup()};
  std::shared_ptr<RssNoticeModalView> rssNoticeModalView_;
  std::weak_ptr<ui::TableView> tableView_;
  std::weak_ptr<ui::Button> refreshGuessBtn_;
};
