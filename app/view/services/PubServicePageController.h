#pragma once

#include "lib/DataCenter/class/netService/NetService.h"
#include "view/common/AutoZoomImageView.h"
#include "view/common/BaseViewController.h"
#include "view/common/PubMenuViewDelegate.h"
#include "view/common/SpecialVideoCellDelegate.h"

#include "platform/ui/Nib.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>
#include <vector>

class CategoryModel;
class ContentModel;
class MenuModel;
class PubMenuView;

// What the public-service mini page and collection share: the page itself (an outer scroll view
// holding the banner area and the full-height table, the child-menu bar below it), the category's
// banner, the child menus of `menuId` from the maker's host through the page's own request object,
// the bar and its pop-up, and the taps that lead on through the jump dispatcher.
class PubServicePageController : public BaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public SpecialVideoCellDelegate,
                                 public PubMenuViewDelegate {
 public:
  static constexpr const char* kMenuTreeAction = "api/menu/tree";
  static constexpr const char* kCategoryKeys = "catid,catname,child,description,image,itv_setting,itv_other,full_path";

  explicit PubServicePageController(std::string nibName);
  ~PubServicePageController() override;

  const std::string& catId() const { return catId_; }
  void setCatId(const std::string& value) { catId_ = value; }
  const std::string& menuId() const { return menuId_; }
  void setMenuId(const std::string& value) { menuId_ = value; }

  // Outlets of the interface file.
  ui::ScrollView* scrollView() const { return scrollView_.lock().get(); }
  ui::View* topImageCollView() const { return topImageCollView_.lock().get(); }
  ui::TableView* tableView() const { return tableView_.lock().get(); }
  ui::View* bottomOperView() const { return bottomOperView_.lock().get(); }
  // The three heights the page is laid out by.
  double tableViewHeightConstraint() const { return tableViewHeight_; }
  double bottomOperViewConstraint() const { return bottomOperHeight_; }
  double topImageHeightConstraint() const { return topImageHeight_; }

  NetService& netService() { return netService_; }
  const std::vector<std::shared_ptr<MenuModel>>& childMenus() const { return childMenus_; }
  const std::shared_ptr<PubMenuView>& pubMenuView() const { return pubMenuView_; }
  const std::shared_ptr<AutoZoomImageView>& topImageView() const { return topImageView_; }
  const std::shared_ptr<CategoryModel>& currentCategory() const { return currentCategory_; }

  void viewDidLayoutSubviews() override;
  void loadChlidMenu();
  virtual void refreshView() = 0;
  void moreOper(ui::Control* sender);

  void onDidTouchMenuCell(const std::shared_ptr<MenuModel>& menu) override;
  void onDidTouchFirstItem(const std::shared_ptr<ContentModel>& item) override;
  void onDidTouchSecondItem(const std::shared_ptr<ContentModel>& item) override;

  // The interface file both pages are built from.
  static ui::Nib::Objects buildPage(ui::Responder* owner);

 protected:
  // The request object on the maker's host, empty lists, the table's look and row kinds.
  void setupPage();
  // The banner of a category (the page's banner view and banner-area height).
  void refreshBanner(const CategoryModel* category);
  void setTableViewHeight(double height);
  // Rebuilds the child-menu bar from the child menus held.
  void refreshBar();
  void layoutPage();
  // The mini page shows a HUD of its own for the child menus; the collection's list HUD is still up.
  virtual bool childMenusShowOwnHUD() const = 0;
  void openItem(const std::shared_ptr<ContentModel>& item);

  std::shared_ptr<CategoryModel> currentCategory_;

 private:
  std::string catId_, menuId_;
  NetService netService_{RequestContext::inForce()};
  std::vector<std::shared_ptr<MenuModel>> childMenus_;
  std::shared_ptr<PubMenuView> pubMenuView_;
  std::shared_ptr<AutoZoomImageView> topImageView_;
  std::weak_ptr<ui::ScrollView> scrollView_;
  std::weak_ptr<ui::View> topImageCollView_, bottomOperView_;
  std::weak_ptr<ui::TableView> tableView_;
  double tableViewHeight_ = 0, topImageHeight_ = 0;
  double bottomOperHeight_ = 50;
};
