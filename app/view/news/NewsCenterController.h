#pragma once

#include "view/common/NewsListControllerDelegate.h"
#include "view/common/ViewPagerController.h"
#include "view/common/WhiteTabsPagerDelegate.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Button.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CategoryModel;
class MenuModel;

// The news home: one tab per child category of its side-menu entry's category, each a channel
// list, and in the city edition a last guess-you-like tab. The subscription button at the right
// end of the tab strip opens the channel editor; while the user has subscriptions, the tabs are the
// subscribed channels in the user's order.
class NewsCenterController : public ViewPagerController,
                             public ViewPagerDataSource,
                             public WhiteTabsPagerDelegate,
                             public NewsListControllerDelegate {
 public:
  static constexpr const char* kInterfaceFile = "NewsCenterController";
  static constexpr const char* kCategoryAction = "mob.php?m=mobile&c=index&a=category";
  static constexpr const char* kGuessName = "猜你喜欢";
  static constexpr const char* kCitySite = "velmora";
  static constexpr int64_t kTitleImageTag = 345;

  NewsCenterController();
  ~NewsCenterController() override;

  const std::shared_ptr<MenuModel>& menu() const { return menu_; }
  void setMenu(const std::shared_ptr<MenuModel>& value) { menu_ = value; }
  bool isRecommend() const { return isRecommend_; }
  void setIsRecommend(bool value) { isRecommend_ = value; }
  const std::vector<std::shared_ptr<CategoryModel>>& categorys() const { return categorys_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void fetchCategorys();
  // The retry of the failure state asks for the channels again.
  void loadData() override { fetchCategorys(); }
  void setupUserAvatar();
  void onDidiTouchAvatar();
  void touchTitleClick(ui::Control* sender);
  void addRss();
  // The width of one tab when `number` tabs are to be seen at once.
  int getRssWith(int number) const;

  // NewsListControllerDelegate
  void onDidTouchContent(const std::shared_ptr<ContentModel>& item) override;
  // ViewPagerDataSource
  uint64_t numberOfTabsForViewPager(ViewPagerController&) override;
  std::shared_ptr<ui::View> viewPagerViewForTabAtIndex(ViewPagerController&, uint64_t index) override;
  ui::ViewControllerRef viewPagerContentViewControllerForTabAtIndex(ViewPagerController&, uint64_t index) override;
  // ViewPagerDelegate
  double viewPagerValueForOption(ViewPagerController&, int64_t option, double value) override;
  void viewPagerDidChangeTabToIndex(ViewPagerController&, uint64_t index) override;
  void onDidFinishTransform(uint64_t index) override;

  // The parent category of the menu entry: the part of `type_value` before the first ";", as a
  // number ("0" when it is none).
  static std::string parentCatid(const std::string& typeValue);

 private:
  void showCategorys(std::vector<std::shared_ptr<CategoryModel>> server);
  // A channel request that failed: before any tab, the failure state under the bar; over tabs
  // already shown (a refresh after the subscription editor), they stay and the HUD says why.
  void showCategoryFailure(const std::string& sentence);
  // A city news home keeps the catalogue and the subscription store in step with the server.
  void syncSubscriptions(const std::vector<std::shared_ptr<CategoryModel>>& server, const std::string& parent);

  std::shared_ptr<MenuModel> menu_;
  bool isRecommend_ = false;
  std::vector<std::shared_ptr<CategoryModel>> categorys_;
  std::shared_ptr<ui::Button> avatar_;
};
