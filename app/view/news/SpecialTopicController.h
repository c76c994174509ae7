#pragma once

#include "view/common/AutoZoomImageView.h"
#include "view/common/BaseViewController.h"
#include "view/common/SpecialVideoCellDelegate.h"

#include "platform/foundation/Json.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextInput.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CategoryModel;
class ContentModel;
class ResponseModel;

// What the single-topic and the multi-section topic pages share: the topic category's request and
// its options ("list_style" for two-item video rows, "det_img" for the header picture), the page
// as one scroll view stacking the header picture, the description box and a full-height table,
// the description's measured height, and items opened through the jump dispatcher with the page's
// push flag.
class SpecialTopicController : public BaseViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public SpecialVideoCellDelegate {
 public:
  static constexpr const char* kListsAction = "mob.php?m=mobile&c=index&a=lists&_version=v2";
  static constexpr const char* kCategoryAction = "mob.php?m=mobile&c=index&a=category&_version=v2";
  static constexpr const char* kCategoryKeys = "catid,catname,child,description,image,itv_setting,itv_other,full_path";
  static constexpr const char* kHeaderPlaceholder = "news_bj_4";
  static constexpr double kHeaderRatio = 3.75;
  static constexpr double kDescriptionFontSize = 17;
  static constexpr double kDescriptionLineSpacing = 5;
  // The description box is its text plus 5 pt above and below.
  static constexpr double kDescriptionPadding = 10;

  explicit SpecialTopicController(std::string nibName);
  ~SpecialTopicController() override;

  const std::string& catId() const { return catId_; }
  void setCatId(const std::string& value) { catId_ = value; }
  bool isFromPush() const { return isFromPush_; }
  void setIsFromPush(bool value) { isFromPush_ = value; }

  // Outlets of the interface file.
  ui::ScrollView* scrollView() const { return scrollView_.lock().get(); }
  ui::View* topImageCollView() const { return topImageCollView_.lock().get(); }
  ui::View* desView() const { return desView_.lock().get(); }
  ui::TextView* desTextView() const { return desTextView_.lock().get(); }
  ui::TableView* tableView() const { return tableView_.lock().get(); }
  // The heights the page is laid out by.
  double topImageHeightConstraint() const { return topImageHeight_; }
  double desViewHeightConstraint() const { return desViewHeight_; }
  double desTextViewHeightConstraint() const { return desTextViewHeight_; }
  double tableViewHeightConstraint() const { return tableViewHeight_; }

  const std::shared_ptr<CategoryModel>& currentCategory() const { return currentCategory_; }
  const std::shared_ptr<AutoZoomImageView>& topImageView() const { return topImageView_; }

  // The topic category: on success the page title is its name and the page is laid out anew.
  void loadTopImgeData();
  virtual void refreshView() = 0;

  void onDidTouchFirstItem(const std::shared_ptr<ContentModel>& item) override;
  void onDidTouchSecondItem(const std::shared_ptr<ContentModel>& item) override;
  void viewDidLayoutSubviews() override;

  // Two-item video rows: a "list_style" option whose value reads as the integer 1, wherever it
  // stands among the options.
  static bool isVideoStyle(const CategoryModel* category);
  // The header picture a category's options give: the `icon` of its last "det_img" option.
  static std::optional<std::string> detImgUrl(const CategoryModel* category);
  static double headerHeight(double screenWidth) { return screenWidth / kHeaderRatio; }
  // A content-service request (POST) on behalf of a screen: the reply, or the transport failure's
  // text, reaches its handler only while the screen is alive. `models` maps a reply's array as
  // content items.
  static void requestFor(const ui::Responder& screen, const Json& params, const std::string& action, bool models,
                         std::function<void(const ResponseModel&)> onReply,
                         std::function<void(const std::string&)> onFailure);

 protected:
  // The page's look: table rows without separators and the three row kinds.
  void setupTopicPage();
  // The interface file's views both pages have, stacked in `root`'s scroll view; the table is the
  // last of them, and the page's own views go between the description box and the table.
  void buildTopicViews(ui::View& root);
  // A new header picture view without an address, in the header picture area.
  void makeTopImageView();
  // Gives the header picture an address (with the edition's placeholder).
  void setTopImageUrl(const std::string& url);
  // The header area's height from the header picture's address: none collapses it.
  void updateTopImageHeight();
  // The description box from the topic's description: shown at its measured height, or collapsed.
  // Answers whether there was a description.
  bool layoutDescription();
  void setTableViewHeight(double height);
  // Places the stacked views and sizes the scroll view's content.
  void layoutPage();
  // The page's own views between the description box and the table, from `y`; answers the y below
  // them.
  virtual double layoutMiddle(double y) { return y; }
  // Opens an item with the page's push flag.
  void openItem(const std::shared_ptr<ContentModel>& item);
  void endHeaderRefreshing();
  // A load of the page (first load and pull-down): its answer ends the HUD and the header's
  // refresh, a refusal shows the server's message, and only an accepted reply's `data` reaches
  // `onData`; a transport failure shows nothing.
  void loadPage(const Json& params, const std::string& action, bool models, std::function<void(const Json&)> onData);

  std::shared_ptr<CategoryModel> currentCategory_;
  std::shared_ptr<AutoZoomImageView> topImageView_;
  std::weak_ptr<ui::ScrollView> scrollView_;

 private:
  void onCategory(const ResponseModel& reply);

  std::string catId_;
  bool isFromPush_ = false;
  std::weak_ptr<ui::View> topImageCollView_, desView_;
  std::weak_ptr<ui::TextView> desTextView_;
  std::weak_ptr<ui::TableView> tableView_;
  double topImageHeight_ = 0, desViewHeight_ = 0, desTextViewHeight_ = 0, tableViewHeight_ = 0;
};
