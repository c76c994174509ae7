#pragma once

#include "platform/foundation/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "view/common/BaseViewController.h"
#include "view/common/SlideViewDelegate.h"
#include "view/store/StoreListPages.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CategoryModel;
class ResponseModel;
class SlideView;
class StoreModel;

// The store page "微商" of the life page: one list of points prizes under the promotions banner,
// the user's total credited currency and a button to the user's prizes.
class StroeViewController : public BaseViewController,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate,
                            public SlideViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "StroeViewController";
  static constexpr const char* kCellIdentifier = "cell";
  static constexpr const char* kAction = StoreListPages::kAction;

  StroeViewController() : BaseViewController(kInterfaceFile) {}
  ~StroeViewController() override;

  void viewDidLoad() override;
  // The banner request; the list's first page follows its answer, whatever it is.
  void loadData() override;
  void loadListsData();
  void loadMore();
  void btnMyPrize();

  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  double tableViewHeightForHeaderInSection(ui::TableView&, int64_t) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  void slideViewTapSelectIndex(SlideView&, int64_t index) override;

  const std::vector<std::shared_ptr<StoreModel>>& datas() const { return pages_.datas(); }
  int64_t currentPage() const { return pages_.currentPage(); }
  const Json& param() const { return pages_.param(); }
  const std::shared_ptr<CategoryModel>& categoryModel() const { return categoryModel_; }
  const std::shared_ptr<SlideView>& slideView() const { return slideView_; }

  std::shared_ptr<ui::TableView> tabelView;
  // The caption of the total, and the total itself.
  std::shared_ptr<ui::Label> captionLabel;
  std::shared_ptr<ui::Label> numberLabel;
  std::shared_ptr<ui::Button> myPrizeBtn;

 private:
  void showBanner(const std::shared_ptr<CategoryModel>& category);
  void showBannerFailure(const std::string& sentence);

  std::shared_ptr<SlideView> slideView_;
  std::shared_ptr<CategoryModel> categoryModel_;
  int64_t intoTime_ = 0;
  // The banner's last request could not be had: its failure state stands until a retry brings it.
  bool bannerFailed_ = false;
  StoreListPages pages_{*this};
};
