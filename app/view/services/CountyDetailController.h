#pragma once

#include "view/common/BaseViewController.h"

#include "platform/ui/CollectionView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class MenuModel;

// A county's menu page: the county's menu list as a grid of tiles, each opening the page of its
// menu type, marked as opened from a county. The page keeps the list it took when it loaded.
class CountyDetailController : public BaseViewController,
                               public ui::CollectionViewDataSource,
                               public ui::CollectionViewDelegate {
 public:
  static constexpr const char* kCellIdentifier = "CountyCell";

  CountyDetailController();
  ~CountyDetailController() override;

  const std::string& siteTitle() const { return siteTitle_; }
  void setSiteTitle(const std::string& value) { siteTitle_ = value; }
  // The site the county was entered under. The page sets it again each time it is about to show,
  // so what opens from it after a nested chooser has cleared the site still runs on the county.
  void setCountySite(std::optional<std::string> value) { countySite_ = std::move(value); }
  const std::vector<std::shared_ptr<MenuModel>>& menuArr() const { return menuArr_; }
  int cellWidth() const { return cellWidth_; }
  int cellHeight() const { return cellHeight_; }
  const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // The page a county menu entry opens, by its type, marked `isFromCounty` before any other
  // setter; null for a type the county pages do not open.
  static ui::ViewControllerRef pageForEntry(const std::shared_ptr<MenuModel>& entry);
  // The tap on tile `index`: the entry's login checks, then its page, pushed.
  void selectEntry(int64_t index);

  // Collection view.
  int64_t collectionViewNumberOfItemsInSection(ui::CollectionView&, int64_t section) override;
  ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  std::optional<ui::Size> collectionViewSizeForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  std::optional<ui::EdgeInsets> collectionViewInsetForSectionAtIndex(ui::CollectionView&, int64_t) override;

 private:
  std::string siteTitle_;
  std::optional<std::string> countySite_;
  std::vector<std::shared_ptr<MenuModel>> menuArr_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  int cellWidth_ = 0;
  int cellHeight_ = 0;
};
